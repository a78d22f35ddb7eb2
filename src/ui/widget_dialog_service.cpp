#include "ui/widget_dialog_service.h"

#include "i18n/translated_text.h"
#include "ui/decode_name_dialog.h"
#include "ui/qt_text.h"
#include "ui/ui_texts.h"
#include "ui/wifi_settings_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace talveros {

namespace {

// A box's window: a dialog with a title and a close button, nothing to minimise or maximise (without
// the customize hint Qt offers the window manager both).
constexpr Qt::WindowFlags messageBoxFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QMessageBox* newMessageBox(QWidget* parent, const QString& text) {
    auto* box = new QMessageBox(QMessageBox::NoIcon, i18n::translatedText(ui_text::messageTitle), text,
                                QMessageBox::Ok, parent, messageBoxFlags);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // A file name in a message is shown as it is, never taken for markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

void openBox(QMessageBox* box) {
    // A short message ("Succeed.") must not make the box narrower than its title bar needs. The row
    // of buttons is held that wide, never narrower than its buttons; the text keeps its own width
    // and wrapping.
    if (auto* buttons = box->findChild<QWidget*>(QStringLiteral("qt_msgbox_buttonbox"))) {
        buttons->setMinimumWidth(std::max(messageBoxMinimumWidth(*box), buttons->minimumSizeHint().width()));
    }
    // A box opened while others are open over the same window stands on the newest of them, not
    // beside it: sibling boxes modal to one window block each other, and the keyboard then bounces
    // between them and lands on the blocked window.
    QWindow* onTopOf = nullptr;
    if (QWidget* parent = box->parentWidget()) {
        for (QMessageBox* open : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
            if (open != box && open->isVisible() && open->windowHandle() != nullptr) {
                onTopOf = open->windowHandle();
            }
        }
    }
    if (onTopOf != nullptr) {
        box->winId(); // its window exists before it is shown
        box->windowHandle()->setTransientParent(onTopOf);
    }
    box->open();
}

} // namespace

int messageBoxMinimumWidth(const QWidget& box) {
    // Window managers draw titles larger and bolder than the text, beside an icon and a close button.
    QFont titleFont = box.font();
    titleFont.setBold(true);
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    const QFontMetrics title(titleFont);
    return title.horizontalAdvance(box.windowTitle()) + 4 * title.height();
}

void WidgetDialogService::showMessage(QWidget* parent, const QString& text, std::function<void()> done) {
    QMessageBox* box = newMessageBox(parent, text);
    QObject::connect(box, &QDialog::finished, box, [done = std::move(done)] {
        if (done) {
            done();
        }
    });
    openBox(box);
}

void WidgetDialogService::withdrawMessage(QWidget* parent, const QString& text) {
    if (parent == nullptr) {
        return;
    }
    for (QMessageBox* box : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        // Only plain boxes: one offering an action waits for the user's choice.
        if (box->isVisible() && box->text() == text && box->buttons().size() == 1) {
            box->done(QMessageBox::Ok);
        }
    }
}

void WidgetDialogService::offerAction(QWidget* parent, const QString& text, const QString& action,
                                      std::function<void(bool)> done) {
    QMessageBox* box = newMessageBox(parent, text);
    QAbstractButton* actionButton = box->addButton(action, QMessageBox::AcceptRole);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, box, [box, actionButton, done = std::move(done)] {
        done(box->clickedButton() == actionButton);
    });
    openBox(box);
}

namespace {
// The held action's button, found again by this name.
constexpr const char* heldActionName = "talveros_held_action";
} // namespace

void WidgetDialogService::offerHeldAction(QWidget* parent, const QString& text, const QString& action,
                                          bool shown, std::function<void(bool)> done) {
    QMessageBox* box = newMessageBox(parent, text);
    QAbstractButton* actionButton = box->addButton(action, QMessageBox::AcceptRole);
    actionButton->setObjectName(QString::fromLatin1(heldActionName));
    actionButton->setVisible(shown);
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, box, [box, actionButton, done = std::move(done)] {
        done(box->clickedButton() == actionButton);
    });
    openBox(box);
}

void WidgetDialogService::showHeldAction(QWidget* parent, const QString& text, bool shown) {
    if (parent == nullptr) {
        return;
    }
    for (QMessageBox* box : parent->findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
        if (box->text() != text) {
            continue;
        }
        if (auto* button = box->findChild<QAbstractButton*>(QString::fromLatin1(heldActionName))) {
            button->setVisible(shown);
        }
    }
}

void WidgetDialogService::offerActions(QWidget* parent, const QString& text, const QStringList& actions,
                                       std::function<void(int)> done) {
    QMessageBox* box = newMessageBox(parent, text);
    std::vector<QAbstractButton*> buttons;
    for (const QString& action : actions) {
        buttons.push_back(box->addButton(action, QMessageBox::AcceptRole));
    }
    box->setDefaultButton(QMessageBox::Ok);
    box->setEscapeButton(QMessageBox::Ok);
    QObject::connect(box, &QDialog::finished, box, [box, buttons, done = std::move(done)] {
        const auto chosen = std::find(buttons.begin(), buttons.end(), box->clickedButton());
        done(chosen == buttons.end() ? -1 : static_cast<int>(chosen - buttons.begin()));
    });
    openBox(box);
}

void WidgetDialogService::askToConfirmWithOptOut(QWidget* parent, const QString& text, const QString& confirm,
                                                 const QString& optOut,
                                                 std::function<void(bool, bool)> done) {
    QMessageBox* box = newMessageBox(parent, text);
    box->setStandardButtons(QMessageBox::NoButton);
    QAbstractButton* confirmButton = box->addButton(confirm, QMessageBox::DestructiveRole);
    QPushButton* cancelButton =
        box->addButton(i18n::translatedText(ui_text::questionCancel), QMessageBox::RejectRole);
    box->setDefaultButton(cancelButton);
    box->setEscapeButton(cancelButton);
    box->setCheckBox(new QCheckBox(optOut, box));
    QObject::connect(box, &QDialog::finished, box, [box, confirmButton, done = std::move(done)] {
        const bool confirmed = box->clickedButton() == confirmButton;
        done(confirmed, confirmed && box->checkBox()->isChecked());
    });
    openBox(box);
}

void WidgetDialogService::runWifiDialog(QWidget* parent, const std::string& currentPassword,
                                        std::function<void(std::optional<WifiSettings>)> done) {
    auto* dialog = new WifiSettingsDialog(currentPassword, dialogMessages_, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, done = std::move(done)] { done(dialog->wifiSettings()); });
    dialog->open();
}

void WidgetDialogService::chooseFiles(QWidget* parent, const FileQuestion& question,
                                      std::function<void(std::optional<QStringList>)> done) {
    auto* dialog = new QFileDialog(parent, question.title);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(question.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog->setNameFilters(question.filters);
    if (!question.directory.isEmpty()) {
        dialog->setDirectory(question.directory);
    }
    // Qt's own size cuts the size and date of every file ("13....MiB", "25 Dec...:53:22"): the
    // detail columns take what their texts need, the name the rest, in a dialog wide enough for both.
    if (auto* details = dialog->findChild<QTreeView*>()) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column) {
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
    }
    dialog->resize(dialog->sizeHint().expandedTo(QSize(780, 460)));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
        done(result == QDialog::Accepted ? std::optional<QStringList>(dialog->selectedFiles())
                                         : std::nullopt);
    });
    dialog->open();
}

void WidgetDialogService::editDecodeOptions(QWidget* parent, const DecodeOptions& options,
                                            std::function<void(DecodeOptions)> done) {
    // The dialog edits these in place; they live as long as the dialog's answer can come.
    auto edited = std::make_shared<DecodeOptions>(options);
    auto* dialog = new DecodeNameDialog(*edited, dialogMessages_, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [edited, done = std::move(done)] { done(*edited); });
    dialog->open();
}

void WidgetDialogService::askBetween(QWidget* parent, const QString& text, const QString& act,
                                     const QString& keep, std::function<void(bool)> done) {
    QMessageBox* box = newMessageBox(parent, text);
    box->setStandardButtons(QMessageBox::NoButton);
    QAbstractButton* actButton = box->addButton(act, QMessageBox::DestructiveRole);
    QPushButton* keepButton = box->addButton(keep, QMessageBox::RejectRole);
    box->setDefaultButton(keepButton);
    box->setEscapeButton(keepButton);
    QObject::connect(box, &QDialog::finished, box,
                     [box, actButton, done = std::move(done)] { done(box->clickedButton() == actButton); });
    openBox(box);
}

} // namespace talveros
