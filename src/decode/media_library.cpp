#include "decode/media_library.h"

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <iostream>
#include <system_error>

#ifndef TALVEROS_MEDIA_FROM_BIN
#error "TALVEROS_MEDIA_FROM_BIN: the media library's folder relative to the programs' folder"
#endif

namespace talveros {
namespace {

template <typename Library> struct Loaded {
    const Library* library = nullptr;
    std::string problem;
};

template <typename Library, typename Entry>
Loaded<Library> load(const char* fileName, const char* entryName) {
    Loaded<Library> loaded;
    const auto entry = reinterpret_cast<Entry>(privateModuleEntry(fileName, entryName, loaded.problem));
    loaded.library = entry ? entry(mediaLibraryVersion) : nullptr;
    if (entry && !loaded.library) {
        loaded.problem = std::string(fileName) + " is not the library of this version of the program";
    }
    return loaded;
}

} // namespace

void* privateModuleEntry(const char* fileName, const char* entryName, std::string& problem) {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        problem = "the program's own path cannot be read: " + error.message();
        return nullptr;
    }
    const std::string path =
        (std::filesystem::path(mediaLibraryPathFor(program.string())).parent_path() / fileName).string();
    // Local, so that FFmpeg's and OpenCV's symbols stay the library's own. Lazy, as a program's own
    // libraries are bound at its start: a function is bound at its first call, which takes about 20 ms
    // off the load.
    void* handle = ::dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* reason = ::dlerror();
        problem = reason ? reason : path + " cannot be loaded";
        return nullptr;
    }
    // The library stays loaded to the end: its code runs in every object it made.
    void* entry = ::dlsym(handle, entryName);
    if (!entry) {
        problem = path + " is not the library of this version of the program";
    }
    return entry;
}

void quietVideoReaderLogs() {
    // The video reader takes its log level from here once, when it first opens a file; -8 is FFmpeg's
    // "quiet".
    ::setenv("TALVEROS_FFMPEG_LOGLEVEL", "-8", 0);
}

std::string mediaLibraryPathFor(const std::string& programPath) {
    const auto folder = std::filesystem::path(programPath).parent_path();
    return (folder / TALVEROS_MEDIA_FROM_BIN / "libtalveros_media.so").lexically_normal().string();
}

const MediaLibrary* mediaLibrary() {
    static const Loaded<MediaLibrary> loaded = [] {
        auto result = load<MediaLibrary, MediaLibraryEntry>("libtalveros_media.so", mediaLibraryEntry);
        if (!result.library) {
            std::cerr << "talveros: the video reader cannot be loaded: " << result.problem << '\n';
        }
        return result;
    }();
    return loaded.library;
}

const PictureCodecs* pictureCodecs() {
    static const Loaded<PictureCodecs> loaded = [] {
        auto result = load<PictureCodecs, PictureCodecsEntry>("libtalveros_pictures.so", pictureCodecsEntry);
        if (!result.library) {
            std::cerr << "talveros: the picture reader cannot be loaded: " << result.problem << '\n';
        }
        return result;
    }();
    return loaded.library;
}

} // namespace talveros
