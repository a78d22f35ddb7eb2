#include "layout_checks.h"
#include "ui/about_dialog.h"
#include "ui/app_resources.h"
#include "ui/control_id.h"
#include "ui/dialog_units.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace talveros {
namespace {

// WCAG relative luminance of one sRGB colour.
double luminance(QRgb rgb) {
    const auto linear = [](int c) {
        const double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(rgb)) + 0.7152 * linear(qGreen(rgb)) + 0.0722 * linear(qBlue(rgb));
}

} // namespace

class AboutAndPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void aboutBoxTextsIconAndOk() {
        AboutDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("关于 TALVEROS"));
        const DialogUnits units(dialogFont(9));
        QCOMPARE(dialog.size(), units.size(170, 62));
        QStringList texts;
        const QLabel* icon = nullptr;
        for (const QLabel* label : dialog.findChildren<QLabel*>()) {
            if (!label->pixmap().isNull()) {
                icon = label;
            } else {
                texts << label->text();
                QCOMPARE(label->geometry(), units.rect(42, 14, 114, 8));
            }
        }
        QCOMPARE(texts, QStringList{QString::fromUtf8("TALVEROS，版本 1.0")});
        QVERIFY(icon);
        QCOMPARE(icon->pos(), units.rect(14, 14, 0, 0).topLeft());
        QVERIFY(icon->width() >= 32);
        auto* ok = findControl<QPushButton>(dialog, 1);
        QCOMPARE(ok->text(), QString::fromUtf8("确定"));
        QCOMPARE(ok->geometry(), units.rect(113, 41, 50, 14));
        QCOMPARE(test::layoutProblems(dialog), QStringList());
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    void iconHasBothSizes() {
        const QIcon icon = appIcon();
        for (int side : {48, 256}) {
            QVERIFY(icon.availableSizes().contains(QSize(side, side)));
            const QImage image = icon.pixmap(side, side).toImage();
            QCOMPARE(image.size(), QSize(side, side));
            // Round: transparent in the corners, opaque in the middle.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(side / 2, side / 2)), 255);
        }
    }

    void backgroundIsTheSizeOfTheTileAndLightEnoughForBlackText() {
        const QImage picture = backgroundPicture().toImage();
        QCOMPARE(picture.size(), QSize(1024, 1009));
        // Black captions and the status line are drawn straight onto it: 7:1 contrast at least
        // everywhere (the strictest level for normal text).
        double darkest = 1.0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                darkest = std::min(darkest, luminance(picture.pixel(x, y)));
            }
        }
        const double contrast = (darkest + 0.05) / 0.05;
        QVERIFY2(contrast >= 7.0, qPrintable(QString::number(contrast)));
    }
};

} // namespace talveros

QTEST_MAIN(talveros::AboutAndPicturesTest)
#include "about_and_pictures_test.moc"
