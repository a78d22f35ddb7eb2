#pragma once
// Where every control of the main window sits, in dialog units (x, y, width, height), with its id and
// first caption: the one table the window is built from and its tests check against. At the design's
// size every control is where the table says; a larger or smaller window gives the difference to the
// list (controlPlace), and never opens larger than the screen lets it (openingSize).
#include "decode/decode_texts.h"
#include "host/host_texts.h"
#include "protocol/translatable.h"
#include "ui/control_id.h"
#include "ui/ui_texts.h"
#include "upload/upload_texts.h"

#include <QRect>
#include <QSize>

#include <array>
#include <string_view>

namespace talveros {

struct ControlPlace {
    ControlId id;
    std::string_view caption; // UTF-8; empty for controls without one
    int x, y, width, height;
};

namespace main_window {
inline constexpr int widthUnits = 518;
inline constexpr int heightUnits = 310;
// The smallest the window may be made: the list keeps two thirds of its width and three quarters of
// its height, the buttons beside it close up but stay clear of each other.
inline constexpr int minimumWidthUnits = 400;
inline constexpr int minimumHeightUnits = 250;
// The window's caption: the program's name, which the title bar and the task switcher show.
inline constexpr std::string_view caption = TALVEROS_TEXT("talveros", "TALVEROS host");
} // namespace main_window

// The window's own controls (not the twelve command buttons).
inline constexpr std::array<ControlPlace, 11> mainWindowControls{{
    {ControlId::statusLine, "", 28, 7, 348, 10},
    {ControlId::connectButton, ui_text::captionUnconnected, 389, 46, 50, 14},
    {ControlId::disconnectButton, TALVEROS_TEXT("talveros", "Disconnect"), 447, 46, 50, 14},
    {ControlId::videoList, "", 29, 47, 345, 236},
    {ControlId::decodeButton, decode_text::buttonFirst, 389, 106, 50, 14},
    {ControlId::uploadButton, upload_text::captionIdle, 447, 106, 50, 14},
    {ControlId::wifiButton, TALVEROS_TEXT("talveros", "Wi-Fi config"), 447, 136, 50, 14},
    {ControlId::playTimeGroup, TALVEROS_TEXT("talveros", "How long the picture play"), 388, 226, 109, 58},
    {ControlId::playTimeLabel, TALVEROS_TEXT("talveros", "Input 5-30(S)"), 401, 249, 44, 8},
    {ControlId::playTimeEdit, "", 448, 246, 36, 14},
    {ControlId::applyButton, TALVEROS_TEXT("talveros", "Apply"), 419, 264, 50, 14},
}};

// The command buttons, by the letter they send (their captions are the commands' own).
struct CommandPlace {
    char letter;
    ControlId id;
    int x, y, width, height;
};
inline constexpr std::array<CommandPlace, 12> commandButtons{{
    {'h', ControlId::listLoopButton, 28, 22, 39, 14},
    {'d', ControlId::lastOneButton, 103, 22, 39, 14},
    {'c', ControlId::nextOneButton, 178, 22, 39, 14},
    {'e', ControlId::playPauseButton, 253, 22, 40, 14},
    {'g', ControlId::singleLoopButton, 329, 22, 50, 14},
    {'p', ControlId::cwAdjustButton, 389, 76, 51, 14},
    {'q', ControlId::ccwAdjustButton, 447, 76, 50, 14},
    {'a', ControlId::onOffButton, 389, 136, 50, 14},
    {'m', ControlId::brightnessUpButton, 389, 166, 50, 14},
    {'l', ControlId::brightnessDownButton, 447, 166, 50, 14},
    {'k', ControlId::clearCacheButton, 389, 196, 50, 14},
    {'j', ControlId::formatDiskButton, 447, 196, 50, 14},
}};

class DialogUnits;

// Where the control `id` goes in a client area of `size` (pixels), for the window's `units`. The
// list takes what the window has more (or less) than the design's size; the top row of commands
// stays at the top left; the buttons at the right keep their rows and move with the list's right
// edge; the play-time group stays level with the list's bottom. In a window lower than the design
// the rows of buttons above that group close up evenly.
QRect controlPlace(ControlId id, const DialogUnits& units, QSize size);

// The client size the window opens at: the design's `design` size, within `available` (the screen's
// available area less the window frame), never below `minimum` unless the screen is smaller still.
QSize openingSize(QSize design, QSize minimum, QSize available);

} // namespace talveros
