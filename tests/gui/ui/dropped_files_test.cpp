// What a drop of files on the main window asks for: the .BIN files to upload (their .mp3 companions
// go by themselves), videos to decode, pictures to compose, or nothing.
#include "ui/dropped_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using talveros::classifyDrop;
using talveros::DroppedFiles;

Q_DECLARE_METATYPE(DroppedFiles::Action)

class DroppedFilesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(folder_.isValid());
        for (const char* name : {"a.BIN", "b.bin", "a.mp3", "clip.mp4", "other.avi", "notes", "logo.png",
                                 "shoe.JPG", "bag.webp"}) {
            QFile file(folder_.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(folder_.path()).mkdir(QStringLiteral("sub")));
    }

    void classify_data() {
        QTest::addColumn<QStringList>("dropped"); // names in the folder; "http:..." for a remote address
        QTest::addColumn<DroppedFiles::Action>("action");
        QTest::addColumn<QStringList>("files");
        using A = DroppedFiles::Action;
        QTest::newRow("a .BIN") << QStringList{"a.BIN"} << A::upload << QStringList{"a.BIN"};
        QTest::newRow(".bin files in drop order, small letters too")
            << QStringList{"b.bin", "a.BIN"} << A::upload << QStringList{"b.bin", "a.BIN"};
        QTest::newRow("a .BIN with its companion")
            << QStringList{"a.mp3", "a.BIN"} << A::upload << QStringList{"a.BIN"};
        QTest::newRow("a video") << QStringList{"clip.mp4"} << A::decode << QStringList{"clip.mp4"};
        QTest::newRow("a file of any other name")
            << QStringList{"notes"} << A::decode << QStringList{"notes"};
        QTest::newRow("a video and some sound")
            << QStringList{"clip.mp4", "a.mp3"} << A::decode << QStringList{"clip.mp4"};
        QTest::newRow("two videos, queued") << QStringList{"clip.mp4", "other.avi", "a.mp3"} << A::decode
                                            << QStringList{"clip.mp4", "other.avi"};
        QTest::newRow("a picture, to compose")
            << QStringList{"logo.png"} << A::compose << QStringList{"logo.png"};
        QTest::newRow("pictures in drop order, capitals too, with some sound")
            << QStringList{"shoe.JPG", "a.mp3", "bag.webp", "logo.png"} << A::compose
            << QStringList{"shoe.JPG", "bag.webp", "logo.png"};
        QTest::newRow("a .BIN and a video") << QStringList{"a.BIN", "clip.mp4"} << A::none << QStringList{};
        QTest::newRow("a picture and a video")
            << QStringList{"logo.png", "clip.mp4"} << A::none << QStringList{};
        QTest::newRow("a picture and a .BIN") << QStringList{"a.BIN", "logo.png"} << A::none << QStringList{};
        QTest::newRow("sound alone") << QStringList{"a.mp3"} << A::none << QStringList{};
        QTest::newRow("a folder") << QStringList{"sub"} << A::none << QStringList{};
        QTest::newRow("a file that is not there") << QStringList{"gone.BIN"} << A::none << QStringList{};
        QTest::newRow("a remote address")
            << QStringList{"http://127.0.0.1/a.BIN"} << A::none << QStringList{};
        QTest::newRow("nothing") << QStringList{} << A::none << QStringList{};
    }

    void classify() {
        QFETCH(QStringList, dropped);
        QFETCH(DroppedFiles::Action, action);
        QFETCH(QStringList, files);
        QList<QUrl> urls;
        for (const QString& name : dropped) {
            urls.append(name.startsWith(QStringLiteral("http:"))
                            ? QUrl(name)
                            : QUrl::fromLocalFile(folder_.filePath(name)));
        }
        const DroppedFiles result = classifyDrop(urls);
        QCOMPARE(result.action, action);
        QStringList paths;
        for (const auto& path : result.files) {
            paths.append(QFile::decodeName(QByteArray::fromStdString(path)));
        }
        QStringList expected;
        for (const QString& name : files) {
            expected.append(QDir(folder_.path()).absoluteFilePath(name));
        }
        QCOMPARE(paths, expected);
    }

private:
    QTemporaryDir folder_;
};

QTEST_MAIN(DroppedFilesTest)
#include "dropped_files_test.moc"
