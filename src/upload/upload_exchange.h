#pragma once
// One file sent to the fan's card over a connection of its own: upload greeting, name frame, the
// fan's 28-byte reply, the raw bytes in 245760-byte chunks, the greeting again. After a .BIN video,
// when the fan takes sound, its .mp3 companion follows the same way.
#include "protocol/stream.h"
#include "host/upload_state.h"
#include "protocol/wire_log.h"
#include "upload/upload_ports.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace talveros {

inline constexpr std::size_t uploadChunkSize = 245760;
inline constexpr int uploadProgressEveryChunks = 4; // the list is refreshed every 983040 bytes

// Time limits of one upload connection. A limit of zero waits as long as the system does.
struct UploadLimits {
    std::chrono::milliseconds connectDelay{200}; // the pause before every upload connect
    std::chrono::milliseconds connect{5000};     // no connection within it: 254
    std::chrono::milliseconds reply{10000};      // no reply bytes within it: 251
    std::chrono::milliseconds sendStall{30000};  // a send that makes no progress for it: 251
};

// Opens an upload connection; nullptr when it cannot be made. Tests give streams of their own.
using UploadConnector =
    std::function<std::unique_ptr<Stream>(const std::string& host, int port, const UploadLimits& limits)>;

// TcpStream with the connect and send-stall limits applied.
UploadConnector tcpUploadConnector();

class UploadExchange {
public:
    UploadExchange(UploadState& state, UploadRow& row, UploadUi& ui, UploadLimits limits = {},
                   UploadConnector connector = tcpUploadConnector(), const WireLog* wire = nullptr);

    // Sends the file at `fullPath` under its bare local name `name` (UTF-8); returns the upload
    // result (0, a code of the fan, or 251..255, see upload_reply.h).
    std::uint8_t uploadOneFile(const std::string& host, int port, const std::string& fullPath,
                               const std::string& name);

    // From any thread: the running upload ends at once as cancelled (253), wherever it waits, and
    // every later one returns 253 without connecting. For closing the program.
    void abort();

    // Sends a sound companion; the user cannot cancel it. Used by uploadOneFile.
    bool uploadAudioCompanion(const std::string& host, int port, const std::string& fullPath,
                              const std::string& name);

private:
    enum class DataEnd { Complete, SendFailed, ReadFailed, Cancelled };

    std::unique_ptr<Stream> openUploadConnection(const std::string& host, int port);
    // The stream abort() may shut down; nullptr when the caller is done with it.
    void setCurrentStream(Stream* stream);
    std::uint8_t exchangeName(Stream& stream, std::string_view cp936Name);
    DataEnd sendData(Stream& stream, int fd, std::string_view name, std::int64_t total, bool honourCancel);
    void endFile();

    UploadState& state_;
    UploadRow& row_;
    UploadUi& ui_;
    UploadLimits limits_;
    UploadConnector connector_;
    const WireLog* wire_;
    std::mutex abortMutex_; // guards current_ and the wait before a connect
    std::condition_variable abortWait_;
    std::atomic<bool> aborted_{false};
    Stream* current_ = nullptr;
    // The one chunk buffer, shared by a file and its companion: no allocation per chunk.
    std::unique_ptr<std::uint8_t[]> chunk_;
};

} // namespace talveros
