// The window in each language: the catalogue the locale names is the one shown (C, POSIX and a
// language without a catalogue show the program's own texts), the core's texts are translated where
// the window shows them, patterns with their parts put back, and every dialog and the main window
// still draw each translated caption whole.
#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "host/status_line.h"
#include "i18n/catalogue.h"
#include "i18n/translated_text.h"
#include "layout_checks.h"
#include "main_window_fixture.h"
#include "recording_sink.h"
#include "ui/about_dialog.h"
#include "ui/decode_name_dialog.h"
#include "ui/device_type_dialog.h"
#include "ui/fan_text.h"
#include "ui/qt_decode_ui.h"
#include "ui/template_controls.h"
#include "ui/wifi_settings_dialog.h"
#include "upload/upload_texts.h"

#include <QTest>

namespace talveros {
namespace {

using test::qt;

// The main window's layout problems, less the frame the group box draws round its controls.
QStringList windowProblems(const QWidget& window) {
    QStringList problems = test::layoutProblems(window);
    problems.removeIf(
        [](const QString& problem) { return problem.endsWith(QStringLiteral("under control 1087 \"\"")); });
    return problems;
}

} // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { i18n::unloadCatalogue(); }

    void theLocaleChoosesTheCatalogue_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<QString>("aboutCaption");
        QTest::addColumn<QString>("aboutOk");
        QTest::addColumn<QString>("uploadButton");
        QTest::addColumn<QString>("previewAction");
        const QString design = QString::fromUtf8("关于 TALVEROS");
        const QString ok = QString::fromUtf8("确定");
        for (const char* locale : {"C", "POSIX", "C.UTF-8", "fr_FR.UTF-8"}) {
            QTest::newRow(locale) << QString::fromLatin1(locale) << false << design << ok
                                  << QStringLiteral("Uplode file(s)") << QStringLiteral("Preview on fan");
        }
        QTest::newRow("en_US.UTF-8") << QStringLiteral("en_US.UTF-8") << true
                                     << QStringLiteral("About TALVEROS") << QStringLiteral("OK")
                                     << QStringLiteral("Upload files") << QStringLiteral("Preview on fan");
        QTest::newRow("zh_CN.UTF-8") << QStringLiteral("zh_CN.UTF-8") << true << design << ok
                                     << QString::fromUtf8("上传文件") << QString::fromUtf8("在风扇上预览");
    }

    void theLocaleChoosesTheCatalogue() {
        QFETCH(QString, locale);
        QFETCH(bool, loaded);
        QFETCH(QString, aboutCaption);
        QFETCH(QString, aboutOk);
        QFETCH(QString, uploadButton);
        QFETCH(QString, previewAction);
        QCOMPARE(i18n::loadCatalogue(locale.toStdString()), loaded);
        AboutDialog about;
        about.show();
        QCOMPARE(about.windowTitle(), aboutCaption);
        QCOMPARE(findControl<QPushButton>(about, 1)->text(), aboutOk);
        QCOMPARE(test::layoutProblems(about), QStringList());
        // A core text as the upload adapter shows it, and a tr() text of the window.
        QCOMPARE(translatedCaption(upload_text::captionIdle), uploadButton);
        QCOMPARE(QtDecodeUi::previewOnFanAction(), previewAction);
    }

    void theCoresBuiltTextsAreTranslatedByTheirPatterns_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("shown");
        const std::string cannotOpen =
            upload_text::cannotOpenMessage("/videos/生日.BIN", "No such file or directory");
        const std::string folder = upload_text::notAFileMessage("/videos/a.BIN", "a folder");
        const std::string cutShort = upload_text::cutShortMessage("/videos/a.BIN", 100, 4096);
        // A message of the decode job: its text on one line, the system's reason on the next.
        const std::string openFailed = std::string(decode_text::openFailed) + "\nInvalid data found";
        const QString path = QString::fromUtf8("/videos/生日.BIN");
        struct Case {
            const char* name;
            const char* locale;
            std::string source;
            QString shown;
        } cases[] = {
            {"C, a pattern", "C", cannotOpen,
             QStringLiteral("Failed to open the file!\n") + path +
                 QStringLiteral(": No such file or directory")},
            {"en, a pattern", "en_US.UTF-8", cannotOpen,
             QStringLiteral("Failed to open the file.\n") + path +
                 QStringLiteral(": No such file or directory")},
            {"zh, a pattern", "zh_CN.UTF-8", cannotOpen,
             QString::fromUtf8("无法打开文件！\n") + path + QString::fromUtf8("：No such file or directory")},
            {"zh, a part that is a text", "zh_CN.UTF-8", folder,
             QString::fromUtf8("/videos/a.BIN 是文件夹，不是文件；只能上传文件。")},
            {"zh, numbers in their places", "zh_CN.UTF-8", cutShort,
             QString::fromUtf8(
                 "无法读取文件！\n/videos/a.BIN 在发送过程中变短了：它在 4096 字节中的第 100 字节处结束。"
                 "设备不会保留它的任何内容。")},
            {"zh, line by line", "zh_CN.UTF-8", openFailed,
             QString::fromUtf8("无法打开视频！\nInvalid data found")},
            {"zh, a name stays a name", "zh_CN.UTF-8", "Alpha.BIN", QStringLiteral("Alpha.BIN")},
            {"zh, the decode job's pattern", "zh_CN.UTF-8",
             fillText(decode_text::writeFailedPattern, {"No space left on device"}),
             QString::fromUtf8("无法写入输出文件：No space left on device")},
            {"zh, a queue's message with a reason inside", "zh_CN.UTF-8",
             std::string(decode_text::decodeFailed) + "\n" +
                 fillText(decode_text::noFrameReadPattern, {"End of file"}),
             QString::fromUtf8("无法解码视频！\n视频中读不出任何一帧（End of file）")},
        };
        for (const Case& c : cases) {
            QTest::newRow(c.name) << QString::fromLatin1(c.locale) << qt(c.source) << c.shown;
        }
    }

    void theCoresBuiltTextsAreTranslatedByTheirPatterns() {
        QFETCH(QString, locale);
        QFETCH(QString, source);
        QFETCH(QString, shown);
        i18n::loadCatalogue(locale.toStdString());
        QCOMPARE(translatedMessage(source.toStdString()), shown);
    }

    // The status line is made of words: each is translated where it stands, numbers and spacing kept.
    void theStatusLineIsTranslatedWordByWord_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("line");
        QTest::newRow("C") << QStringLiteral("C")
                           << QStringLiteral(
                                  "45cm(17.7inch) 4 blades Audio version Brightness: high list loop playing");
        QTest::newRow("zh_CN.UTF-8") << QStringLiteral("zh_CN.UTF-8")
                                     << QString::fromUtf8(
                                            "45cm(17.7英寸) 4 叶片 音频版本 亮度：高 列表循环 播放中");
    }

    void theStatusLineIsTranslatedWordByWord() {
        QFETCH(QString, locale);
        QFETCH(QString, line);
        i18n::loadCatalogue(locale.toStdString());
        ListReport report;
        report.deviceType = 0;
        report.audioVersion = 1;
        report.loopMode = 1;
        QCOMPARE(translatedStatusLine(statusLineText(report)), line + QString(18, u' '));
        QCOMPARE(translatedStatusLine(text::failedToGetConfig),
                 locale == QStringLiteral("C") ? QStringLiteral("Filed to get device config")
                                               : QString::fromUtf8("获取设备配置失败"));
    }

    void everyWindowFitsItsTranslatedTexts_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstRow");
        QTest::newRow("C") << QStringLiteral("C") << QStringLiteral("TALVEROS host")
                           << QStringLiteral("Trying to connect to the network of device...");
        QTest::newRow("en_US.UTF-8") << QStringLiteral("en_US.UTF-8") << QStringLiteral("TALVEROS host")
                                     << QStringLiteral("Trying to connect to the fan's network...");
        QTest::newRow("zh_CN.UTF-8") << QStringLiteral("zh_CN.UTF-8") << QString::fromUtf8("TALVEROS 主机")
                                     << QString::fromUtf8("正在尝试连接设备网络……");
    }

    void everyWindowFitsItsTranslatedTexts() {
        QFETCH(QString, locale);
        QFETCH(QString, title);
        QFETCH(QString, firstRow);
        i18n::loadCatalogue(locale.toStdString());
        {
            test::RefusingPort nobody;
            test::Window w(nobody.port());
            QCOMPARE(w.dialog->windowTitle(), title);
            QTRY_COMPARE(w.cell(0, 3), firstRow);
            QCOMPARE(windowProblems(*w.dialog).join(QStringLiteral("; ")), QString());
            // The design draws some of its own captions smaller to fit; a translation fits every
            // caption its button takes (the upload button's four) in the window's font.
            if (locale != QStringLiteral("C")) {
                QStringList shrunk;
                for (const QPushButton* button : w.dialog->findChildren<QPushButton*>()) {
                    if (captionFont(*button).pointSizeF() < button->font().pointSizeF()) {
                        shrunk << button->text();
                    }
                }
                QCOMPARE(shrunk.join(QStringLiteral("; ")), QString());
            }
        }
        test::RecordingSink sink;
        WifiSettingsDialog wifi("12345678", sink);
        DeviceTypeDialog types;
        DecodeOptions options;
        DecodeNameDialog name(options, sink);
        for (QDialog* dialog : std::initializer_list<QDialog*>{&wifi, &types, &name}) {
            dialog->show();
            QCOMPARE(test::layoutProblems(*dialog).join(QStringLiteral("; ")), QString());
        }
    }
};

} // namespace talveros

QTEST_MAIN(talveros::TranslationsTest)
#include "translations_test.moc"
