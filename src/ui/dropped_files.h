#pragma once
// What files dropped on the main window ask for: .BIN files (with or without their .mp3 sound
// companions, which the upload sends by itself) are uploaded as one batch; other files are decoded
// (several: one queue); anything else (folders, remote addresses, sound alone) asks for nothing.
#include <QList>
#include <QUrl>

#include <string>
#include <vector>

namespace talveros {

struct DroppedFiles {
    enum class Action { none, upload, decode };
    Action action = Action::none;
    // Local paths: the .BIN files in the order they were dropped, or the files to decode.
    std::vector<std::string> files;
};

DroppedFiles classifyDrop(const QList<QUrl>& urls);

} // namespace talveros
