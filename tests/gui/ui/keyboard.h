#pragma once
// Typing into a widget as a keyboard would: one key press per character, any script. QTest's own
// keyClicks takes ASCII only.
#include <QTest>

namespace talveros::test {

inline void typeText(QWidget* widget, const QString& text) {
    for (const char32_t c : text.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        if (c < 0x80) {
            QTest::keyClicks(widget, character);
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, character, Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, character, Qt::NoModifier);
        }
    }
}

} // namespace talveros::test
