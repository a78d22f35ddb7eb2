#pragma once
// What files dropped on the main window ask for: .BIN files (with or without their .mp3 sound
// companions, which the upload sends by itself) are uploaded as one batch; pictures (the formats the
// picture codecs read) open the compose dialog with them; other files are decoded (several: one
// queue); anything else (folders, remote addresses, sound alone, a mixture of those kinds) asks for
// nothing.
#include <QList>
#include <QUrl>

#include <string>
#include <vector>

namespace talveros {

struct DroppedFiles {
    enum class Action { none, upload, decode, compose };
    Action action = Action::none;
    // Local paths in the order they were dropped: the .BIN files, the files to decode or the pictures.
    std::vector<std::string> files;
};

DroppedFiles classifyDrop(const QList<QUrl>& urls);

} // namespace talveros
