#include "ui/dropped_files.h"

#include "compose/picture_files.h"
#include "upload/video_file.h"

#include <QFile>
#include <QFileInfo>

namespace talveros {

DroppedFiles classifyDrop(const QList<QUrl>& urls) {
    std::vector<std::string> bins;
    std::vector<std::string> pictures;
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
        } else if (compose::isPictureFileName(path)) {
            pictures.push_back(path);
        } else if (!isSoundFileName(path)) {
            others.push_back(path);
        }
    }
    // One kind of file at a time: a mixture says nothing clear.
    const int kinds = int{!bins.empty()} + int{!pictures.empty()} + int{!others.empty()};
    if (kinds != 1) {
        return {};
    }
    if (!bins.empty()) {
        return {DroppedFiles::Action::upload, std::move(bins)};
    }
    if (!pictures.empty()) {
        return {DroppedFiles::Action::compose, std::move(pictures)};
    }
    return {DroppedFiles::Action::decode, std::move(others)};
}

} // namespace talveros
