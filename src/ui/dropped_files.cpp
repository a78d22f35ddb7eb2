#include "ui/dropped_files.h"

#include <QFile>
#include <QFileInfo>

namespace talveros {

DroppedFiles classifyDrop(const QList<QUrl>& urls) {
    std::vector<std::string> bins;
    std::vector<std::string> others;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            return {};
        }
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile()) {
            return {};
        }
        const QString suffix = file.suffix();
        const std::string path = QFile::encodeName(file.absoluteFilePath()).toStdString();
        if (suffix.compare(QStringLiteral("bin"), Qt::CaseInsensitive) == 0) {
            bins.push_back(path);
        } else if (suffix.compare(QStringLiteral("mp3"), Qt::CaseInsensitive) != 0) {
            others.push_back(path);
        }
    }
    if (!bins.empty() && others.empty()) {
        return {DroppedFiles::Action::upload, std::move(bins)};
    }
    if (bins.empty() && !others.empty()) {
        return {DroppedFiles::Action::decode, std::move(others)};
    }
    return {};
}

} // namespace talveros
