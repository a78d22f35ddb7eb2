#include "decode/decode_options.h"

#include "decode/decode_texts.h"

namespace talveros {

std::optional<std::string_view> DecodeOptions::checkName(std::string_view name) {
    if (name.empty()) {
        return decode_text::nameMissing;
    }
    if (name.size() > maxNameBytes) {
        return decode_text::nameTooLong;
    }
    if (name.find('/') != std::string_view::npos) {
        return decode_text::nameHasSlash;
    }
    return std::nullopt;
}

std::optional<std::string_view> DecodeOptions::chooseMode(ColourMode mode) {
    if (const auto refusal = checkName(fileName_)) {
        return refusal;
    }
    colourMode_ = mode;
    return std::nullopt;
}

} // namespace talveros
