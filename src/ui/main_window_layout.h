#pragma once
// Where every control of the main window sits, in dialog units (x, y, width, height), with its id and
// first caption: the one table the window is built from and its tests check against.
#include "decode/decode_texts.h"
#include "host/host_texts.h"
#include "host/host_ui.h"
#include "upload/upload_texts.h"

#include <array>
#include <string_view>

namespace talveros {

struct ControlPlace {
    int id;
    std::string_view caption; // UTF-8; empty for controls without one
    int x, y, width, height;
};

namespace control_id {
// The window's id of a control the core names.
constexpr int of(ControlId id) {
    return static_cast<int>(id);
}
inline constexpr int statusLine = -1;
inline constexpr int decodeButton = 1000;
inline constexpr int connectButton = of(ControlId::connectButton);
inline constexpr int uploadButton = of(ControlId::uploadButton);
inline constexpr int disconnectButton = 1021;
inline constexpr int videoList = 1023;
inline constexpr int wifiButton = 1057;
inline constexpr int playTimeEdit = 1084;
inline constexpr int applyButton = 1085;
inline constexpr int playTimeGroup = 1087;
inline constexpr int playTimeLabel = 1089;
} // namespace control_id

namespace main_window {
inline constexpr int widthUnits = 518;
inline constexpr int heightUnits = 310;
// The window's caption: two spaces, as it has always been.
inline constexpr std::string_view caption = "  ";
} // namespace main_window

// The window's own controls (not the twelve command buttons).
inline constexpr std::array<ControlPlace, 11> mainWindowControls{{
    {control_id::statusLine, "", 28, 7, 348, 10},
    {control_id::connectButton, text::captionUnconnected, 389, 46, 50, 14},
    {control_id::disconnectButton, "Disconnect", 447, 46, 50, 14},
    {control_id::videoList, "", 29, 47, 345, 236},
    {control_id::decodeButton, decode_text::buttonFirst, 389, 106, 50, 14},
    {control_id::uploadButton, upload_text::captionIdle, 447, 106, 50, 14},
    {control_id::wifiButton, "Wi-Fi config", 447, 136, 50, 14},
    {control_id::playTimeGroup, "How long the picture play", 388, 226, 109, 58},
    {control_id::playTimeLabel, "Input 5-30(S)", 401, 249, 44, 8},
    {control_id::playTimeEdit, "", 448, 246, 36, 14},
    {control_id::applyButton, "Apply", 419, 264, 50, 14},
}};

// The command buttons, by the letter they send (their captions are the commands' own).
struct CommandPlace {
    char letter;
    int id;
    int x, y, width, height;
};
inline constexpr std::array<CommandPlace, 12> commandButtons{{
    {'h', 1052, 28, 22, 39, 14},
    {'d', 1008, 103, 22, 39, 14},
    {'c', 1009, 178, 22, 39, 14},
    {'e', 1051, 253, 22, 40, 14},
    {'g', 1079, 329, 22, 50, 14},
    {'p', 1069, 389, 76, 51, 14},
    {'q', 1070, 447, 76, 50, 14},
    {'a', 1066, 389, 136, 50, 14},
    {'m', 1054, 389, 166, 50, 14},
    {'l', 1053, 447, 166, 50, 14},
    {'k', 1037, 389, 196, 50, 14},
    {'j', 1038, 447, 196, 50, 14},
}};

} // namespace talveros
