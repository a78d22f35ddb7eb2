#pragma once
// The upload's story as the window's status row tells it: "file 2 of 3, 12.5 of 37.7 MB, about
// 20 s left" (no time before the first second, or while nothing moves).
#include "upload/upload_story.h"

#include <QCoreApplication>
#include <QString>

#include <chrono>

namespace talveros {

class UploadStoryText {
    Q_DECLARE_TR_FUNCTIONS(UploadStoryText)
public:
    static QString story(const UploadStory::Snapshot& story);
    // "7 s", "45 s", "2 min 30 s", "24 min", "1 h 25 min" for a time roundedTimeLeft gave.
    static QString timeLeft(std::chrono::seconds left);
    // Bytes as megabytes (10^6), one decimal, two below a megabyte.
    static QString megabytes(std::int64_t bytes, std::int64_t scale);
};

} // namespace talveros
