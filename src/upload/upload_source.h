#pragma once
// A file the user chose to upload, opened for reading without ever blocking: a named pipe, a device
// or a folder is looked at and refused, never read, and a refusal says what the path is.
#include <cstdint>
#include <optional>
#include <string>

namespace talveros {

class UploadSource {
public:
    enum class Problem { None, Missing, Folder, NamedPipe, Device, Socket, NotAFile, CannotOpen };

    // Opens `path` read-only (a read-only file, or one another program holds open, uploads like any
    // other). The open itself cannot block: it is made non-blocking, the kind is checked, and only a
    // regular file is switched back to blocking reads.
    explicit UploadSource(const std::string& path);
    ~UploadSource() { close(); }
    UploadSource(const UploadSource&) = delete;
    UploadSource& operator=(const UploadSource&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    // The length when it was opened: what the upload announces and sends.
    std::int64_t size() const { return size_; }
    Problem problem() const { return problem_; }
    // The message for the user when it could not be opened, naming the path; empty when it was.
    std::string problemMessage() const;
    void close();

private:
    std::string path_;
    int fd_ = -1;
    std::int64_t size_ = 0;
    Problem problem_ = Problem::None;
    int error_ = 0; // errno of a failed open (CannotOpen)
};

// The same folder and base name with the extension ".mp3": a video's sound companion, as the decoder
// writes it beside the video.
std::string companionOf(const std::string& path);

// Whether `path` names a video for the fan: a .BIN file (any case of the extension).
bool isVideoFileName(const std::string& path);

// A 0-byte .BIN holds no video (the fan would list a file it cannot play): the message that refuses
// it before anything is sent. nullopt for any other file, and for one that cannot be looked at
// (the upload then says why).
std::optional<std::string> emptyVideoRefusal(const std::string& path);

// A .BIN whose length is no whole number of frames of the fan's model `deviceType`: the warning to
// give before it goes. nullopt for a whole number, another file, or an unlisted model.
std::optional<std::string> frameSizeWarning(const std::string& path, std::uint8_t deviceType);

} // namespace talveros
