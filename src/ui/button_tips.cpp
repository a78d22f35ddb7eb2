#include "ui/button_tips.h"

#include "decode/decode_texts.h"
#include "host/host_texts.h"
#include "i18n/translated_text.h"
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
    {'h', TALVEROS_TEXT("talveros", "Play all the fan's videos one after another, over and over")},
    {'d', TALVEROS_TEXT("talveros", "Play the previous video")},
    {'c', TALVEROS_TEXT("talveros", "Play the next video")},
    {'e', TALVEROS_TEXT("talveros", "Pause the picture, or play on")},
    {'g', TALVEROS_TEXT("talveros", "Play the current video over and over")},
    {'p', TALVEROS_TEXT("talveros", "Turn the picture clockwise")},
    {'q', TALVEROS_TEXT("talveros", "Turn the picture counter-clockwise")},
    {'a', TALVEROS_TEXT("talveros", "Switch the fan's picture on or off")},
    {'m', TALVEROS_TEXT("talveros", "Make the picture brighter")},
    {'l', TALVEROS_TEXT("talveros", "Make the picture dimmer")},
    {'k', TALVEROS_TEXT("talveros", "Clear the fan's cache")},
    {'j', TALVEROS_TEXT("talveros", "Erase every file on the fan's card (asks first)")},
}};

constexpr std::array<std::pair<ControlId, std::string_view>, 6> windowTips{{
    {ControlId::connectButton,
     TALVEROS_TEXT("talveros", "Connect to the fan; the caption says whether it is connected")},
    {ControlId::disconnectButton,
     TALVEROS_TEXT("talveros", "Drop the link to the fan and stop reconnecting")},
    {ControlId::decodeButton,
     TALVEROS_TEXT("talveros",
                   "Convert a video into the fan's format (.BIN with its .mp3 sound); press again to "
                   "start decoding the chosen circle, and once more to stop")},
    {ControlId::uploadButton,
     TALVEROS_TEXT("talveros", "Send .BIN files (and their sound) to the fan's card; press again to cancel")},
    {ControlId::wifiButton,
     TALVEROS_TEXT("talveros", "Change the name and the password of the fan's Wi-Fi network")},
    {ControlId::applyButton,
     TALVEROS_TEXT("talveros", "Tell the fan how many seconds (5 to 30) to show each still picture")},
}};

QString fromTable(std::string_view tip) {
    return i18n::translatedText(tip);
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
