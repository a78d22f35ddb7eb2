#pragma once
// The media library's video reader (media_library.h) on FFmpeg's libavformat, libavcodec,
// libavfilter and libswscale. Built into libtalveros_media.so only.
#include "decode/media_library.h"

#include <memory>

namespace talveros {

std::unique_ptr<MediaVideoReader> newFfmpegVideoReader();

} // namespace talveros
