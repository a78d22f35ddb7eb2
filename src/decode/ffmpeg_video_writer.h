#pragma once
// The media library's video writer (media_library.h) on FFmpeg's libraries. Built into
// libtalveros_media.so only.
#include "decode/media_library.h"

#include <memory>
#include <string>

namespace talveros {

// A writer of MJPEG pictures ("MJPG", the only codec it makes) into `path`; null when it cannot be opened.
std::unique_ptr<MediaVideoWriter> newFfmpegVideoWriter(const std::string& path, const char (&fourcc)[5],
                                                       double fps, cv::Size size);

} // namespace talveros
