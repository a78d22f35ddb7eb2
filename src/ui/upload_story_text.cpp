#include "ui/upload_story_text.h"

#include <algorithm>

namespace talveros {

QString UploadStoryText::megabytes(std::int64_t bytes, std::int64_t scale) {
    // Both numbers of "X of Y MB" with the decimals the larger one needs.
    const int decimals = scale < 1'000'000 ? 2 : 1;
    return QString::number(static_cast<double>(bytes) / 1e6, 'f', decimals);
}

QString UploadStoryText::timeLeft(std::chrono::seconds left) {
    const auto seconds = std::max<std::int64_t>(left.count(), 0);
    if (seconds < 60) {
        return tr("%1 s").arg(seconds);
    }
    if (seconds < 3600) {
        const auto minutes = seconds / 60;
        return seconds % 60 == 0 ? tr("%1 min").arg(minutes)
                                 : tr("%1 min %2 s").arg(minutes).arg(seconds % 60);
    }
    const auto minutes = (seconds % 3600) / 60;
    return minutes == 0 ? tr("%1 h").arg(seconds / 3600) : tr("%1 h %2 min").arg(seconds / 3600).arg(minutes);
}

QString UploadStoryText::story(const UploadStory::Snapshot& story) {
    const auto number = static_cast<qulonglong>(std::max<std::size_t>(story.fileNumber, 1));
    const auto count = static_cast<qulonglong>(story.fileCount);
    const QString sent = megabytes(story.sentBytes, story.totalBytes);
    const QString total = megabytes(story.totalBytes, story.totalBytes);
    if (story.timeLeft) {
        return tr("file %1 of %2, %3 of %4 MB, about %5 left")
            .arg(number)
            .arg(count)
            .arg(sent, total, timeLeft(*story.timeLeft));
    }
    return tr("file %1 of %2, %3 of %4 MB").arg(number).arg(count).arg(sent, total);
}

} // namespace talveros
