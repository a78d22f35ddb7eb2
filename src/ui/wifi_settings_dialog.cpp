#include "ui/wifi_settings_dialog.h"

#include "i18n/translated_text.h"
#include "ui/control_id.h"
#include "ui/cp936_validator.h"
#include "ui/qt_text.h"
#include "ui/template_controls.h"
#include "ui/ui_texts.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace talveros {
namespace {

constexpr int idPassword = 1058;
constexpr int idPasswordState = 1060;
constexpr int idName = 1055;
constexpr int idNameState = 1061;
constexpr int idNewPassword = 1056;
constexpr int idNewPasswordState = 1092;
constexpr int idConfirmation = 1059;
constexpr int idConfirmationState = 1093;
constexpr int idShowPasswords = 1094;

// The edit's text as the fan will get it. The edits refuse characters CP936 lacks, so the text always
// converts when the user typed it; text set by code that does not convert counts as empty, which
// every check refuses.
std::string fanText(const QLineEdit& edit) {
    return toCp936(edit.text()).value_or(std::string());
}

} // namespace

WifiSettingsDialog::WifiSettingsDialog(std::string currentPassword, MessageSink& messages, QWidget* parent)
    : QDialog(parent), model_(std::move(currentPassword)), messages_(messages) {
    const DialogUnits units =
        setUpTemplateDialog(*this, 8, i18n::translatedText(ui_text::wifiTitle), 309, 176);

    addStaticText(*this, units, -1, {68, 38, 54, 8}, i18n::translatedText(ui_text::wifiPasswordLabel));
    currentPasswordEdit_ = addEdit(*this, units, idPassword, {134, 35, 65, 14});
    passwordState_ = addStaticText(*this, units, idPasswordState, {215, 38, 30, 8}, {});
    addStaticText(*this, units, -1, {69, 63, 56, 8}, i18n::translatedText(ui_text::wifiNameLabel));
    newNameEdit_ = addEdit(*this, units, idName, {133, 60, 65, 14});
    nameState_ = addStaticText(*this, units, idNameState, {215, 62, 65, 8}, {});
    addStaticText(*this, units, -1, {69, 86, 56, 8}, i18n::translatedText(ui_text::wifiNewPasswordLabel));
    newPasswordEdit_ = addEdit(*this, units, idNewPassword, {133, 83, 65, 14});
    newPasswordState_ = addStaticText(*this, units, idNewPasswordState, {215, 86, 65, 8}, {});
    addStaticText(*this, units, -1, {69, 107, 66, 8}, i18n::translatedText(ui_text::wifiConfirmLabel));
    confirmationEdit_ = addEdit(*this, units, idConfirmation, {133, 105, 65, 14});
    confirmationState_ = addStaticText(*this, units, idConfirmationState, {216, 108, 68, 8}, {});

    showPasswords_ = new QCheckBox(i18n::translatedText(ui_text::wifiShowPasswords), this);
    showPasswords_->setGeometry(units.rect(133, 122, 65, 10));
    setControlId(*showPasswords_, idShowPasswords);

    auto* applyButton =
        addPushButton(*this, units, 1, {64, 145, 50, 14}, i18n::translatedText(ui_text::wifiApply));
    applyButton->setDefault(true);
    auto* cancelButton =
        addPushButton(*this, units, 2, {175, 146, 50, 14}, i18n::translatedText(ui_text::wifiCancel));

    auto* validator = new Cp936Validator(this);
    for (QLineEdit* edit : {currentPasswordEdit_, newNameEdit_, newPasswordEdit_, confirmationEdit_}) {
        edit->setValidator(validator);
    }
    // A password on the screen is readable over the user's shoulder and in screenshots: the three
    // password edits are masked until "Show" is ticked.
    showPasswords(false);

    // The template's tab order, and "Show" after the last edit.
    setTabOrder(applyButton, cancelButton);
    setTabOrder(cancelButton, newNameEdit_);
    setTabOrder(newNameEdit_, newPasswordEdit_);
    setTabOrder(newPasswordEdit_, currentPasswordEdit_);
    setTabOrder(currentPasswordEdit_, confirmationEdit_);
    setTabOrder(confirmationEdit_, showPasswords_);
    // The cursor starts where the user types first, though the tab order begins at "Apply".
    currentPasswordEdit_->setFocus();

    connect(currentPasswordEdit_, &QLineEdit::textChanged, this, &WifiSettingsDialog::currentPasswordChanged);
    connect(newNameEdit_, &QLineEdit::textChanged, this, &WifiSettingsDialog::newNameChanged);
    connect(newPasswordEdit_, &QLineEdit::textChanged, this, &WifiSettingsDialog::newPasswordChanged);
    connect(confirmationEdit_, &QLineEdit::textChanged, this, &WifiSettingsDialog::confirmationChanged);
    connect(showPasswords_, &QCheckBox::toggled, this, &WifiSettingsDialog::showPasswords);
    connect(applyButton, &QPushButton::clicked, this, &WifiSettingsDialog::apply);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    // The state labels start as the template has them, which is what the checks say of empty edits.
    passwordState_->setText(i18n::translatedText(model_.passwordLabel()));
    nameState_->setText(i18n::translatedText(model_.nameLabel()));
    newPasswordState_->setText(i18n::translatedText(model_.newPasswordLabel()));
    confirmationState_->setText(i18n::translatedText(model_.confirmationLabel()));
}

std::optional<WifiSettings> WifiSettingsDialog::wifiSettings() const {
    if (!model_.accepted()) {
        return std::nullopt;
    }
    return model_.settings();
}

void WifiSettingsDialog::currentPasswordChanged() {
    model_.currentPasswordChanged(fanText(*currentPasswordEdit_));
    passwordState_->setText(i18n::translatedText(model_.passwordLabel()));
}

void WifiSettingsDialog::newNameChanged() {
    model_.newNameChanged(fanText(*newNameEdit_));
    nameState_->setText(i18n::translatedText(model_.nameLabel()));
}

void WifiSettingsDialog::newPasswordChanged() {
    model_.newPasswordChanged(fanText(*newPasswordEdit_), fanText(*confirmationEdit_));
    newPasswordState_->setText(i18n::translatedText(model_.newPasswordLabel()));
    confirmationState_->setText(i18n::translatedText(model_.confirmationLabel()));
}

void WifiSettingsDialog::confirmationChanged() {
    model_.confirmationChanged(fanText(*newPasswordEdit_), fanText(*confirmationEdit_));
    confirmationState_->setText(i18n::translatedText(model_.confirmationLabel()));
}

void WifiSettingsDialog::apply() {
    if (const auto refusal = model_.apply()) {
        messages_.message(this, i18n::translatedText(*refusal));
        return;
    }
    accept();
}

void WifiSettingsDialog::showPasswords(bool shown) {
    const auto mode = shown ? QLineEdit::Normal : QLineEdit::Password;
    for (QLineEdit* edit : {currentPasswordEdit_, newPasswordEdit_, confirmationEdit_}) {
        edit->setEchoMode(mode);
    }
}

} // namespace talveros
