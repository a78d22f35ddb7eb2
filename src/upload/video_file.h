#pragma once
// What a video for the fan is, for every part that sorts files (the upload, its list row, sync and a
// drop on the window): a file whose name ends in .BIN in any letter case (clip.bin, CLIP.BIN and
// clip.Bin alike). Its sound is the file of the same folder and base name with the extension .mp3,
// as the decoder writes it beside the video; a video without one goes alone.
#include <string>
#include <string_view>

namespace talveros {

bool isVideoFileName(std::string_view path);
// Whether `path` names a sound file of the kind that goes with a video (.mp3, any letter case).
bool isSoundFileName(std::string_view path);
// The sound companion's path for the video `path` (or its name, for a name).
std::string soundCompanionOf(std::string_view path);

} // namespace talveros
