#pragma once
// The control ids of the dialog templates, kept on the widgets that stand for the controls, so that
// code and tests find a control by the id the templates give it.
#include <QWidget>

namespace talveros {

// The main window's controls, by the ids of its dialog template: the window is laid out and its
// controls are found by these values.
enum class ControlId : int {
    statusLine = -1, // the only unnamed label of the window
    decodeButton = 1000,
    connectButton = 1001,
    uploadButton = 1014,
    disconnectButton = 1021,
    videoList = 1023,
    wifiButton = 1057,
    playTimeEdit = 1084,
    applyButton = 1085,
    playTimeGroup = 1087,
    playTimeLabel = 1089,
    // The command buttons, each sending one letter.
    listLoopButton = 1052,
    lastOneButton = 1008,
    nextOneButton = 1009,
    playPauseButton = 1051,
    singleLoopButton = 1079,
    cwAdjustButton = 1069,
    ccwAdjustButton = 1070,
    onOffButton = 1066,
    brightnessUpButton = 1054,
    brightnessDownButton = 1053,
    clearCacheButton = 1037,
    formatDiskButton = 1038,
};

// Marks `widget` as control `id` (its "controlId" property; its object name becomes "control<id>",
// "control-1" for the unnamed labels).
void setControlId(QWidget& widget, int id);

// The main window's controls go by their typed ids; this is the one place they become Qt's numbers.
constexpr int templateId(ControlId id) {
    return static_cast<int>(id);
}
inline void setControlId(QWidget& widget, ControlId id) {
    setControlId(widget, templateId(id));
}

// The control's id, or 0 for a widget that is no template control.
int controlId(const QWidget& widget);

// The first child of `parent` (at any depth) that is control `id`, or nullptr.
template <typename Widget = QWidget> Widget* findControl(const QWidget& parent, int id) {
    for (Widget* child : parent.findChildren<Widget*>()) {
        if (controlId(*child) == id) {
            return child;
        }
    }
    return nullptr;
}
template <typename Widget = QWidget> Widget* findControl(const QWidget& parent, ControlId id) {
    return findControl<Widget>(parent, templateId(id));
}

} // namespace talveros
