#pragma once
// The fan's side of one upload connection after its greeting: the name frame, the 28-byte reply,
// then the file's raw bytes until the closing upload greeting and the close.
#include "sim/fan_device.h"
#include "sim/session_output.h"

#include <array>
#include <memory>
#include <string>

namespace talveros::sim {

class UploadSession {
public:
    UploadSession(FanDevice& device, std::string who);
    UploadSession(const UploadSession&) = delete;
    UploadSession& operator=(const UploadSession&) = delete;

    // Whatever the host sent after the greeting, in any pieces. File bytes are written to the card
    // straight from `bytes` (all but the last 20, which may be the closing greeting).
    SessionOutput onUploadBytes(ByteView bytes);
    // The most bytes to read next: up to the point where a drop or stall fault ends the reading,
    // so that what the fan never read stays unread, as on a fan that stops there (its close is then a
    // reset). No limit otherwise.
    std::size_t readLimit() const;

    // The host closed the connection: `orderly` for a normal close, false for a reset or an error.
    // The file is kept only after an orderly close right behind the closing greeting.
    void onClosed(bool orderly);

private:
    enum class Stage { AwaitName, Receiving, Ignoring };

    SessionOutput onNameFrame(const std::string& wireName);
    SessionOutput refuse(Bytes reply, std::string_view why);
    SessionOutput receive(ByteView data);
    void abandon(std::string_view why);

    FanDevice& device_;
    std::string who_;
    Stage stage_ = Stage::AwaitName;
    Bytes nameBytes_;      // the name frame while it arrives
    std::string fileName_; // UTF-8, for the log
    std::unique_ptr<CardUpload> file_;
    std::uint64_t received_ = 0;
    std::array<std::uint8_t, uploadGreetingSize> tail_{};
    std::size_t tailSize_ = 0;
};

// The UTF-8 card file name for an upload name (CP936), or empty when it cannot be one safe file
// name inside the card folder: empty, ".", containing '/', '\\', "..", a NUL byte, not CP936 that
// round-trips, or longer than a file name may be.
std::string safeCardFileName(std::string_view wireName);

} // namespace talveros::sim
