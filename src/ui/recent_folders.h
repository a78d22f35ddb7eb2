#pragma once
// The folders the file dialogs last chose from, kept between runs in the program's settings: one for
// videos to decode, one for .BIN files (to upload or to preview; a finished decode puts its new
// file's folder there, so the upload dialog opens where that file is). UI thread only.
#include "ui/dialog_service.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace talveros::recent_folders {

enum class Kind { videos, binFiles };

// The folder last remembered for `kind`; empty when there is none or it no longer exists.
QString folder(Kind kind);
// Remembers the folder that holds `file` (a full path).
void rememberFolderOf(Kind kind, const QString& file);

// Asks `dialogs` for files with `question` (which opens in folder(kind)); once some were chosen,
// remembers their folder for `kind`. `done` then gets the answer as it came.
void chooseFiles(DialogService& dialogs, QWidget* parent, Kind kind, const FileQuestion& question,
                 std::function<void(std::optional<QStringList>)> done);

} // namespace talveros::recent_folders
