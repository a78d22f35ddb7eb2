#include "layout_checks.h"
#include "protocol/device_types.h"
#include "ui/control_id.h"
#include "ui/device_type_dialog.h"
#include "ui/dialog_units.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace talveros {

class SelectDeviceTypeTest : public QObject {
    Q_OBJECT

private slots:
    void tenButtonsAtTheirPlacesWithTheModelsCaptions() {
        DeviceTypeDialog dialog;
        dialog.show();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Please select the device type"));
        const DialogUnits units(dialogFont(8));
        QCOMPARE(dialog.size(), units.size(367, 164));
        auto* label = findControl<QLabel>(dialog, 1095);
        QVERIFY(label);
        QCOMPARE(label->text(), QString::fromUtf8("Device types："));
        QCOMPARE(label->geometry(), units.rect(159, 20, 66, 8));

        // The template's places, by button id.
        const std::pair<int, QPoint> places[] = {
            {1067, {75, 46}},  {1107, {156, 46}}, {1097, {237, 46}},  {1104, {77, 79}},   {1106, {155, 79}},
            {1096, {233, 79}}, {1098, {51, 112}}, {1079, {121, 112}}, {1105, {191, 112}}, {1103, {261, 112}},
        };
        QCOMPARE(dialog.findChildren<QPushButton*>().size(), qsizetype(listedDeviceTypes().size()));
        for (const DeviceTypeInfo& info : listedDeviceTypes()) {
            auto* button = findControl<QPushButton>(dialog, info.dialogButtonId);
            QVERIFY2(button, qPrintable(QString::number(info.type)));
            QCOMPARE(button->text(), QString::fromStdString(dialogButtonCaption(info)));
            QCOMPARE(button->text().count(QLatin1Char('\n')), 1);
            const auto place = std::find_if(std::begin(places), std::end(places),
                                            [&](const auto& p) { return p.first == info.dialogButtonId; });
            QVERIFY(place != std::end(places));
            QCOMPARE(button->geometry(), units.rect(place->second.x(), place->second.y(), 55, 17));
            QVERIFY(button->focusPolicy() & Qt::TabFocus);
        }
        QCOMPARE(test::layoutProblems(dialog), QStringList());
    }

    void aClickChoosesItsType_data() {
        QTest::addColumn<int>("buttonId");
        QTest::addColumn<int>("type");
        for (const DeviceTypeInfo& info : listedDeviceTypes()) {
            QTest::addRow("type %d", int(info.type)) << info.dialogButtonId << int(info.type);
        }
    }
    void aClickChoosesItsType() {
        QFETCH(int, buttonId);
        QFETCH(int, type);
        DeviceTypeDialog dialog;
        QCOMPARE(int(dialog.selectedType()), int(noDeviceType));
        dialog.show();
        QTest::mouseClick(findControl<QPushButton>(dialog, buttonId), Qt::LeftButton);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(int(dialog.selectedType()), type);
    }

    void enterOnAFocusedButtonChoosesIt() {
        DeviceTypeDialog dialog;
        dialog.show();
        auto* button = findControl<QPushButton>(dialog, 1103);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        QCOMPARE(int(dialog.selectedType()), 6);
    }

    void closingWithoutAChoiceLeavesNone() {
        for (const bool escape : {true, false}) {
            DeviceTypeDialog dialog;
            dialog.show();
            if (escape) {
                QTest::keyClick(&dialog, Qt::Key_Escape);
            } else {
                dialog.close();
            }
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QCOMPARE(int(dialog.selectedType()), 255);
        }
    }
};

} // namespace talveros

QTEST_MAIN(talveros::SelectDeviceTypeTest)
#include "device_type_dialog_test.moc"
