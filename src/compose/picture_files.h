#pragma once
// The file names a composed video takes its pictures from: the formats the picture codecs read
// (PNG, JPEG, BMP, WebP, TIFF and the portable any-maps), known by their extension in any case.
#include <string_view>

namespace talveros::compose {

bool isPictureFileName(std::string_view path);

} // namespace talveros::compose
