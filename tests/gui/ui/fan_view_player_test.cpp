// The fan-view player: the frame it shows is exactly the picture `talveros-cli inspect --frame N`
// writes (renderRound of the frame, turned back as the fan turns it); play, pause, the slider and the
// frame number; files it cannot play are refused with a reason.
#include "cli_capture.h"
#include "decode/bin_file.h"
#include "decode/frame_encoder.h"
#include "decode_job_test_support.h"
#include "ui/fan_view_player.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <opencv2/imgcodecs.hpp>

using talveros::BinFile;
using talveros::ui::FanViewPlayer;
namespace test = talveros::test;

namespace {

constexpr std::uint8_t turningType = 3; // every frame turned by 966 lines against the one before
constexpr int frameCount = 5;

void writeBin(const std::filesystem::path& path, std::uint8_t type, int frames) {
    talveros::FrameEncoder encoder(*talveros::geometryForType(type), type, talveros::ColourMode::Common,
                                   talveros::Region{80, 60, 80});
    std::vector<std::uint8_t> frame(static_cast<std::size_t>(encoder.geometry().frameBytes));
    std::string bytes;
    for (int i = 0; i < frames; ++i) {
        encoder.encodeFrame(test::movingPicture({160, 120}, 3 * i), frame);
        bytes.append(reinterpret_cast<const char*>(frame.data()), frame.size());
    }
    test::writeFile(path, bytes);
}

// The first pixel where `image` differs from the blue-green-red `expected`, or "" when none does.
QString firstDifference(const QImage& image, const cv::Mat& expected) {
    if (image.width() != expected.cols || image.height() != expected.rows) {
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(image.width())
            .arg(image.height())
            .arg(expected.cols)
            .arg(expected.rows);
    }
    for (int y = 0; y < expected.rows; ++y) {
        for (int x = 0; x < expected.cols; ++x) {
            const auto bgr = expected.at<cv::Vec3b>(y, x);
            if (image.pixel(x, y) != qRgb(bgr[2], bgr[1], bgr[0])) {
                return QStringLiteral("pixel (%1, %2)").arg(x).arg(y);
            }
        }
    }
    return {};
}

} // namespace

class FanViewPlayerTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { writeBin(folder_ / "show.BIN", turningType, frameCount); }

    void showsFrameNAsInspectDrawsIt() {
        FanViewPlayer player;
        QString error;
        QVERIFY2(player.open(folder_ / "show.BIN", turningType, error), qPrintable(error));
        player.show();
        QCOMPARE(player.frameCount(), std::int64_t{frameCount});
        QTRY_COMPARE(player.currentFrame(), std::int64_t{0});
        std::string why;
        const auto file = BinFile::open(folder_ / "show.BIN", turningType, why);
        QVERIFY(file);
        for (const int n : {0, 3, 4, 1}) {
            player.showFrame(n);
            QTRY_COMPARE(player.currentFrame(), std::int64_t{n});
            const QString png =
                QString::fromStdString((folder_ / ("frame" + std::to_string(n) + ".png")).string());
            const auto run =
                test::runCliInProcess({"inspect", (folder_ / "show.BIN").string(), "--type", "3", "--frame",
                                       std::to_string(n), "--png", png.toStdString()});
            QVERIFY2(run.status == 0, run.err.c_str());
            const cv::Mat inspected = cv::imread(png.toStdString(), cv::IMREAD_COLOR);
            QCOMPARE(firstDifference(player.currentImage(), inspected), QString());
            QCOMPARE(
                firstDifference(player.currentImage(), BinFile::renderRound(*file->readPolarFrame(n, why))),
                QString());
        }
        // The frames differ, so a wrong frame would have shown.
        QVERIFY(!firstDifference(player.currentImage(), BinFile::renderRound(*file->readPolarFrame(0, why)))
                     .isEmpty());
    }

    void playsPausesAndFollowsTheSlider() {
        FanViewPlayer player;
        QString error;
        QVERIFY(player.open(folder_ / "show.BIN", turningType, error));
        player.show();
        QVERIFY(QTest::qWaitForWindowExposed(&player));
        auto* slider = player.findChild<QSlider*>();
        auto* button = player.findChild<QToolButton*>();
        QLabel* label = nullptr;
        for (auto* l : player.findChildren<QLabel*>()) {
            if (l->text().startsWith(QStringLiteral("Frame"))) {
                label = l;
            }
        }
        QVERIFY(slider && button && label);
        QTRY_COMPARE(player.currentFrame(), std::int64_t{0});
        QCOMPARE(slider->maximum(), frameCount - 1);
        QCOMPARE(label->text(), QStringLiteral("Frame 1 / 5  0:00.00"));

        // Playing runs through the file and starts again at its end.
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(player.isPlaying());
        std::vector<std::int64_t> seen{0};
        QElapsedTimer clock;
        clock.start();
        while (seen.size() < frameCount + 2 && clock.elapsed() < 10000) {
            QTest::qWait(5);
            if (player.currentFrame() != seen.back()) {
                seen.push_back(player.currentFrame());
            }
        }
        QVERIFY(seen.size() >= frameCount + 2);
        for (std::size_t i = 1; i < seen.size(); ++i) {
            QCOMPARE(seen[i], (seen[i - 1] + 1) % frameCount);
        }
        QCOMPARE(slider->value(), static_cast<int>(player.currentFrame()));

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(!player.isPlaying());
        const auto stopped = player.currentFrame();
        QTest::qWait(300);
        QCOMPARE(player.currentFrame(), stopped);

        slider->setValue(3);
        QTRY_COMPARE(player.currentFrame(), std::int64_t{3});
        QCOMPARE(label->text(), QStringLiteral("Frame 4 / 5  0:00.25"));
        QVERIFY(!player.isPlaying());

        // Space plays and pauses too; hiding the player pauses it.
        QTest::keyClick(&player, Qt::Key_Space);
        QVERIFY(player.isPlaying());
        player.hide();
        QVERIFY(!player.isPlaying());
    }

    void refusesFilesItCannotPlay_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("says");
        QTest::newRow("unlisted type") << "show.BIN" << 9 << "not a listed type";
        QTest::newRow("no such file") << "gone.BIN" << 3 << "gone.BIN";
        QTest::newRow("not whole frames") << "odd.BIN" << 3 << "5 bytes over";
        QTest::newRow("empty") << "empty.BIN" << 3 << "holds no frame";
    }

    void refusesFilesItCannotPlay() {
        QFETCH(QString, name);
        QFETCH(int, type);
        QFETCH(QString, says);
        test::writeFile(folder_ / "odd.BIN", std::string(774144 + 5, 'x'));
        test::writeFile(folder_ / "empty.BIN", "");
        FanViewPlayer player;
        QString error;
        QVERIFY(player.open(folder_ / "show.BIN", turningType, error));
        QVERIFY(!player.open(folder_ / name.toStdString(), static_cast<std::uint8_t>(type), error));
        QVERIFY2(error.contains(says), qPrintable(error));
        QCOMPARE(player.frameCount(), std::int64_t{0});
        QCOMPARE(player.currentFrame(), std::int64_t{-1});
        QVERIFY(!player.findChild<QToolButton*>()->isEnabled());
        player.play();
        QVERIFY(!player.isPlaying());
    }

private:
    test::TempDir folder_;
};

QTEST_MAIN(FanViewPlayerTest)
#include "fan_view_player_test.moc"
