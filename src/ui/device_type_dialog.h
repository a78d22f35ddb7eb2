#pragma once
// The start-up choice of the fan model: ten buttons, one per listed device type, each with a two-line
// caption (diameter and blades, then the diameter in inches). A click chooses; closing the dialog
// any other way leaves no type chosen (noDeviceType).
#include <QDialog>

#include <cstdint>

namespace talveros {

class DeviceTypeDialog : public QDialog {
    Q_OBJECT

public:
    explicit DeviceTypeDialog(QWidget* parent = nullptr);

    // The type of the button clicked, noDeviceType (255) while none was.
    std::uint8_t selectedType() const { return selectedType_; }

private:
    void choose(std::uint8_t type);

    std::uint8_t selectedType_;
};

} // namespace talveros
