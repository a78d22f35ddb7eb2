// The program: its command line (parsed before any window, so --help needs no display), the start-up
// with and without the type dialog, and SIGTERM, SIGINT and SIGHUP ending it within two seconds whatever is
// open. The start-up is run in-process with the test's DialogService; the signals against the real program.
#include "app/app_options.h"
#include "app/application.h"
#include "dialog_service_double.h"
#include "sim_process.h"
#include "temp_dir.h"
#include "ui/control_id.h"
#include "ui/device_type_dialog.h"
#include "ui/main_window.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <fstream>

using namespace talveros;

namespace {

QString program() {
    return QString::fromLocal8Bit(qgetenv("TALVEROS_BIN_DIR")) + QStringLiteral("/talveros");
}

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program to its end without any display.
Run runWithoutDisplay(const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    process.setProcessEnvironment(environment);
    // Always the loopback fan first: even a command line the program wrongly took could reach no
    // other address (a later --host, as in the empty-host case, still wins).
    process.start(program(), QStringList{QStringLiteral("--host"), QStringLiteral("127.0.0.1")} + arguments);
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

app::AppOptions localFan(int port, std::optional<std::uint8_t> type) {
    app::AppOptions options;
    options.settings.deviceHost = "127.0.0.1";
    options.settings.controlPort = port;
    options.settings.uploadPort = port;
    options.deviceType = type;
    return options;
}

} // namespace

class AppTest : public QObject {
    Q_OBJECT
private slots:
    void helpAndVersionNeedNoDisplay();
    void refusedCommandLines_data();
    void refusedCommandLines();
    void acceptedCommandLines();
    void aTypeOnTheCommandLineOpensTheWindowAtOnce();
    void theTypeDialogComesFirst();
    void closingTheTypeDialogEndsTheProgram();
    void stopSignalsEndTheProgram_data();
    void stopSignalsEndTheProgram();
    void aStopRequestDuringAnUploadEndsTheProgramWithoutAsking();
};

void AppTest::helpAndVersionNeedNoDisplay() {
    const Run help = runWithoutDisplay({QStringLiteral("--help")});
    QCOMPARE(help.exitCode, 0);
    for (const char* option :
         {"--host ADDR", "--port N", "--silence-limit SECS", "--type T", "--verbose", "--version"}) {
        QVERIFY2(help.out.contains(QLatin1String(option)), option);
    }
    QVERIFY(help.out.contains(QStringLiteral("45cm(17.7inch) 4 blades")));
    const Run version = runWithoutDisplay({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY(version.out.startsWith(QStringLiteral("talveros ")));
}

void AppTest::refusedCommandLines_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("port 0") << QStringList{"--port", "0"} << "--port";
    QTest::newRow("port too large") << QStringList{"--port", "65536"} << "--port";
    QTest::newRow("port not a number") << QStringList{"--port", "20320x"} << "--port";
    QTest::newRow("unlisted type 9") << QStringList{"--type", "9"} << "--type";
    QTest::newRow("unlisted type 11") << QStringList{"--type", "11"} << "--type";
    QTest::newRow("no type 255") << QStringList{"--type", "255"} << "--type";
    QTest::newRow("empty host") << QStringList{"--host", " "} << "--host";
    QTest::newRow("unknown option") << QStringList{"--fan"} << "fan";
    QTest::newRow("stray argument") << QStringList{"fan"} << "fan";
    QTest::newRow("missing value") << QStringList{"--port"} << "port";
    QTest::newRow("no silence") << QStringList{"--silence-limit", "0"} << "--silence-limit";
    QTest::newRow("silence under a second") << QStringList{"--silence-limit", "0.5"} << "--silence-limit";
    QTest::newRow("silence not a number") << QStringList{"--silence-limit", "ten"} << "--silence-limit";
}

void AppTest::refusedCommandLines() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    const app::ParsedCommandLine parsed = app::parseCommandLine(QStringList{"talveros"} + arguments);
    QCOMPARE(parsed.action, app::ParsedCommandLine::Action::usageError);
    QVERIFY2(parsed.error.contains(said), qPrintable(parsed.error));
    // The program says so and ends with status 2 before it opens anything.
    const Run run = runWithoutDisplay(arguments);
    QCOMPARE(run.exitCode, 2);
    QVERIFY(run.err.contains(said));
    QVERIFY(run.err.contains(QStringLiteral("--help")));
}

void AppTest::acceptedCommandLines() {
    const app::ParsedCommandLine plain = app::parseCommandLine({"talveros"});
    QCOMPARE(plain.action, app::ParsedCommandLine::Action::run);
    QCOMPARE(plain.options.settings.deviceHost, std::string("192.168.4.1"));
    QCOMPARE(plain.options.settings.controlPort, 20320);
    QVERIFY(!plain.options.deviceType);
    const app::ParsedCommandLine given =
        app::parseCommandLine({"talveros", "--host", "127.0.0.1", "--port=4567", "--silence-limit", "2.5",
                               "--type", "10", "--verbose"});
    QCOMPARE(given.action, app::ParsedCommandLine::Action::run);
    QCOMPARE(given.options.settings.deviceHost, std::string("127.0.0.1"));
    QCOMPARE(given.options.settings.controlPort, 4567);
    QCOMPARE(given.options.settings.uploadPort, 4567);
    QCOMPARE(given.options.settings.silenceLimit.count(), 2500);
    QCOMPARE(plain.options.settings.silenceLimit.count(), 10000);
    QCOMPARE(given.options.deviceType, std::optional<std::uint8_t>(10));
    QVERIFY(given.options.verbose);
}

void AppTest::aTypeOnTheCommandLineOpensTheWindowAtOnce() {
    test::RefusingPort nobody;
    test::DialogServiceDouble dialogs;
    app::Application program(localFan(nobody.port(), 7), dialogs);
    QSignalSpy finished(&program, &app::Application::finished);
    program.start();
    QVERIFY(program.typeDialog() == nullptr);
    QVERIFY(program.mainWindow() != nullptr && program.mainWindow()->isVisible());
    QCOMPARE(program.mainWindow()->session().device().type, std::uint8_t{7});
    program.requestStop();
    QCOMPARE(finished.size(), 1);
    QVERIFY(program.mainWindow()->closed());
}

void AppTest::theTypeDialogComesFirst() {
    test::RefusingPort nobody;
    test::DialogServiceDouble dialogs;
    app::Application program(localFan(nobody.port(), std::nullopt), dialogs);
    program.start();
    QVERIFY(program.mainWindow() == nullptr);
    QPointer<DeviceTypeDialog> dialog = program.typeDialog();
    QVERIFY(dialog && dialog->isVisible());
    // The button of type 4 (id 1098) chooses it; the window opens with that model.
    QTest::mouseClick(findControl<QPushButton>(*dialog, 1098), Qt::LeftButton);
    QTRY_VERIFY(program.mainWindow() != nullptr);
    QCOMPARE(program.mainWindow()->session().device().type, std::uint8_t{4});
    QCOMPARE(program.mainWindow()->session().geometry().pixelsPerLine, 256);
    QTRY_VERIFY(dialog.isNull());
    program.requestStop();
}

void AppTest::closingTheTypeDialogEndsTheProgram() {
    test::RefusingPort nobody;
    test::DialogServiceDouble dialogs;
    app::Application program(localFan(nobody.port(), std::nullopt), dialogs);
    QSignalSpy finished(&program, &app::Application::finished);
    program.start();
    QVERIFY(program.typeDialog() != nullptr);
    program.typeDialog()->close(); // the close box
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(program.mainWindow() == nullptr);
}

void AppTest::stopSignalsEndTheProgram_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("typeGiven");
    QTest::newRow("SIGTERM, connected") << SIGTERM << true;
    QTest::newRow("SIGINT, connected") << SIGINT << true;
    QTest::newRow("SIGTERM, type dialog open") << SIGTERM << false;
    QTest::newRow("SIGINT, type dialog open") << SIGINT << false;
    QTest::newRow("SIGHUP, connected") << SIGHUP << true;
    QTest::newRow("SIGHUP, type dialog open") << SIGHUP << false;
}

void AppTest::stopSignalsEndTheProgram() {
    QFETCH(int, signalNumber);
    QFETCH(bool, typeGiven);
    test::SimProcess fan({"--report-interval", "50"});
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    QStringList arguments{"--host", "127.0.0.1", "--port", QString::number(fan.port())};
    if (typeGiven) {
        arguments << "--type"
                  << "0";
    }
    process.start(program(), arguments);
    QVERIFY(process.waitForStarted());
    if (typeGiven) {
        QTRY_VERIFY_WITH_TIMEOUT(fan.stderrText().find("control connection") != std::string::npos, 10000);
    } else {
        QTest::qWait(1000); // up and showing the dialog; nothing connects before a type is chosen
        QVERIFY(fan.stderrText().find("control connection") == std::string::npos);
    }
    QElapsedTimer timer;
    timer.start();
    ::kill(static_cast<pid_t>(process.processId()), signalNumber);
    QVERIFY(process.waitForFinished(5000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// What the stop signals do (requestStop) during an upload to a fan that stopped reading: the program
// ends within two seconds and asks nothing, unlike the user's close.
void AppTest::aStopRequestDuringAnUploadEndsTheProgramWithoutAsking() {
    test::SimProcess fan({"--report-interval", "50", "--fault", "stall-upload-after=2000000"});
    test::TempDir work;
    const auto file = work / "Long.BIN";
    std::ofstream(file).close();
    std::filesystem::resize_file(file, std::uintmax_t(64) << 20);
    test::DialogServiceDouble dialogs;
    app::Application program(localFan(fan.port(), 0), dialogs);
    QSignalSpy finished(&program, &app::Application::finished);
    program.start();
    HostSession& session = program.mainWindow()->session();
    QTRY_VERIFY_WITH_TIMEOUT(session.state().connected.load(), 10000);
    QVERIFY(session.uploadFiles({file.string()}));
    QTRY_VERIFY_WITH_TIMEOUT(fan.stderrText().find("stall-upload-after") != std::string::npos, 10000);
    QVERIFY(session.state().upload.sendingFiles);

    QElapsedTimer timer;
    timer.start();
    program.requestStop();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 2000);
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QVERIFY(dialogs.questionButtons.empty());
    QVERIFY(!session.uploadRunning());
}

QTEST_MAIN(AppTest)
#include "app_test.moc"
