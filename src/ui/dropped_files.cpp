#include "ui/dropped_files.h"

#include "upload/video_file.h"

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
        const std::string path = QFile::encodeName(file.absoluteFilePath()).toStdString();
        if (isVideoFileName(path)) {
            bins.push_back(path);
        } else if (!isSoundFileName(path)) {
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
