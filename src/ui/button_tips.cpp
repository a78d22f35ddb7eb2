#include "ui/button_tips.h"

#include "decode/decode_texts.h"
#include "host/host_texts.h"
#include "ui/main_window_layout.h"
#include "upload/upload_texts.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace talveros {
namespace {

// The command buttons, by the letter they send.
constexpr std::array<std::pair<char, std::string_view>, 12> commandTips{{
    {'h', "Play all the fan's videos one after another, over and over"},
    {'d', "Play the previous video"},
    {'c', "Play the next video"},
    {'e', "Pause the picture, or play on"},
    {'g', "Play the current video over and over"},
    {'p', "Turn the picture clockwise"},
    {'q', "Turn the picture counter-clockwise"},
    {'a', "Switch the fan's picture on or off"},
    {'m', "Make the picture brighter"},
    {'l', "Make the picture dimmer"},
    {'k', "Clear the fan's cache"},
    {'j', "Erase every file on the fan's card (asks first)"},
}};

constexpr std::array<std::pair<ControlId, std::string_view>, 6> windowTips{{
    {ControlId::connectButton, "Connect to the fan; the caption says whether it is connected"},
    {ControlId::disconnectButton, "Drop the link to the fan and stop reconnecting"},
    {ControlId::decodeButton,
     "Convert a video into the fan's format (.BIN with its .mp3 sound); press again to start decoding "
     "the chosen circle, and once more to stop"},
    {ControlId::uploadButton, "Send .BIN files (and their sound) to the fan's card; press again to cancel"},
    {ControlId::wifiButton, "Change the name and the password of the fan's Wi-Fi network"},
    {ControlId::applyButton, "Tell the fan how many seconds (5 to 30) to show each still picture"},
}};

QString fromTable(std::string_view tip) {
    return QString::fromUtf8(tip.data(), static_cast<qsizetype>(tip.size()));
}

} // namespace

QString buttonToolTip(ControlId controlId) {
    for (const auto& [id, tip] : windowTips) {
        if (id == controlId) {
            return fromTable(tip);
        }
    }
    for (const CommandPlace& command : commandButtons) {
        if (command.id != controlId) {
            continue;
        }
        for (const auto& [letter, tip] : commandTips) {
            if (letter == command.letter) {
                return fromTable(tip);
            }
        }
    }
    return {};
}

QStringList buttonCaptions(ControlId controlId) {
    std::vector<std::string_view> captions;
    switch (controlId) {
    case ControlId::connectButton:
        captions = {ui_text::captionConnected};
        break;
    case ControlId::decodeButton:
        captions = {decode_text::buttonIdle, decode_text::buttonSelectingRegion, decode_text::buttonDecoding};
        break;
    case ControlId::uploadButton:
        captions = {upload_text::captionUploading, upload_text::captionLocked, upload_text::captionAudioDone,
                    upload_text::captionAudioFailed};
        break;
    default:
        return {};
    }
    QStringList list;
    for (const ControlPlace& place : mainWindowControls) {
        if (place.id == controlId) {
            list << fromTable(place.caption);
        }
    }
    for (const std::string_view caption : captions) {
        list << fromTable(caption);
    }
    return list;
}

} // namespace talveros
