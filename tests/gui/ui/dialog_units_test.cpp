#include "ui/dialog_units.h"
#include "ui/template_controls.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

namespace talveros {

class DialogUnitsTest : public QObject {
    Q_OBJECT

private slots:
    void convertsAndRoundsHalvesAway_data() {
        QTest::addColumn<int>("baseWidth");
        QTest::addColumn<int>("baseHeight");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        // x = units * baseWidth / 4, y = units * baseHeight / 8, each rounded to nearest.
        QTest::newRow("one unit") << 7 << 14 << 1 << 2 << 2;                 // 1.75, 1.75
        QTest::newRow("x half") << 7 << 14 << 2 << 4 << 4;                   // 3.5 up, 3.5 up
        QTest::newRow("y below half") << 6 << 13 << 3 << 5 << 5;             // 4.5 up, 4.875
        QTest::newRow("y above half") << 6 << 13 << 5 << 8 << 8;             // 7.5 up, 8.125
        QTest::newRow("main window width") << 7 << 14 << 518 << 907 << 907;  // 906.5 up
        QTest::newRow("main window height") << 7 << 14 << 310 << 543 << 543; // 542.5 up
        QTest::newRow("negative") << 7 << 14 << -2 << -4 << -4;              // -3.5 away from zero
        QTest::newRow("zero") << 7 << 14 << 0 << 0 << 0;
    }
    void convertsAndRoundsHalvesAway() {
        QFETCH(int, baseWidth);
        QFETCH(int, baseHeight);
        QFETCH(int, units);
        QFETCH(int, x);
        QFETCH(int, y);
        const DialogUnits dialogUnits(baseWidth, baseHeight);
        QCOMPARE(dialogUnits.x(units), x);
        QCOMPARE(dialogUnits.y(units), y);
    }

    void rectangleConvertsEachNumberOnItsOwn() {
        const DialogUnits units(6, 13);
        // A control at (69, 107), 66 x 8: its size is converted, not its right and bottom edges.
        QCOMPARE(units.rect(69, 107, 66, 8), QRect(104, 174, 99, 13));
        QCOMPARE(units.size(309, 176), QSize(464, 286));
    }

    void baseUnitsComeFromTheFontsLettersAndHeight() {
        const QFont font = dialogFont(9);
        const QFontMetrics metrics(font);
        const DialogUnits units(font);
        const int letters =
            metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
        // Four x units are one average letter; 52 letters are 208 units, give or take the rounding
        // of the average to whole pixels (half a pixel a letter).
        QVERIFY2(qAbs(units.x(208) - letters) <= 26, qPrintable(QString::number(units.x(208))));
        QCOMPARE(units.y(8), metrics.height());
    }

    void dialogFontIsTheSystemSansAtTheTemplateSize() {
        const QString sans = QFontInfo(QFont(QStringLiteral("Sans Serif"))).family();
        for (int points : {8, 9}) {
            const QFont font = dialogFont(points);
            QCOMPARE(QFontInfo(font).family(), sans);
            QCOMPARE(font.pointSize(), points);
        }
        QCOMPARE(dialogFont().pointSize(), 9);
    }

    void mainWindowIsASaneSizeInTheNinePointSans() {
        // 518 x 310 units: on Windows' 9 pt dialog font at 96 dpi about 900 x 580 pixels. In any sans
        // it must be wider than tall in about that ratio, fit a common 1280 x 800 laptop screen at
        // 96 dpi, and stay within the 1024 x 1009 background picture, which then needs no tiling.
        const QSize size = DialogUnits(dialogFont(9)).size(518, 310);
        QVERIFY2(size.width() >= 700 && size.width() <= 1024, qPrintable(QString::number(size.width())));
        QVERIFY2(size.height() >= 450 && size.height() <= 700, qPrintable(QString::number(size.height())));
        const double ratio = double(size.width()) / size.height();
        QVERIFY2(ratio > 1.4 && ratio < 1.9, qPrintable(QString::number(ratio)));
    }

    // A caption wider than its button is drawn in the largest half-point size that fits; one that
    // fits keeps the font; none goes below 6 points.
    void captionsTooWideForTheirButtonGetASmallerSize() {
        const QFont font = dialogFont(9);
        const QString caption = QStringLiteral("Cancle uploding");
        const int natural = QFontMetrics(font).horizontalAdvance(caption);

        QCOMPARE(fittedFont(font, caption, natural).pointSizeF(), font.pointSizeF());

        const QFont fitted = fittedFont(font, caption, natural * 4 / 5);
        QVERIFY(fitted.pointSizeF() < font.pointSizeF());
        QVERIFY(QFontMetrics(fitted).horizontalAdvance(caption) <= natural * 4 / 5);
        QFont halfPointLarger = fitted;
        halfPointLarger.setPointSizeF(fitted.pointSizeF() + 0.5);
        QVERIFY(QFontMetrics(halfPointLarger).horizontalAdvance(caption) > natural * 4 / 5);
        QCOMPARE(fitted.families(), font.families()); // Chinese captions keep their fallback fonts

        QCOMPARE(fittedFont(font, caption, 1).pointSizeF(), 6.0);
    }
};

} // namespace talveros

QTEST_MAIN(talveros::DialogUnitsTest)
#include "dialog_units_test.moc"
