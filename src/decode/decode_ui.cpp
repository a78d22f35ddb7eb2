#include "decode/decode_ui.h"

#include "decode/decode_texts.h"

namespace talveros {

std::string earlierAudioCompanionKeptText(const std::filesystem::path& earlier,
                                          const std::filesystem::path& keptAs) {
    const auto name = earlier.filename();
    auto video = name;
    video.replace_extension(".BIN");
    return fillText(decode_text::earlierCompanionKeptPattern,
                    {name.string(), keptAs.filename().string(), video.string()});
}

void DecodeUi::earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                         const std::filesystem::path& keptAs) {
    message(earlierAudioCompanionKeptText(earlier, keptAs));
}

} // namespace talveros
