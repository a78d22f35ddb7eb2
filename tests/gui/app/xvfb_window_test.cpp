// The real program on a real X server without a window manager (Xvfb, started here): the main window
// maps, is drawn (saved as artifacts/main-window.png for a person to look at), and the program ends
// within two seconds of the window manager's close request (WM_DELETE_WINDOW).
#include "sim_process.h"
#include "temp_dir.h"
#include "xvfb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <cstdlib>
#include <cstring>

#include <xcb/xcb.h>

#include <fstream>

using namespace talveros;
using talveros::test::atom;
using talveros::test::Xvfb;

namespace {

// The viewable top-level window of the process `pid` (Qt sets _NET_WM_PID), or none.
xcb_window_t windowOf(xcb_connection_t* connection, xcb_window_t root, qint64 pid) {
    const xcb_atom_t pidAtom = atom(connection, "_NET_WM_PID");
    auto* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr);
    xcb_window_t found = XCB_WINDOW_NONE;
    if (tree == nullptr) {
        return found;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && found == XCB_WINDOW_NONE; ++i) {
        auto* attributes = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, children[i]), nullptr);
        auto* property = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, children[i], pidAtom, XCB_ATOM_CARDINAL, 0, 1),
            nullptr);
        if (attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE && property != nullptr &&
            xcb_get_property_value_length(property) == 4 &&
            *static_cast<const std::uint32_t*>(xcb_get_property_value(property)) == pid) {
            found = children[i];
        }
        std::free(attributes);
        std::free(property);
    }
    std::free(tree);
    return found;
}

QImage grab(xcb_connection_t* connection, xcb_window_t window) {
    auto* geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (geometry == nullptr) {
        return {};
    }
    const int width = geometry->width;
    const int height = geometry->height;
    std::free(geometry);
    auto* image = xcb_get_image_reply(
        connection, xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, width, height, ~0u),
        nullptr);
    if (image == nullptr) {
        return {};
    }
    QImage picture;
    if (xcb_get_image_data_length(image) == width * height * 4) {
        picture = QImage(xcb_get_image_data(image), width, height, width * 4, QImage::Format_RGB32).copy();
    }
    std::free(image);
    return picture;
}

} // namespace

class XvfbWindowTest : public QObject {
    Q_OBJECT
private slots:
    void theWindowMapsIsDrawnAndClosesOnTheCloseRequest();
};

void XvfbWindowTest::theWindowMapsIsDrawnAndClosesOnTheCloseRequest() {
    Xvfb x;
    if (x.display().empty()) {
        QSKIP("Xvfb is not installed (scripts/bootstrap installs it)");
    }
    test::TempDir dir;
    const auto card = dir / "card";
    std::filesystem::create_directories(card);
    for (const char* name : {"Welcome.BIN", "Summer sale 50% off.BIN", "生日快乐.BIN"}) {
        std::ofstream(card / name, std::ios::binary) << std::string(4096, 'x');
    }
    test::SimProcess fan({"--card", card.string(), "--report-interval", "50"});

    QProcess window;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    window.setProcessEnvironment(environment);
    window.start(QString::fromLocal8Bit(qgetenv("TALVEROS_BIN_DIR")) + QStringLiteral("/talveros"),
                 {"--host", "127.0.0.1", "--port", QString::number(fan.port()), "--type", "0"});
    QVERIFY(window.waitForStarted());

    xcb_connection_t* connection = xcb_connect(x.display().c_str(), nullptr);
    QVERIFY(connection != nullptr && xcb_connection_has_error(connection) == 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_window_t mainWindow = XCB_WINDOW_NONE;
    QTRY_VERIFY_WITH_TIMEOUT((mainWindow = windowOf(connection, root, window.processId())) != XCB_WINDOW_NONE,
                             15000);
    QTRY_VERIFY_WITH_TIMEOUT(fan.stderrText().find("control connection") != std::string::npos, 10000);
    QTest::qWait(1500); // the first list reports and their repaint

    const QImage picture = grab(connection, mainWindow);
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() > picture.height() && picture.height() > 300);
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 4) {
        for (int x2 = 0; x2 < picture.width(); x2 += 4) {
            colours.insert(picture.pixel(x2, y));
        }
    }
    QVERIFY2(colours.size() > 50, "the window looks empty");
    QString artifacts = QString::fromLocal8Bit(qgetenv("TALVEROS_ARTIFACT_DIR"));
    if (artifacts.isEmpty()) {
        artifacts = QDir::currentPath() + QStringLiteral("/artifacts");
    }
    QVERIFY(QDir().mkpath(artifacts));
    QVERIFY(picture.save(artifacts + QStringLiteral("/main-window.png")));

    // The close request a window manager sends for the close box.
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = mainWindow;
    close.type = atom(connection, "WM_PROTOCOLS");
    close.data.data32[0] = atom(connection, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    QElapsedTimer timer;
    timer.start();
    xcb_send_event(connection, 0, mainWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&close));
    xcb_flush(connection);
    QVERIFY(window.waitForFinished(5000));
    QVERIFY2(timer.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(timer.elapsed())));
    QCOMPARE(window.exitStatus(), QProcess::NormalExit);
    QCOMPARE(window.exitCode(), 0);
    xcb_disconnect(connection);
}

QTEST_GUILESS_MAIN(XvfbWindowTest)
#include "xvfb_window_test.moc"
