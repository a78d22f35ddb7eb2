#include "upload/upload_exchange.h"

#include "protocol/frame_codec.h"
#include "protocol/tcp_stream.h"
#include "protocol/text_codec.h"
#include "protocol/upload_reply.h"
#include "upload/upload_source.h"
#include "upload/upload_texts.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

// The length of the open file now; `fallback` when the system cannot tell.
std::int64_t currentLength(int fd, std::int64_t fallback) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : fallback;
}

} // namespace

// The upload connection of the moment. While it is open abort() can reach its stream; it is
// forgotten before the stream is closed, so abort() never touches a closed one.
class UploadExchange::Connection {
public:
    Connection() = default;
    // Keeps `stream` as the exchange's current one; refuses it (closes it at once) after an abort or
    // a cancel.
    Connection(UploadExchange& owner, std::unique_ptr<Stream> stream) : owner_(&owner) {
        std::lock_guard lock(owner.abortMutex_);
        if (stream && !owner.stopRequested()) {
            owner.current_ = stream.get();
            stream_ = std::move(stream);
        }
    }
    Connection(Connection&& other) noexcept : owner_(other.owner_), stream_(std::move(other.stream_)) {}
    Connection& operator=(Connection&&) = delete;
    ~Connection() { close(); }

    explicit operator bool() const { return stream_ != nullptr; }
    Stream& operator*() const { return *stream_; }
    Stream* operator->() const { return stream_.get(); }

    void close() { end(false); }
    // Closes with a reset: the fan keeps nothing it has not read yet.
    void reset() { end(true); }

private:
    void end(bool reset) {
        if (!stream_) {
            return;
        }
        {
            std::lock_guard lock(owner_->abortMutex_);
            owner_->current_ = nullptr;
        }
        if (reset) {
            stream_->reset();
        }
        stream_.reset();
    }

    UploadExchange* owner_ = nullptr;
    std::unique_ptr<Stream> stream_;
};

UploadConnector tcpUploadConnector() {
    return [](const std::string& host, int port, const UploadLimits& limits,
              std::stop_token stop) -> std::unique_ptr<Stream> {
        auto stream = TcpStream::connect(host, port, limits.connect, std::move(stop));
        if (stream) {
            stream->setSendStallLimit(limits.sendStall);
            // A fan that went away unseen ends the upload's wait for its reply too.
            stream->setKeepAlive(std::chrono::seconds(5), std::chrono::seconds(2), 3);
        }
        return stream;
    };
}

UploadExchange::UploadExchange(UploadState& state, UploadRow& row, UploadUi& ui, UploadLimits limits,
                               UploadConnector connector, const WireLog* wire)
    : state_(state), row_(row), ui_(ui), limits_(limits), connector_(std::move(connector)), wire_(wire),
      chunk_(std::make_unique<std::uint8_t[]>(uploadChunkSize)) {}

void UploadExchange::abort() {
    {
        std::lock_guard lock(abortMutex_);
        aborted_ = true;
        if (current_) {
            current_->shutdown();
        }
        stopConnect_.request_stop();
    }
    abortWake_.notify_all();
}

void UploadExchange::cancel() {
    {
        std::lock_guard lock(abortMutex_);
        if (state_.uploadingAudio) {
            return; // set under this lock, so no companion starts while a cancel is let through
        }
        cancelNow_ = true;
        if (current_) {
            current_->shutdown();
        }
        stopConnect_.request_stop();
    }
    abortWake_.notify_all();
}

bool UploadExchange::takeCancel() {
    std::lock_guard lock(abortMutex_);
    if (!cancelNow_) {
        return false;
    }
    cancelNow_ = false;
    state_.uploadCancelRequested = false;
    return true;
}

UploadExchange::Connection UploadExchange::openUploadConnection(const std::string& host, int port) {
    std::stop_token stop;
    {
        std::unique_lock lock(abortMutex_);
        if (abortWake_.wait_for(lock, limits_.connectDelay, [&] { return stopRequested(); })) {
            return {};
        }
        stopConnect_ = std::stop_source(); // a cancel has used up the last one
        stop = stopConnect_.get_token();
    }
    Connection connection(*this, connector_(host, port, limits_, std::move(stop)));
    if (connection) {
        if (wire_) {
            wire_->log("upload >", uploadGreeting());
        }
        connection->sendAll(uploadGreeting()); // a failure shows when the reply is awaited
    }
    return connection;
}

std::uint8_t UploadExchange::exchangeName(Stream& stream, std::string_view cp936Name, std::string_view name) {
    const auto frame = encodeUploadFrame(asBytes(cp936Name));
    if (!frame) {
        failureMessage_ = upload_text::nameTooLongMessage(name, maxUploadPayload);
        return upload_result::cannotOpenFile;
    }
    if (wire_) {
        wire_->log("upload >", *frame);
    }
    if (!stream.sendAll(*frame)) {
        return upload_result::connectionLost;
    }
    // The reply may arrive in pieces: read until its 28 bytes are in, the fan closes, or the limit
    // ends. More than 28 bytes fail the check like fewer do.
    std::array<std::uint8_t, 1460> reply{};
    std::size_t got = 0;
    const bool bounded = limits_.reply.count() > 0;
    const auto deadline = Clock::now() + limits_.reply;
    while (got < uploadReplySize) {
        auto wait = std::chrono::milliseconds(0);
        if (bounded) {
            wait = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (wait.count() <= 0) {
                break;
            }
        }
        const long n = stream.receiveFor(std::span(reply).subspan(got), wait);
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    if (got == 0) {
        return upload_result::connectionLost;
    }
    const ByteView received(reply.data(), got);
    if (wire_) {
        wire_->log("upload <", received);
    }
    const UploadReplyCheck check = checkUploadReply(received);
    if (check.deviceTakesAudio) {
        state_.deviceTakesAudio = *check.deviceTakesAudio;
    }
    return check.result;
}

UploadExchange::DataOutcome UploadExchange::sendData(Stream& stream, int fd, std::string_view name,
                                                     std::int64_t total, bool honourCancel) {
    // Exactly the length the upload began with goes out: bytes that end before it mean the file was
    // cut short meanwhile (the fan must not take it as whole), and bytes added meanwhile stay home.
    // The stream takes the bytes from the file itself where it can (no copy through this buffer).
    using End = FileSendResult::End;
    DataOutcome outcome;
    const std::span<std::uint8_t> buffer(chunk_.get(), uploadChunkSize);
    std::int64_t fullChunks = 0;
    while (outcome.sent < total) {
        if (stopRequested()) {
            outcome.end = DataEnd::Interrupted;
            return outcome;
        }
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::int64_t>(total - outcome.sent, uploadChunkSize));
        // A chunk the file no longer holds whole is not started: nothing of it goes out.
        if (const std::int64_t length = currentLength(fd, total);
            length < outcome.sent + static_cast<std::int64_t>(wanted)) {
            outcome.end = DataEnd::CutShort;
            outcome.fileLength = length;
            return outcome;
        }
        const FileSendResult sent =
            stream.sendFileRange(fd, static_cast<off_t>(outcome.sent), wanted, buffer);
        outcome.sent += static_cast<std::int64_t>(sent.sent);
        switch (sent.end) {
        case End::Sent:
            break;
        case End::FileEnded:
            outcome.end = DataEnd::CutShort;
            outcome.fileLength = currentLength(fd, outcome.sent);
            return outcome;
        case End::ReadFailed:
            outcome.end = DataEnd::ReadFailed;
            outcome.error = sent.error;
            return outcome;
        case End::SendFailed:
            outcome.end = stopRequested() ? DataEnd::Interrupted : DataEnd::SendFailed;
            return outcome;
        }
        ui_.onProgress(name, outcome.sent, total);
        if (wanted < uploadChunkSize) {
            break; // the short last chunk
        }
        // A cancel is honoured only here, after a full chunk: a file shorter than a chunk, or the
        // rest after its last full chunk, always goes whole.
        if (honourCancel && state_.uploadCancelRequested) {
            outcome.end = DataEnd::Cancelled;
            return outcome;
        }
        if (++fullChunks % uploadProgressEveryChunks == 0) {
            row_.updateUploadProgress(fullChunks * static_cast<std::int64_t>(uploadChunkSize));
        }
    }
    // A file that grew (or was cut after its last chunk went) while it was sent is not what the
    // device got: the closing greeting, which makes the device keep it, is not sent.
    if (const std::int64_t length = currentLength(fd, total); length != total) {
        outcome.end = DataEnd::Changed;
        outcome.fileLength = length;
    }
    return outcome;
}

std::uint8_t UploadExchange::dataResult(const DataOutcome& outcome, const std::string& path,
                                        std::int64_t total) {
    switch (outcome.end) {
    case DataEnd::Complete:
        return upload_result::ok;
    case DataEnd::SendFailed:
        return upload_result::connectionLost;
    case DataEnd::ReadFailed:
        failureMessage_ =
            upload_text::cannotReadMessage(path, std::generic_category().message(outcome.error));
        return upload_result::cannotOpenFile;
    case DataEnd::CutShort:
        failureMessage_ = upload_text::cutShortMessage(path, outcome.fileLength, total);
        return upload_result::cannotOpenFile;
    case DataEnd::Changed:
        failureMessage_ = upload_text::changedWhileSentMessage(path, total, outcome.fileLength);
        return upload_result::cannotOpenFile;
    case DataEnd::Cancelled:
        takeCancel();
        state_.uploadCancelRequested = false;
        return upload_result::cancelled;
    case DataEnd::Interrupted:
        break;
    }
    return upload_result::cancelled;
}

std::uint8_t UploadExchange::closeData(Connection& connection, std::string_view name) {
    // The closing greeting is what tells the fan the file is whole; if it cannot be sent the fan
    // drops the file, so that is a lost connection, not a success.
    if (wire_) {
        wire_->log("upload >", uploadGreeting());
    }
    if (!connection->sendAll(uploadGreeting())) {
        connection.close();
        return upload_result::connectionLost;
    }
    // Every send may have gone into the system's buffers while the fan stopped reading or went away.
    // The fan answers nothing to the greeting, but it closes the connection once it has read to its
    // end; a reset, or a close that leaves bytes unacknowledged, means the file did not arrive.
    switch (connection->finishSending(limits_.endConfirm)) {
    case PeerEnd::Confirmed:
        connection.close();
        return upload_result::ok;
    case PeerEnd::Lost:
        connection.close();
        return upload_result::connectionLost;
    case PeerEnd::Unconfirmed:
        connection.reset(); // a fan that reads on later must not take the file for whole
        failureMessage_ = upload_text::endNotConfirmedMessage(name, limits_.endConfirm);
        return upload_result::connectionLost;
    case PeerEnd::Interrupted:
        break;
    }
    connection.reset();
    return upload_result::cancelled;
}

void UploadExchange::endFile() {
    state_.setUploadFileName({});
    row_.endUploadRow();
}

std::uint8_t UploadExchange::uploadOneFile(const std::string& host, int port, const std::string& fullPath,
                                           const std::string& name) {
    failureMessage_.clear();
    companionFailure_.reset();
    {
        // A cancel whose request the batch has since discarded (it came as the last one ended) is
        // forgotten; one still requested ends this file before it connects.
        std::lock_guard lock(abortMutex_);
        if (!state_.uploadCancelRequested) {
            cancelNow_ = false;
        }
    }
    Connection connection = openUploadConnection(host, port);
    if (!connection) {
        return aborted_ || takeCancel() ? upload_result::cancelled : upload_result::cannotConnect;
    }
    // Local names are UTF-8; the fan lists and stores names in its code page, CP936.
    const auto fanName = utf8ToCp936(name);
    state_.setUploadFileName(fanName.value_or(std::string()));
    state_.uploadIsVideo = fullPath.find(".BIN") != std::string::npos;
    // From here every way out ends the file. After an abort the result is the cancel's, whatever
    // the interrupted step made of it; so is a failure a cancel brought about (it shut the
    // connection), while a file that got through whole before the cancel came stays uploaded.
    const auto end = [&](std::uint8_t result) -> std::uint8_t {
        connection.close();
        endFile();
        if (aborted_) {
            return upload_result::cancelled;
        }
        return result != upload_result::ok && takeCancel() ? upload_result::cancelled : result;
    };

    UploadSource file(fullPath);
    if (!file) {
        failureMessage_ = file.problemMessage();
        return end(upload_result::cannotOpenFile);
    }
    if (!fanName) {
        failureMessage_ = upload_text::nameNotWritableMessage(name);
        return end(upload_result::cannotOpenFile);
    }
    row_.setUploadTotalBytes(file.size());
    // After any refusal nothing more goes out on this connection: it is simply closed.
    const std::uint8_t replyResult = exchangeName(*connection, *fanName, name);
    if (replyResult != upload_result::ok) {
        return end(replyResult);
    }
    if (stopRequested()) {
        return end(upload_result::cancelled);
    }
    ui_.onProgress(name, 0, file.size());
    const std::uint8_t dataEnd =
        dataResult(sendData(*connection, file.fd(), name, file.size(), true), fullPath, file.size());
    if (dataEnd != upload_result::ok) {
        return end(dataEnd);
    }
    if (stopRequested()) {
        return end(upload_result::cancelled); // the closing greeting does not go: the fan drops the file
    }
    const std::uint8_t closing = closeData(connection, name);
    file.close();
    if (closing != upload_result::ok || aborted_) {
        return end(closing); // a cancel or an abort that ended the wait makes it 253
    }

    if (!state_.deviceTakesAudio || !state_.uploadIsVideo) {
        return end(upload_result::ok);
    }
    // No companion beside the video is no sound, as the decoder leaves it for a silent clip; one
    // that is there but cannot be read (a folder, a named pipe, a device, no permission) stops the
    // batch rather than going unnoticed.
    const std::string companionPath = companionOf(fullPath);
    if (const UploadSource companion(companionPath); !companion) {
        if (companion.problem() == UploadSource::Problem::Missing) {
            return end(upload_result::ok);
        }
        failureMessage_ = companion.problemMessage();
        return end(upload_result::cannotOpenFile);
    }
    bool cancelledFirst = false;
    {
        // A cancel that came after the video went whole still stops the batch: no sound follows.
        std::lock_guard lock(abortMutex_);
        cancelledFirst = cancelNow_;
        state_.uploadingAudio = !cancelledFirst;
    }
    if (cancelledFirst) {
        return end(upload_result::cancelled);
    }
    ui_.setUploadCaption(upload_text::captionLocked);
    const std::uint8_t sound = sendCompanion(host, port, companionPath, companionOf(name));
    state_.uploadingAudio = false;
    if (sound != upload_result::ok) {
        companionFailure_ = companionFailure_.value_or(sound);
    }
    ui_.setUploadCaption(sound == upload_result::ok ? upload_text::captionAudioDone
                                                    : upload_text::captionAudioFailed);
    return end(sound);
}

bool UploadExchange::uploadAudioCompanion(const std::string& host, int port, const std::string& fullPath,
                                          const std::string& name) {
    return sendCompanion(host, port, fullPath, name) == upload_result::ok;
}

std::uint8_t UploadExchange::sendCompanion(const std::string& host, int port, const std::string& fullPath,
                                           const std::string& name) {
    // Any failure on the way is a lost connection (251) for the file, except what the host itself
    // cannot read (252, with its message) and an abort (253).
    Connection connection = openUploadConnection(host, port);
    if (!connection) {
        return aborted_ ? upload_result::cancelled : upload_result::connectionLost;
    }
    const auto fanName = utf8ToCp936(name);
    if (!fanName) {
        failureMessage_ = upload_text::nameNotWritableMessage(name);
        return upload_result::cannotOpenFile;
    }
    const std::uint8_t replyResult = exchangeName(*connection, *fanName, name);
    if (aborted_) {
        return upload_result::cancelled;
    }
    if (replyResult != upload_result::ok) {
        companionFailure_ = replyResult;
        return replyResult == upload_result::cannotOpenFile ? replyResult : upload_result::connectionLost;
    }
    const UploadSource file(fullPath); // found a moment ago
    if (!file) {
        failureMessage_ = file.problemMessage();
        return upload_result::cannotOpenFile;
    }
    row_.setUploadTotalBytes(file.size());
    ui_.onProgress(name, 0, file.size());
    const std::uint8_t dataEnd =
        dataResult(sendData(*connection, file.fd(), name, file.size(), false), fullPath, file.size());
    if (dataEnd != upload_result::ok || aborted_) {
        return aborted_ ? upload_result::cancelled : dataEnd;
    }
    const std::uint8_t closing = closeData(connection, name);
    return aborted_ ? upload_result::cancelled : closing;
}

} // namespace talveros
