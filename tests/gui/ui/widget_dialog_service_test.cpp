// The program's DialogService: each question opens its window over the main window with open() (window-
// modal, the caller goes on at once: no nested event loop), answers exactly once through `done`, and
// a dialog's own refusals open the same way over the dialog.
#include "gui/temporary_settings.h"
#include "keyboard.h"
#include "ui/control_id.h"
#include "ui/decode_name_dialog.h"
#include "ui/qt_decode_ui.h"
#include "ui/qt_upload_ui.h"
#include "ui/recent_folders.h"
#include "ui/widget_dialog_service.h"
#include "ui/wifi_settings_dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <optional>

using namespace talveros;

namespace {

template <class Window> Window* openChild(const QWidget& parent) {
    for (Window* window : parent.findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

} // namespace

class WidgetDialogServiceTest : public QObject {
    Q_OBJECT
    talveros::test::TemporarySettings settings_; // the file dialogs remember their folders there

private slots:
    void messagesOpenWindowModalAndAnswerWhenDismissed();
    void aWithdrawnMessageClosesOnlyItsOwnBoxes();
    void theWifiDialogAnswersItsSettingsOrNothing();
    void fileDialogsAnswerTheChosenFiles();
    void theDecodeOptionsDialogAnswersWhatItWasLeftWith();
    void anOfferedActionAnswersWhichButtonClosedTheBox();
    void aHeldActionIsOfferedOnlyWhileItIsShown();
    void aQuestionIsConfirmedOnlyByItsButton_data();
    void aQuestionIsConfirmedOnlyByItsButton();
    void boxesAreDialogsAtLeastAsWideAsTheirTitle();
    void messagesShowNamesAsPlainTextOnTheirOwnLines();
    void fileDialogsOpenInTheFolderLastChosenFrom();
    void fileDialogsShowEachFilesSizeAndDateWhole();
};

void WidgetDialogServiceTest::messagesOpenWindowModalAndAnswerWhenDismissed() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    int first = 0;
    int second = 0;
    dialogs.showMessage(&window, QStringLiteral("Lost connection!"), [&] { ++first; });
    dialogs.showMessage(&window, QStringLiteral("Finished."), [&] { ++second; });
    const auto boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 2);
    for (QMessageBox* box : boxes) {
        QVERIFY(box->isVisible());
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->windowTitle(), QStringLiteral("TALVEROS"));
    }
    // The second is dismissed first: only its own answer comes.
    QMessageBox* finished = boxes[0]->text() == QStringLiteral("Finished.") ? boxes[0] : boxes[1];
    QTest::mouseClick(finished->button(QMessageBox::Ok), Qt::LeftButton);
    QCOMPARE(second, 1);
    QCOMPARE(first, 0);
    QTRY_COMPARE(window.findChildren<QMessageBox*>().size(), 1); // gone once closed
    QTest::mouseClick(window.findChildren<QMessageBox*>().front()->button(QMessageBox::Ok), Qt::LeftButton);
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
}

void WidgetDialogServiceTest::aQuestionIsConfirmedOnlyByItsButton_data() {
    QTest::addColumn<QString>("answer"); // "confirm", "cancel", "Escape", "Enter", "close"
    QTest::addColumn<bool>("confirmed");
    QTest::newRow("its button") << "confirm" << true;
    QTest::newRow("Cancel") << "cancel" << false;
    QTest::newRow("Escape") << "Escape" << false;
    QTest::newRow("Enter takes the default, Cancel") << "Enter" << false;
    QTest::newRow("the close box") << "close" << false;
}

void WidgetDialogServiceTest::aQuestionIsConfirmedOnlyByItsButton() {
    QFETCH(QString, answer);
    QFETCH(bool, confirmed);
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    std::optional<bool> result;
    dialogs.askToConfirm(&window, QStringLiteral("Format the fan's card?"), QStringLiteral("Format"),
                         [&](bool yes) { result = yes; });
    auto* box = openChild<QMessageBox>(window);
    QVERIFY(box != nullptr);
    QCOMPARE(box->windowModality(), Qt::WindowModal);
    QStringList captions;
    for (QAbstractButton* button : box->buttons()) {
        captions << button->text();
    }
    captions.sort();
    QCOMPARE(captions, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Format")}));
    QApplication::setActiveWindow(box);
    if (answer == QStringLiteral("confirm") || answer == QStringLiteral("cancel")) {
        for (QAbstractButton* button : box->buttons()) {
            if ((button->text() == QStringLiteral("Format")) == (answer == QStringLiteral("confirm"))) {
                QTest::mouseClick(button, Qt::LeftButton);
                break;
            }
        }
    } else if (answer == QStringLiteral("close")) {
        box->close();
    } else {
        QTest::keyClick(box, answer == QStringLiteral("Escape") ? Qt::Key_Escape : Qt::Key_Return);
    }
    QTRY_VERIFY(result.has_value());
    QCOMPARE(*result, confirmed);
}

void WidgetDialogServiceTest::boxesAreDialogsAtLeastAsWideAsTheirTitle() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    dialogs.showMessage(&window, QStringLiteral("Lost connection!"), {});
    dialogs.askToConfirm(
        &window,
        QStringLiteral("Format the fan's card?\n\nEvery file on it is erased: all videos and "
                       "their sound. This cannot be undone."),
        QStringLiteral("Format"), [](bool) {});
    dialogs.showMessage(&window, QStringLiteral("OK"), {});
    const auto boxes = window.findChildren<QMessageBox*>();
    QCOMPARE(boxes.size(), 3);
    for (QMessageBox* box : boxes) {
        QVERIFY(box->isVisible());
        const Qt::WindowFlags flags = box->windowFlags();
        QCOMPARE(flags & Qt::WindowType_Mask, Qt::Dialog);
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint)); // else Qt offers the manager every button
        QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        // The title, bold and a quarter larger as title bars draw it, beside an icon and buttons.
        QFont bold = box->font();
        bold.setBold(true);
        bold.setPointSizeF(bold.pointSizeF() * 1.25);
        const QFontMetrics title(bold);
        QVERIFY2(box->width() >= title.horizontalAdvance(box->windowTitle()) + 3 * title.height(),
                 qPrintable(QStringLiteral("%1 px").arg(box->width())));
        // Its text shows whole, on one line or wrapped.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QVERIFY(label != nullptr);
        if (label->wordWrap()) {
            QVERIFY(label->height() >= label->heightForWidth(label->width()));
        } else {
            QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(label->text()));
        }
        for (const QAbstractButton* button : box->buttons()) {
            QVERIFY(button->width() >= button->sizeHint().width());
        }
    }
}

void WidgetDialogServiceTest::aWithdrawnMessageClosesOnlyItsOwnBoxes() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    int lost = 0;
    int finished = 0;
    bool offered = false;
    dialogs.showMessage(&window, QStringLiteral("Lost connection!"), [&] { ++lost; });
    dialogs.showMessage(&window, QStringLiteral("Finished."), [&] { ++finished; });
    dialogs.offerAction(&window, QStringLiteral("Lost connection!"), QStringLiteral("Retry"),
                        [&](bool) { offered = true; });
    dialogs.withdrawMessage(&window, QStringLiteral("Lost connection!"));
    QCOMPARE(lost, 1);
    QCOMPARE(finished, 0);
    QVERIFY(!offered); // a box that offers a choice waits for it
    QTRY_COMPARE(window.findChildren<QMessageBox*>().size(), 2);
    dialogs.withdrawMessage(&window, QStringLiteral("Lost connection!")); // nothing left to close
    QCOMPARE(lost, 1);
}

void WidgetDialogServiceTest::theWifiDialogAnswersItsSettingsOrNothing() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    std::vector<std::optional<WifiSettings>> answers;
    dialogs.runWifiDialog(&window, "current1",
                          [&](std::optional<WifiSettings> settings) { answers.push_back(settings); });
    auto* dialog = openChild<WifiSettingsDialog>(window);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    // Apply before typing: the refusal opens over the dialog, and the dialog stays.
    QTest::mouseClick(findControl<QPushButton>(*dialog, 1), Qt::LeftButton);
    auto* refusal = openChild<QMessageBox>(*dialog);
    QVERIFY(refusal != nullptr);
    QCOMPARE(refusal->text(), QStringLiteral("Password mistake!"));
    QTest::mouseClick(refusal->button(QMessageBox::Ok), Qt::LeftButton);
    QVERIFY(answers.empty());
    test::typeText(findControl<QLineEdit>(*dialog, 1058), QStringLiteral("current1"));
    test::typeText(findControl<QLineEdit>(*dialog, 1055), QStringLiteral("NewName1"));
    test::typeText(findControl<QLineEdit>(*dialog, 1056), QStringLiteral("NewPass12"));
    test::typeText(findControl<QLineEdit>(*dialog, 1059), QStringLiteral("NewPass12"));
    QTest::mouseClick(findControl<QPushButton>(*dialog, 1), Qt::LeftButton);
    QCOMPARE(answers.size(), std::size_t{1});
    QVERIFY(answers[0]);
    QCOMPARE(answers[0]->name, std::string("NewName1"));
    QCOMPARE(answers[0]->password, std::string("NewPass12"));

    dialogs.runWifiDialog(&window, "current1",
                          [&](std::optional<WifiSettings> settings) { answers.push_back(settings); });
    QTRY_VERIFY((dialog = openChild<WifiSettingsDialog>(window)) != nullptr);
    QTest::mouseClick(findControl<QPushButton>(*dialog, 2), Qt::LeftButton); // "Cancle"
    QCOMPARE(answers.size(), std::size_t{2});
    QVERIFY(!answers[1]);
}

void WidgetDialogServiceTest::fileDialogsAnswerTheChosenFiles() {
    QTemporaryDir folder;
    for (const char* name : {"a.BIN", "b.bin"}) {
        QFile file(folder.filePath(QLatin1String(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    std::vector<std::optional<QStringList>> answers;
    dialogs.chooseFiles(&window, QtUploadUi::fileQuestion(),
                        [&](std::optional<QStringList> files) { answers.push_back(files); });
    auto* dialog = openChild<QFileDialog>(window);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Please select the file to be uploaded!"));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles);
    QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
    QCOMPARE(dialog->nameFilters(), QtUploadUi::fileQuestion().filters);
    dialog->setDirectory(folder.path());
    dialog->selectFile(folder.filePath(QStringLiteral("a.BIN")));
    static_cast<QDialog*>(dialog)->accept(); // the Open button
    QCOMPARE(answers.size(), std::size_t{1});
    QCOMPARE(*answers[0], QStringList{folder.filePath(QStringLiteral("a.BIN"))});

    dialogs.chooseFiles(&window, QtDecodeUi::fileQuestion(),
                        [&](std::optional<QStringList> files) { answers.push_back(files); });
    QTRY_VERIFY((dialog = openChild<QFileDialog>(window)) != nullptr);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFiles); // several videos go to the queue
    dialog->reject();
    QCOMPARE(answers.size(), std::size_t{2});
    QVERIFY(!answers[1]);
}

void WidgetDialogServiceTest::theDecodeOptionsDialogAnswersWhatItWasLeftWith() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    std::vector<DecodeOptions> answers;
    dialogs.editDecodeOptions(&window, DecodeOptions(),
                              [&](DecodeOptions options) { answers.push_back(options); });
    auto* dialog = openChild<DecodeNameDialog>(window);
    QVERIFY(dialog != nullptr);
    // A mode without a name: the refusal opens over the dialog, which stays.
    QTest::mouseClick(findControl<QPushButton>(*dialog, 1067), Qt::LeftButton);
    auto* refusal = openChild<QMessageBox>(*dialog);
    QVERIFY(refusal != nullptr);
    QCOMPARE(refusal->text(), QStringLiteral("Please input the file name saved after decoding!"));
    refusal->accept();
    QVERIFY(answers.empty());
    test::typeText(findControl<QLineEdit>(*dialog, 1101), QString::fromUtf8("生日快乐"));
    QTest::mouseClick(findControl<QPushButton>(*dialog, 1102), Qt::LeftButton);
    QCOMPARE(answers.size(), std::size_t{1});
    QCOMPARE(answers[0].fileName(), std::string("生日快乐"));
    QCOMPARE(answers[0].colourMode(), std::optional<ColourMode>(ColourMode::Highlight));

    dialogs.editDecodeOptions(&window, DecodeOptions(),
                              [&](DecodeOptions options) { answers.push_back(options); });
    QTRY_VERIFY((dialog = openChild<DecodeNameDialog>(window)) != nullptr);
    dialog->close();
    QCOMPARE(answers.size(), std::size_t{2});
    QVERIFY(!answers[1].colourMode());
}

void WidgetDialogServiceTest::anOfferedActionAnswersWhichButtonClosedTheBox() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    std::vector<bool> answers;
    for (int round = 0; round < 3; ++round) {
        dialogs.offerAction(&window, QStringLiteral("Finished."), QStringLiteral("Preview on fan"),
                            [&](bool chosen) { answers.push_back(chosen); });
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = openChild<QMessageBox>(window)) != nullptr);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QCOMPARE(box->text(), QStringLiteral("Finished."));
        QCOMPARE(box->buttons().size(), 2);
        QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
        if (round == 0) {
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QStringLiteral("Preview on fan")) {
                    QTest::mouseClick(button, Qt::LeftButton);
                }
            }
        } else if (round == 1) {
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        } else {
            QTest::keyClick(box, Qt::Key_Escape);
        }
        QTRY_VERIFY(openChild<QMessageBox>(window) == nullptr);
    }
    QCOMPARE(answers, (std::vector<bool>{true, false, false}));
}

// "Send the rest" appears in the open box when the fan comes back, goes when it is lost again, and
// answers like an offered action; a withdrawal of plain boxes with the same text leaves it open.
void WidgetDialogServiceTest::aHeldActionIsOfferedOnlyWhileItIsShown() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    const QString text = QStringLiteral("Network disconnected, failed to upload the file!");
    std::vector<bool> answers;
    dialogs.offerHeldAction(&window, text, QStringLiteral("Send the rest"), false,
                            [&](bool chosen) { answers.push_back(chosen); });
    QMessageBox* box = nullptr;
    QTRY_VERIFY((box = openChild<QMessageBox>(window)) != nullptr);
    QAbstractButton* send = nullptr;
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == QStringLiteral("Send the rest")) {
            send = button;
        }
    }
    QVERIFY(send != nullptr);
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    QVERIFY(!send->isVisible());
    dialogs.showHeldAction(&window, text, true);
    QTRY_VERIFY(send->isVisible());
    dialogs.showHeldAction(&window, text, false);
    QTRY_VERIFY(!send->isVisible());
    dialogs.withdrawMessage(&window, text);
    QVERIFY(answers.empty());
    dialogs.showHeldAction(&window, text, true);
    QTRY_VERIFY(send->isVisible());
    QTest::mouseClick(send, Qt::LeftButton);
    QTRY_VERIFY(openChild<QMessageBox>(window) == nullptr);
    QCOMPARE(answers, std::vector<bool>{true});
}

void WidgetDialogServiceTest::messagesShowNamesAsPlainTextOnTheirOwnLines() {
    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    const QString text =
        QStringLiteral("Failed to open the file!\n/tmp/<b>bold</b>.BIN: No such file or directory");
    dialogs.showMessage(&window, text, {});
    auto* box = openChild<QMessageBox>(window);
    QVERIFY(box != nullptr);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->text(), text);
    box->accept();
}

// The upload and decode dialogs open where a file was last chosen for them, also in a later run (the
// settings live in the temporary folder of this test).
void WidgetDialogServiceTest::fileDialogsOpenInTheFolderLastChosenFrom() {
    QTemporaryDir videos;
    QTemporaryDir bins;
    QCOMPARE(QtUploadUi::fileQuestion().directory, QString());
    recent_folders::rememberFolderOf(recent_folders::Kind::videos,
                                     videos.filePath(QStringLiteral("clip.mp4")));
    recent_folders::rememberFolderOf(recent_folders::Kind::binFiles,
                                     bins.filePath(QStringLiteral("clip.BIN")));
    QCOMPARE(QtDecodeUi::fileQuestion().directory, videos.path());
    QCOMPARE(QtUploadUi::fileQuestion().directory, bins.path());
    QVERIFY(QFile::exists(QSettings().fileName()));
    QVERIFY(QSettings().fileName().startsWith(settings_.path()));

    QWidget window;
    window.show();
    WidgetDialogService dialogs;
    dialogs.chooseFiles(&window, QtUploadUi::fileQuestion(), [](std::optional<QStringList>) {});
    auto* dialog = openChild<QFileDialog>(window);
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->directory().absolutePath(), QDir(bins.path()).absolutePath());
    dialog->reject();

    // A folder that has gone is forgotten: the dialog chooses for itself.
    bins.remove();
    QCOMPARE(recent_folders::folder(recent_folders::Kind::binFiles), QString());
}

void WidgetDialogServiceTest::fileDialogsShowEachFilesSizeAndDateWhole() {
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("advert.mp4")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(file.resize(13 << 20)); // "13.00 MiB": Qt's own column width cut it to "13....MiB"
    file.close();
    QWidget window;
    window.resize(908, 563);
    window.show();
    WidgetDialogService dialogs;
    FileQuestion question = QtDecodeUi::fileQuestion();
    question.directory = folder.path();
    dialogs.chooseFiles(&window, question, [](std::optional<QStringList>) {});
    auto* dialog = openChild<QFileDialog>(window);
    QVERIFY(dialog != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    auto* details = dialog->findChild<QTreeView*>();
    QVERIFY(details != nullptr);
    QTRY_COMPARE(details->model()->rowCount(details->rootIndex()), 1);
    const QModelIndex row = details->model()->index(0, 0, details->rootIndex());
    const QFontMetrics metrics(details->font());
    // An item view's text is elided when it does not fit between the style's margins.
    const int margins =
        2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    for (int column = 0; column < details->header()->count(); ++column) {
        const QString text = row.siblingAtColumn(column).data().toString();
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(column)));
        // The text, the cell's margins and (in the name column) the file's icon fit.
        const int needed =
            metrics.horizontalAdvance(text) + margins + (column == 0 ? details->iconSize().width() + 8 : 0);
        QTRY_VERIFY2(details->header()->sectionSize(column) >= needed,
                     qPrintable(text + QStringLiteral(": ") + QString::number(needed) + QStringLiteral(" ") +
                                QString::number(details->header()->sectionSize(column))));
    }
    dialog->reject();
}

QTEST_MAIN(WidgetDialogServiceTest)
#include "widget_dialog_service_test.moc"
