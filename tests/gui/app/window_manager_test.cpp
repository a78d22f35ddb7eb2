// Message boxes under a real window manager (openbox on Xvfb, both started here, the boxes shown by
// this process through the xcb platform): a box is a dialog the manager offers neither minimise nor
// maximise for, as wide as its title needs, and of two stacked boxes the top one has the keyboard and
// Enter answers it. The screen with two boxes is saved as artifacts/message-boxes.png.
#include "ui/widget_dialog_service.h"
#include "xvfb.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

using namespace talveros;

namespace {

std::string display;
bool managed = false;

std::vector<xcb_atom_t> atomsOf(xcb_connection_t* connection, xcb_window_t window, const char* property) {
    auto* reply = xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, window, test::atom(connection, property), XCB_ATOM_ATOM, 0, 64),
        nullptr);
    std::vector<xcb_atom_t> atoms;
    if (reply != nullptr) {
        const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
        atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return atoms;
}

std::vector<std::uint32_t> cardinalsOf(xcb_connection_t* connection, xcb_window_t window,
                                       const char* property) {
    const xcb_atom_t name = test::atom(connection, property);
    auto* reply = xcb_get_property_reply(connection,
                                         xcb_get_property(connection, 0, window, name, name, 0, 16), nullptr);
    std::vector<std::uint32_t> values;
    if (reply != nullptr && reply->format == 32) {
        const auto* first = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        values.assign(first, first + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return values;
}

bool has(const std::vector<xcb_atom_t>& atoms, xcb_connection_t* connection, const char* name) {
    return std::find(atoms.begin(), atoms.end(), test::atom(connection, name)) != atoms.end();
}

xcb_window_t inputFocus(xcb_connection_t* connection) {
    auto* reply = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : xcb_window_t{XCB_WINDOW_NONE};
    std::free(reply);
    return focus;
}

xcb_keycode_t returnKeycode(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    auto* reply = xcb_get_keyboard_mapping_reply(
        connection,
        xcb_get_keyboard_mapping(connection, setup->min_keycode, static_cast<std::uint8_t>(count)), nullptr);
    xcb_keycode_t found = 0;
    if (reply != nullptr) {
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(reply);
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(reply) && found == 0; ++i) {
            if (symbols[i] == 0xff0d) { // XK_Return
                found = static_cast<xcb_keycode_t>(setup->min_keycode + i / reply->keysyms_per_keycode);
            }
        }
    }
    std::free(reply);
    return found;
}

// A press and a release of Return, sent where the window manager has put the keyboard's focus.
void pressReturn(xcb_connection_t* connection) {
    const xcb_window_t focus = inputFocus(connection);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    for (const std::uint8_t type : {std::uint8_t{XCB_KEY_PRESS}, std::uint8_t{XCB_KEY_RELEASE}}) {
        xcb_key_press_event_t key{};
        key.response_type = type;
        key.detail = returnKeycode(connection);
        key.time = XCB_CURRENT_TIME;
        key.root = root;
        key.event = focus;
        key.child = XCB_WINDOW_NONE;
        key.same_screen = 1;
        xcb_send_event(connection, 1, focus,
                       type == XCB_KEY_PRESS ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                       reinterpret_cast<const char*>(&key));
    }
    xcb_flush(connection);
}

QMessageBox* shownBox(const QString& text) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->text() == text && box->isVisible()) {
            return box;
        }
    }
    return nullptr;
}

} // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window_;
    xcb_connection_t* connection_ = nullptr;

    // The box the manager has taken on: it has framed the window and said what it may do with it.
    QMessageBox* managedBox(const QString& text) {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    box = shownBox(text);
                    return box != nullptr && !atomsOf(connection_, static_cast<xcb_window_t>(box->winId()),
                                                      "_NET_WM_ALLOWED_ACTIONS")
                                                  .empty();
                },
                10000)) {
            return nullptr;
        }
        return box;
    }

private slots:
    void initTestCase() {
        if (display.empty()) {
            QSKIP("Xvfb is not installed (scripts/bootstrap installs it)");
        }
        if (!managed) {
            QSKIP("openbox is not installed (scripts/bootstrap installs it)");
        }
        connection_ = xcb_connect(display.c_str(), nullptr);
        QVERIFY(xcb_connection_has_error(connection_) == 0);
        window_ = std::make_unique<QWidget>();
        window_->resize(640, 400);
        window_->show();
        // A window mapped while the manager is still starting can be left unmapped: map it again.
        if (!QTest::qWaitForWindowExposed(window_.get(), 3000)) {
            window_->hide();
            window_->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(window_.get(), 10000));
    }
    void cleanupTestCase() {
        window_.reset();
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
    }

    void aBoxIsADialogAsWideAsItsTitleWithoutMinimiseOrMaximise() {
        WidgetDialogService dialogs;
        bool done = false;
        dialogs.showMessage(window_.get(), QStringLiteral("Succeed."), [&] { done = true; });
        QMessageBox* box = managedBox(QStringLiteral("Succeed."));
        QVERIFY(box != nullptr);
        const auto window = static_cast<xcb_window_t>(box->winId());
        QVERIFY(has(atomsOf(connection_, window, "_NET_WM_WINDOW_TYPE"), connection_,
                    "_NET_WM_WINDOW_TYPE_DIALOG"));
        // The window asks for a title, a border and a close button alone (Motif hints: functions and
        // decorations without "all", minimise or maximise); the manager then allows no maximising
        // (openbox draws that button greyed and keeps minimising, which it allows every dialog).
        const std::vector<std::uint32_t> motif = cardinalsOf(connection_, window, "_MOTIF_WM_HINTS");
        QCOMPARE(motif.size(), std::size_t{5});
        constexpr std::uint32_t all = 1, functionMinimise = 8, functionMaximise = 16, functionClose = 32;
        constexpr std::uint32_t decorationMinimise = 32, decorationMaximise = 64;
        QCOMPARE(motif[1] & (all | functionMinimise | functionMaximise | functionClose), functionClose);
        QCOMPARE(motif[2] & (all | decorationMinimise | decorationMaximise), 0u);
        const auto actions = atomsOf(connection_, window, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY(has(actions, connection_, "_NET_WM_ACTION_CLOSE"));
        QVERIFY(!has(actions, connection_, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
        QVERIFY(!has(actions, connection_, "_NET_WM_ACTION_MAXIMIZE_VERT"));
        // The title in a bold title-bar font, beside an icon and a close button of a line's height
        // each, fits.
        QFont bold = box->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        QVERIFY2(box->width() >= title.horizontalAdvance(box->windowTitle()) + 2 * title.height(),
                 qPrintable(QString::number(box->width())));
        box->close();
        QTRY_VERIFY(done);
    }

    void enterAnswersTheTopOfTwoBoxes() {
        WidgetDialogService dialogs;
        bool firstDone = false;
        bool secondDone = false;
        dialogs.showMessage(window_.get(), QStringLiteral("Lost connection!"), [&] { firstDone = true; });
        QVERIFY(managedBox(QStringLiteral("Lost connection!")) != nullptr);
        dialogs.showMessage(window_.get(), QStringLiteral("5-30(S)!"), [&] { secondDone = true; });
        QMessageBox* top = managedBox(QStringLiteral("5-30(S)!"));
        QVERIFY(top != nullptr);
        QTest::qWait(500); // the manager's focus follows its own stacking, a moment later
        QString artifacts = QString::fromLocal8Bit(qgetenv("TALVEROS_ARTIFACT_DIR"));
        if (!artifacts.isEmpty() && QDir().mkpath(artifacts)) {
            QApplication::primaryScreen()->grabWindow(0).save(artifacts +
                                                              QStringLiteral("/message-boxes.png"));
        }
        // Qt keeps the main window as its focus window although openbox has given the top box the
        // keyboard, so the key goes to the blocked main window and is dropped.
        // Where Qt sends the keys: the top box, not the window both boxes block.
        QTRY_VERIFY(QGuiApplication::focusWindow() == top->windowHandle());
        pressReturn(connection_);
        QTRY_VERIFY(secondDone);
        QVERIFY(!firstDone);
        QTest::qWait(500);
        pressReturn(connection_);
        QTRY_VERIFY(firstDone);
    }
};

int main(int argc, char** argv) {
    // The X server and its manager come before the application, which connects at once.
    test::Xvfb x;
    display = x.display();
    test::WindowManager manager(display);
    managed = manager.started();
    if (!display.empty()) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
    if (managed) {
        // Ready once it has claimed the screen; a manager that never does fails the cases.
        xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t check = test::atom(connection, "_NET_SUPPORTING_WM_CHECK");
        managed = false;
        for (int tries = 0; tries < 200 && !managed; ++tries) {
            auto* reply = xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
            managed = reply != nullptr && xcb_get_property_value_length(reply) == 4;
            std::free(reply);
            if (!managed) {
                ::usleep(50'000);
            }
        }
        xcb_disconnect(connection);
    }
    QApplication application(argc, argv);
    WindowManagerTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_manager_test.moc"
