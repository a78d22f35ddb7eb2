#include "decode/decode_ui.h"

namespace talveros {

std::string earlierAudioCompanionKeptText(const std::filesystem::path& earlier,
                                          const std::filesystem::path& keptAs) {
    const auto name = earlier.filename();
    auto video = name;
    video.replace_extension(".BIN");
    return name.string() + " was made with an earlier video: it is kept as " + keptAs.filename().string() +
           ", so that no upload sends it with the new " + video.string() + ".";
}

void DecodeUi::earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                         const std::filesystem::path& keptAs) {
    message(earlierAudioCompanionKeptText(earlier, keptAs));
}

} // namespace talveros
