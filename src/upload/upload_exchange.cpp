#include "upload/upload_exchange.h"

#include "protocol/frame_codec.h"
#include "protocol/tcp_stream.h"
#include "protocol/text_codec.h"
#include "protocol/upload_reply.h"
#include "upload/upload_texts.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace talveros {
namespace {

using Clock = std::chrono::steady_clock;

// A file opened read-only: the upload only reads it, so a read-only file, or one another program
// has open, uploads like any other.
class SourceFile {
public:
    explicit SourceFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        struct stat info {};
        if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
            close();
        }
        size_ = fd_ >= 0 ? static_cast<std::int64_t>(info.st_size) : 0;
    }
    ~SourceFile() { close(); }
    SourceFile(const SourceFile&) = delete;
    SourceFile& operator=(const SourceFile&) = delete;

    explicit operator bool() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    std::int64_t size() const { return size_; }
    void close() {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
    std::int64_t size_ = 0;
};

// Fills `buffer` from the file unless the file ends first; -1 on a read error.
long readChunk(int fd, std::uint8_t* buffer, std::size_t size) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    return static_cast<long>(got);
}

// The same folder and base name with the extension ".mp3", as the decoder writes it beside a video.
std::string companionOf(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".mp3").string();
}

} // namespace

UploadConnector tcpUploadConnector() {
    return [](const std::string& host, int port, const UploadLimits& limits) -> std::unique_ptr<Stream> {
        auto stream = TcpStream::connect(host, port, limits.connect);
        if (stream) {
            stream->setSendStallLimit(limits.sendStall);
        }
        return stream;
    };
}

UploadExchange::UploadExchange(UploadState& state, UploadRow& row, UploadUi& ui, UploadLimits limits,
                               UploadConnector connector, const WireLog* wire)
    : state_(state), row_(row), ui_(ui), limits_(limits), connector_(std::move(connector)), wire_(wire),
      chunk_(std::make_unique<std::uint8_t[]>(uploadChunkSize)) {}

void UploadExchange::abort() {
    std::lock_guard lock(abortMutex_);
    aborted_ = true;
    if (current_) {
        current_->shutdown(); // wakes a send or a read blocked on the fan
    }
    abortWait_.notify_all();
}

void UploadExchange::setCurrentStream(Stream* stream) {
    std::lock_guard lock(abortMutex_);
    current_ = stream;
}

std::unique_ptr<Stream> UploadExchange::openUploadConnection(const std::string& host, int port) {
    {
        std::unique_lock lock(abortMutex_);
        abortWait_.wait_for(lock, limits_.connectDelay, [&] { return aborted_.load(); });
        if (aborted_) {
            return nullptr;
        }
    }
    auto stream = connector_(host, port, limits_);
    if (stream) {
        std::lock_guard lock(abortMutex_);
        if (aborted_) {
            return nullptr;
        }
        current_ = stream.get();
    }
    if (stream) {
        if (wire_) {
            wire_->log("upload >", uploadGreeting());
        }
        stream->sendAll(uploadGreeting()); // a failure shows when the reply is awaited
    }
    return stream;
}

std::uint8_t UploadExchange::exchangeName(Stream& stream, std::string_view cp936Name) {
    const auto frame = encodeUploadFrame(asBytes(cp936Name));
    if (!frame) {
        return upload_result::cannotOpenFile; // a name too long for a frame cannot be sent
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

UploadExchange::DataEnd UploadExchange::sendData(Stream& stream, int fd, std::string_view name,
                                                 std::int64_t total, bool honourCancel) {
    std::int64_t sent = 0;
    std::int64_t fullChunks = 0;
    for (;;) {
        const long n = readChunk(fd, chunk_.get(), uploadChunkSize);
        if (n < 0) {
            return DataEnd::ReadFailed;
        }
        if (n == 0) {
            return DataEnd::Complete;
        }
        if (!stream.sendAll(ByteView(chunk_.get(), static_cast<std::size_t>(n)))) {
            return DataEnd::SendFailed;
        }
        sent += n;
        ui_.onProgress(name, sent, total);
        if (static_cast<std::size_t>(n) < uploadChunkSize) {
            return DataEnd::Complete;
        }
        // A cancel is honoured only here, after a full chunk: a file shorter than a chunk, or the
        // rest after its last full chunk, always goes whole.
        if (honourCancel && state_.uploadCancelRequested) {
            return DataEnd::Cancelled;
        }
        if (++fullChunks % uploadProgressEveryChunks == 0) {
            row_.updateUploadProgress(fullChunks * static_cast<std::int64_t>(uploadChunkSize));
        }
    }
}

void UploadExchange::endFile() {
    state_.setUploadFileName({});
    row_.endUploadRow();
}

std::uint8_t UploadExchange::uploadOneFile(const std::string& host, int port, const std::string& fullPath,
                                           const std::string& name) {
    auto stream = openUploadConnection(host, port);
    if (!stream) {
        return aborted_ ? upload_result::cancelled : upload_result::cannotConnect;
    }
    // Declared after the stream, so abort() forgets it before it is closed.
    const std::unique_ptr<UploadExchange, void (*)(UploadExchange*)> forget(
        this, [](UploadExchange* exchange) { exchange->setCurrentStream(nullptr); });
    const auto result = [&](std::uint8_t r) { return aborted_ ? upload_result::cancelled : r; };
    // Local names are UTF-8; the fan lists and stores names in its code page, CP936.
    const auto fanName = utf8ToCp936(name);
    state_.setUploadFileName(fanName.value_or(std::string()));
    state_.uploadIsVideo = fullPath.find(".BIN") != std::string::npos;
    const std::string companionPath = companionOf(fullPath);
    const std::string companionName = companionOf(name);

    SourceFile file(fullPath);
    if (!file || !fanName) {
        endFile();
        return result(upload_result::cannotOpenFile);
    }
    row_.setUploadTotalBytes(file.size());
    // After any refusal nothing more goes out on this connection: it is simply closed.
    const std::uint8_t replyResult = exchangeName(*stream, *fanName);
    if (replyResult != upload_result::ok) {
        endFile();
        return result(replyResult);
    }
    ui_.onProgress(name, 0, file.size());
    switch (sendData(*stream, file.fd(), name, file.size(), true)) {
    case DataEnd::Complete:
        break;
    case DataEnd::SendFailed:
        endFile();
        return result(upload_result::connectionLost);
    case DataEnd::ReadFailed:
        endFile();
        return result(upload_result::cannotOpenFile);
    case DataEnd::Cancelled:
        endFile();
        state_.uploadCancelRequested = false;
        return upload_result::cancelled;
    }
    // The closing greeting is what tells the fan the file is whole; if it cannot be sent the fan
    // drops the file, so that is a lost connection, not a success.
    if (wire_) {
        wire_->log("upload >", uploadGreeting());
    }
    const bool closed = !aborted_ && stream->sendAll(uploadGreeting());
    setCurrentStream(nullptr);
    stream.reset();
    file.close();
    if (!closed) {
        endFile();
        return result(upload_result::connectionLost);
    }

    if (state_.deviceTakesAudio && state_.uploadIsVideo && SourceFile(companionPath)) {
        state_.uploadingAudio = true;
        ui_.setUploadCaption(upload_text::captionLocked);
        const bool sent = uploadAudioCompanion(host, port, companionPath, companionName);
        state_.uploadingAudio = false;
        ui_.setUploadCaption(sent ? upload_text::captionAudioDone : upload_text::captionAudioFailed);
        endFile();
        return result(sent ? upload_result::ok : upload_result::connectionLost);
    }
    endFile();
    return upload_result::ok;
}

bool UploadExchange::uploadAudioCompanion(const std::string& host, int port, const std::string& fullPath,
                                          const std::string& name) {
    auto stream = openUploadConnection(host, port);
    if (!stream) {
        return false;
    }
    const std::unique_ptr<UploadExchange, void (*)(UploadExchange*)> forget(
        this, [](UploadExchange* exchange) { exchange->setCurrentStream(nullptr); });
    const auto fanName = utf8ToCp936(name);
    if (!fanName || exchangeName(*stream, *fanName) != upload_result::ok) {
        return false;
    }
    SourceFile file(fullPath); // found a moment ago; gone now is a failure
    if (!file) {
        return false;
    }
    row_.setUploadTotalBytes(file.size());
    ui_.onProgress(name, 0, file.size());
    if (sendData(*stream, file.fd(), name, file.size(), false) != DataEnd::Complete) {
        return false;
    }
    if (wire_) {
        wire_->log("upload >", uploadGreeting());
    }
    return stream->sendAll(uploadGreeting());
}

} // namespace talveros
