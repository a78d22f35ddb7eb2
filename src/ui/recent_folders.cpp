#include "ui/recent_folders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace talveros::recent_folders {
namespace {

QString key(Kind kind) {
    return kind == Kind::videos ? QStringLiteral("recentFolders/videos")
                                : QStringLiteral("recentFolders/bins");
}

} // namespace

QString folder(Kind kind) {
    const QString folder = QSettings().value(key(kind)).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void rememberFolderOf(Kind kind, const QString& file) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!file.isEmpty() && !folder.isEmpty()) {
        QSettings().setValue(key(kind), folder);
    }
}

void chooseFiles(DialogService& dialogs, QWidget* parent, Kind kind, const FileQuestion& question,
                 std::function<void(std::optional<QStringList>)> done) {
    dialogs.chooseFiles(parent, question, [kind, done = std::move(done)](std::optional<QStringList> files) {
        if (files && !files->isEmpty()) {
            rememberFolderOf(kind, files->front());
        }
        done(std::move(files));
    });
}

} // namespace talveros::recent_folders
