#include "host/status_line.h"

#include "protocol/translatable.h"

#include <string>

namespace talveros {
namespace {

constexpr std::string_view audioVersion = TALVEROS_TEXT("talveros", "Audio version");
constexpr std::string_view sleeping = TALVEROS_TEXT("talveros", "Sleeping");
constexpr std::string_view brightnessHigh = TALVEROS_TEXT("talveros", "Brightness: high");
constexpr std::string_view brightnessMedium = TALVEROS_TEXT("talveros", "Brightness: medium");
constexpr std::string_view brightnessLow = TALVEROS_TEXT("talveros", "Brightness: low");
constexpr std::string_view listLoop = TALVEROS_TEXT("talveros", "list loop");
constexpr std::string_view singleLoop = TALVEROS_TEXT("talveros", "single loop");
constexpr std::string_view paused = TALVEROS_TEXT("talveros", "paused");
constexpr std::string_view playing = TALVEROS_TEXT("talveros", "playing");

constexpr std::string_view phrases[] = {
    audioVersion, sleeping, brightnessHigh, brightnessMedium,   brightnessLow,      listLoop,
    singleLoop,   paused,   playing,        modelLabelWords[0], modelLabelWords[1], modelLabelWords[2]};

} // namespace

std::span<const std::string_view> statusLinePhrases() {
    return phrases;
}

std::string statusLineText(const ListReport& report) {
    std::string text = modelLabel(report.deviceType);
    text += report.audioVersion != 0 ? " " + std::string(audioVersion) + " " : std::string(" ");
    if (report.sleeping != 0) {
        text += " ";
        text += sleeping;
        text.append(64, ' ');
        return text;
    }
    switch (report.brightness) {
    case 0:
        text += brightnessHigh;
        text += " ";
        break;
    case 1:
        text += brightnessMedium;
        text += " ";
        break;
    default:
        text += brightnessLow;
        text += " ";
        break;
    }
    text += report.loopMode != 0 ? listLoop : singleLoop;
    text += " ";
    if (report.paused != 0) {
        text += paused;
        text.append(17, ' ');
    } else {
        text += playing;
        text.append(18, ' ');
    }
    return text;
}

} // namespace talveros
