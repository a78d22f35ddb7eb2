#include "upload/video_file.h"

#include <filesystem>

namespace talveros {
namespace {

bool hasExtension(std::string_view path, std::string_view extension) {
    const std::string found = std::filesystem::path(path).extension().string();
    if (found.size() != extension.size()) {
        return false;
    }
    for (std::size_t i = 0; i < found.size(); ++i) {
        const char c = found[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != extension[i]) {
            return false;
        }
    }
    return true;
}

} // namespace

bool isVideoFileName(std::string_view path) {
    return hasExtension(path, ".bin");
}

bool isSoundFileName(std::string_view path) {
    return hasExtension(path, ".mp3");
}

std::string soundCompanionOf(std::string_view path) {
    return std::filesystem::path(path).replace_extension(".mp3").string();
}

} // namespace talveros
