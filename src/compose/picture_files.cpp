#include "compose/picture_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <string>

namespace talveros::compose {

bool isPictureFileName(std::string_view path) {
    static constexpr std::array<std::string_view, 13> extensions = {".png", ".jpg",  ".jpeg", ".jpe",  ".bmp",
                                                                    ".dib", ".webp", ".tif",  ".tiff", ".pbm",
                                                                    ".pgm", ".ppm",  ".pnm"};
    std::string found = std::filesystem::path(path).extension().string();
    std::transform(found.begin(), found.end(), found.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(extensions.begin(), extensions.end(), found) != extensions.end();
}

} // namespace talveros::compose
