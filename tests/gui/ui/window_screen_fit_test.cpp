// The main window on a screen smaller than its design: 1600 x 1000 pixels at QT_SCALE_FACTOR=2,
// 800 x 500 for the program, where the design's size (about 907 x 543) does not fit. The window opens
// inside the screen's available area, smaller than the design, with every control in its place and
// none over another. The program sets up that screen itself (the offscreen platform's configuration)
// before the application starts. Where the window opens for a given screen is checked on its own too.
#include "gui/temporary_settings.h"
#include "layout_checks.h"
#include "main_window_fixture.h"
#include "ui/dialog_units.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace talveros;
using talveros::test::Window;

class WindowScreenFitTest : public QObject {
    Q_OBJECT
    test::TemporarySettings settings_;

private slots:
    void theWindowOpensInsideASmallScreen();
    void theOpeningPlaceFitsTheAvailableArea();
};

void WindowScreenFitTest::theWindowOpensInsideASmallScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen != nullptr);
    QCOMPARE(screen->geometry().size(), QSize(800, 500));
    test::RefusingPort nobody;
    Window w(nobody.port());
    const QSize design =
        DialogUnits(w.dialog->font()).size(main_window::widthUnits, main_window::heightUnits);
    QVERIFY(design.width() > 800 || design.height() > 500);
    QTRY_VERIFY(w.dialog->isVisible());
    const QRect outer = w.dialog->frameGeometry();
    QVERIFY2(screen->availableGeometry().contains(outer), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                         .arg(outer.x())
                                                                         .arg(outer.y())
                                                                         .arg(outer.width())
                                                                         .arg(outer.height())));
    QVERIFY(w.dialog->width() >= w.dialog->minimumWidth());
    QCOMPARE(
        test::controlOverlaps(*w.dialog, templateId(ControlId::playTimeGroup)).join(QStringLiteral("; ")),
        QString());
    // The list gave up the room the screen lacks; the buttons keep their size.
    QVERIFY(w.dialog->videoList().width() < DialogUnits(w.dialog->font()).x(345));
    QCOMPARE(w.control(ControlId::formatDiskButton)->size(), DialogUnits(w.dialog->font()).size(50, 14));
}

void WindowScreenFitTest::theOpeningPlaceFitsTheAvailableArea() {
    struct Case {
        const char* name;
        QRect available;
        QRect expected; // the client area
    };
    const QSize design(907, 543);
    const QMargins frame(4, 30, 4, 4);
    const Case cases[] = {
        // Room enough: the design's size, centred.
        {"large screen", QRect(0, 0, 1920, 1080), QRect(QPoint(506, 281), design)},
        // A second screen to the right, with a panel at its top: inside that screen.
        {"second screen", QRect(1920, 40, 1920, 1040), QRect(QPoint(2426, 301), design)},
        // Too small: as much as the area holds, frame and all, from its top left.
        {"small screen", QRect(0, 0, 800, 500), QRect(4, 30, 792, 466)},
        {"narrow screen", QRect(0, 0, 800, 1000), QRect(4, 30 + (1000 - 577) / 2, 792, 543)},
    };
    for (const Case& c : cases) {
        const QRect fitted = MainWindow::fittedGeometry(design, c.available, frame);
        QVERIFY2(fitted == c.expected, c.name);
        QVERIFY2(c.available.contains(fitted.marginsAdded(frame)), c.name);
    }
}

// The screen is the offscreen platform's, configured before the application starts: 1600 x 1000
// device pixels at a scale of 2.
int main(int argc, char** argv) {
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (!dir.isValid() || !file.open(QIODevice::WriteOnly)) {
        return 1;
    }
    file.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1600, "height": 1000}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    WindowScreenFitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_screen_fit_test.moc"
