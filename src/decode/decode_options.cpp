#include "decode/decode_options.h"

#include "decode/decode_texts.h"
#include "protocol/text_codec.h"

namespace talveros {
namespace {

// C0 controls and DEL, and the C1 controls U+0080 to U+009F (C2 80 to C2 9F in UTF-8).
bool hasControlCharacter(std::string_view name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        const auto next = i + 1 < name.size() ? static_cast<unsigned char>(name[i + 1]) : 0;
        if (c < 0x20 || c == 0x7F || (c == 0xC2 && next >= 0x80 && next <= 0x9F)) {
            return true;
        }
    }
    return false;
}

} // namespace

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
    if (name.find('\\') != std::string_view::npos) {
        return decode_text::nameHasBackslash;
    }
    // NAME.BIN must not hold "..": a name ending in "." would make one.
    if (name.find("..") != std::string_view::npos || name.back() == '.') {
        return decode_text::nameHasDots;
    }
    if (hasControlCharacter(name)) {
        return decode_text::nameHasControl;
    }
    if (!utf8ToCp936(name)) {
        return decode_text::nameNotCp936;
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
