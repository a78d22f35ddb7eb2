#include "ui/device_type_dialog.h"

#include "i18n/translated_text.h"
#include "protocol/device_types.h"
#include "ui/qt_text.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"

#include <QPushButton>

namespace talveros {
namespace {

// Where each model's button sits, in the template's order (which is also the tab order).
struct ButtonPlace {
    int id;
    int x;
    int y;
};
constexpr ButtonPlace buttonPlaces[] = {
    {1067, 75, 46},  {1107, 156, 46}, {1097, 237, 46},  {1104, 77, 79},   {1106, 155, 79},
    {1096, 233, 79}, {1098, 51, 112}, {1079, 121, 112}, {1105, 191, 112}, {1103, 261, 112},
};
constexpr int buttonWidth = 55;
constexpr int buttonHeight = 17;

const DeviceTypeInfo* typeOfButton(int id) {
    for (const DeviceTypeInfo& info : listedDeviceTypes()) {
        if (info.dialogButtonId == id) {
            return &info;
        }
    }
    return nullptr;
}

} // namespace

DeviceTypeDialog::DeviceTypeDialog(QWidget* parent) : QDialog(parent), selectedType_(noDeviceType) {
    const DialogUnits units =
        setUpTemplateDialog(*this, 8, i18n::translatedText(ui_text::deviceTypeTitle), 367, 164);
    addStaticText(*this, units, 1095, {159, 20, 66, 8}, i18n::translatedText(ui_text::deviceTypesLabel));
    for (const ButtonPlace& place : buttonPlaces) {
        const DeviceTypeInfo* info = typeOfButton(place.id);
        if (info == nullptr) {
            continue;
        }
        auto* button = addPushButton(*this, units, place.id, {place.x, place.y, buttonWidth, buttonHeight},
                                     i18n::translatedWords(dialogButtonCaption(*info), modelLabelWords));
        const std::uint8_t type = info->type;
        connect(button, &QPushButton::clicked, this, [this, type] { choose(type); });
    }
}

void DeviceTypeDialog::choose(std::uint8_t type) {
    selectedType_ = type;
    accept();
}

} // namespace talveros
