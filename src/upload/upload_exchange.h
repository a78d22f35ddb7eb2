#pragma once
// One file sent to the fan's card over a connection of its own: upload greeting, name frame, the
// fan's 28-byte reply, the raw bytes in 245760-byte chunks, the greeting again. After a .BIN video,
// when the fan takes sound, its .mp3 companion follows the same way.
#include "host/clock.h"
#include "host/upload_state.h"
#include "protocol/stream.h"
#include "protocol/wire_log.h"
#include "upload/upload_ports.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

namespace talveros {

inline constexpr std::size_t uploadChunkSize = 245760;
inline constexpr int uploadProgressEveryChunks = 4; // the list is refreshed every 983040 bytes

// Time limits of one upload connection. A limit of zero waits as long as the system does.
struct UploadLimits {
    std::chrono::milliseconds connectDelay{200}; // the pause before every upload connect
    std::chrono::milliseconds connect{5000};     // no connection within it: 254
    std::chrono::milliseconds reply{10000};      // no reply bytes within it: 251
    std::chrono::milliseconds sendStall{30000};  // the fan acknowledges no byte for it: 251
    // After the closing greeting: a fan that has neither closed the connection nor reset it, nor
    // taken a byte of what the buffers still hold, within this has not shown that it read the file
    // to its end: 251.
    std::chrono::milliseconds endConfirm{10000};
};

// Opens an upload connection; nullptr when it cannot be made, or once `stop` is requested (the
// exchange was aborted). Tests give streams of their own.
using UploadConnector = std::function<std::unique_ptr<Stream>(
    const std::string& host, int port, const UploadLimits& limits, std::stop_token stop)>;

// TcpStream with the connect and send-stall limits applied; a stop ends the connect at once.
UploadConnector tcpUploadConnector();

class UploadExchange {
public:
    // The pause before a connect and the wait for the fan's reply run on `clock`; the connect, send
    // and end limits are the stream's own.
    UploadExchange(UploadState& state, UploadRow& row, UploadUi& ui, UploadLimits limits = {},
                   UploadConnector connector = tcpUploadConnector(), const WireLog* wire = nullptr,
                   Clock& clock = steadyClock());

    // Sends the file at `fullPath` under its bare local name `name` (UTF-8); returns the upload
    // result (0, a code of the fan, or 251..255, see upload_reply.h). 252 covers every reason the
    // host cannot send the file: it cannot be opened, it is not a regular file (a folder, a named
    // pipe, a device), it became shorter while it was sent, or its name cannot be written for the fan.
    std::uint8_t uploadOneFile(const std::string& host, int port, const std::string& fullPath,
                               const std::string& name);

    // Sends a sound companion; the user cannot cancel it. Used by uploadOneFile.
    bool uploadAudioCompanion(const std::string& host, int port, const std::string& fullPath,
                              const std::string& name);

    // From any thread: the running upload ends at once as cancelled (253), wherever it waits (the
    // pause before a connect, the connect, the fan's reply, a send to a fan that stopped reading),
    // sends nothing more and ends its file as a cancel does; every later upload returns 253 without
    // connecting. For closing the program.
    void abort();

    // From any thread: the user's cancel (the upload button pressed while a batch runs, which has set
    // uploadCancelRequested). The file under way ends at once as cancelled (253) wherever it waits,
    // as for abort(), whatever the fan does; nothing more is sent for it and the request is cleared.
    // It ends the wait for the fan to confirm the file's end too (the connection is reset, so the fan
    // keeps nothing it has not yet read); a file the fan has confirmed stays uploaded, and a cancel
    // that comes between two files ends the next one before it connects. Refused (nothing happens) while the
    // sound companion is sent, as the button refuses it. Later uploads run as usual.
    void cancel();

    // The message for the user when the last uploadOneFile gave 252 or 251 and the host knows more
    // than that number says (which file, and what is wrong with it); empty otherwise.
    const std::string& failureMessage() const { return failureMessage_; }
    // When the last uploadOneFile failed over the sound companion of a video that went whole: what
    // ended the companion, the device's own code when it refused it (the file's result is 251 all
    // the same). nullopt otherwise.
    std::optional<std::uint8_t> companionFailure() const { return companionFailure_; }

private:
    class Connection;
    // Cancelled: the user's request seen after a full chunk; Interrupted: abort() or cancel().
    enum class DataEnd { Complete, SendFailed, ReadFailed, CutShort, Changed, Cancelled, Interrupted };
    struct DataOutcome {
        DataEnd end = DataEnd::Complete;
        std::int64_t sent = 0;       // bytes of the file sent
        std::int64_t fileLength = 0; // CutShort, Changed: the length the file was found with
        int error = 0;               // errno of a failed read
    };

    Connection openUploadConnection(const std::string& host, int port);
    std::uint8_t exchangeName(Stream& stream, std::string_view cp936Name, std::string_view name);
    DataOutcome sendData(Stream& stream, int fd, std::string_view name, std::int64_t total,
                         bool honourCancel);
    // 0, or the result that ends the upload after its data (sets failureMessage_ where it applies).
    std::uint8_t dataResult(const DataOutcome& outcome, const std::string& path, std::int64_t total);
    std::uint8_t sendCompanion(const std::string& host, int port, const std::string& fullPath,
                               const std::string& name);
    // Sends the closing greeting and waits for the fan to confirm the end: 0, 251 (with
    // failureMessage_ when the fan said nothing), or 253 when a cancel or an abort ended the wait.
    std::uint8_t closeData(Connection& connection, std::string_view name);
    void endFile();
    // An abort, or a cancel not yet acted on.
    bool stopRequested() const { return aborted_ || cancelNow_; }
    // Acts on a pending cancel: true when there was one (it and the user's request are cleared).
    bool takeCancel();

    UploadState& state_;
    UploadRow& row_;
    UploadUi& ui_;
    UploadLimits limits_;
    UploadConnector connector_;
    const WireLog* wire_;
    Clock& clock_;
    std::string failureMessage_;
    std::optional<std::uint8_t> companionFailure_;
    // The one chunk buffer, shared by a file and its companion: no allocation per chunk. Only a
    // stream that cannot send from the file itself (see Stream::sendFileRange) reads into it.
    std::unique_ptr<std::uint8_t[]> chunk_;

    // abort() and cancel(): their flags, the wait before a connect, the connect of the moment, and
    // the stream of the connection of the moment, which they shut down to wake a send or a read
    // blocked on the fan.
    std::atomic<bool> aborted_{false};
    std::atomic<bool> cancelNow_{false}; // written under abortMutex_
    std::stop_source stopConnect_;       // guarded by abortMutex_; one for each connect
    std::mutex abortMutex_;
    std::condition_variable_any abortWake_;
    Stream* current_ = nullptr; // guarded by abortMutex_
};

} // namespace talveros
