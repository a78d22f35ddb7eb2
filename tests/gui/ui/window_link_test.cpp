// The window when the fan goes: a fan that falls silent is lost like one that went away, and while
// "Lost connection!" is open the window goes on trying and closes the box itself once the fan is back.
#include "dialog_service_double.h"
#include "host/host_texts.h"
#include "main_window_fixture.h"

#include <QTest>

namespace talveros::test {

class WindowLinkTest : public QObject {
    Q_OBJECT
private slots:
    void theBoxGoesByItselfWhenTheFanIsBack_data();
    void theBoxGoesByItselfWhenTheFanIsBack();
};

void WindowLinkTest::theBoxGoesByItselfWhenTheFanIsBack_data() {
    QTest::addColumn<bool>("silent");
    QTest::newRow("a fan that takes the connection and falls silent") << true;
    QTest::newRow("a fan that went away") << false;
}

void WindowLinkTest::theBoxGoesByItselfWhenTheFanIsBack() {
    QFETCH(bool, silent);
    const QString lost = qt(text::lostConnection);
    auto fan = std::make_unique<Fan>(silent ? std::vector<std::string>{"--fault", "silent"}
                                            : std::vector<std::string>{});
    const int port = fan->port();
    Window w(port, SessionOptions(), std::chrono::seconds(1));
    if (silent) {
        QTRY_VERIFY_WITH_TIMEOUT(w.connected(), 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 10000);
    }
    if (!silent) {
        fan.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(w.dialogs.openMessage(lost) != nullptr, 10000);
    QTRY_COMPARE(w.statusLine(), qt(text::failedToGetConfig));
    QTRY_COMPARE(w.cell(0, 2), QStringLiteral("XX"));

    // Nobody touches the box: the window connects on its own and takes it back.
    fan.reset();
    fan = std::make_unique<Fan>(std::vector<std::string>{"--port", std::to_string(port)});
    QTRY_VERIFY_WITH_TIMEOUT(w.listShown(), 20000);
    QTRY_VERIFY(w.dialogs.openMessage(lost) == nullptr);
    QCOMPARE(w.dialogs.withdrawnMessages, QStringList{lost});
    QCOMPARE(w.dialogs.shownMessages.count(lost), 1);
}

} // namespace talveros::test

QTEST_MAIN(talveros::test::WindowLinkTest)
#include "window_link_test.moc"
