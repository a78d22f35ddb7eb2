#include "sim/upload_session.h"

#include "protocol/text_codec.h"
#include "protocol/upload_name.h"
#include "protocol/upload_reply.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace talveros::sim {
namespace {

constexpr std::uint8_t readyState = 0x01;
constexpr std::uint8_t audioBit = 0x80;
constexpr std::uint8_t busyStatus = 0x40;
constexpr std::size_t maxFileNameBytes = NAME_MAX;

bool isCompanion(std::string_view name) {
    if (name.size() < 4) {
        return false;
    }
    std::string extension(name.substr(name.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".mp3";
}

// The name without its extension (from the last '.'), as the fan lists a file while it arrives. A
// '.' is never the second byte of a CP936 character, so the cut cannot split one.
std::string withoutExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot));
}

} // namespace

std::string safeCardFileName(std::string_view wireName) {
    const bool unsafe = wireName.empty() || wireName == "." || wireName.find('/') != std::string_view::npos ||
                        wireName.find('\\') != std::string_view::npos ||
                        wireName.find("..") != std::string_view::npos ||
                        wireName.find('\0') != std::string_view::npos;
    if (unsafe) {
        return {};
    }
    std::string utf8 = cp936ToUtf8(wireName);
    const auto back = utf8ToCp936(utf8);
    if (!back || *back != wireName || utf8.size() > maxFileNameBytes) {
        return {};
    }
    return utf8;
}

UploadSession::UploadSession(FanDevice& device, std::string who) : device_(device), who_(std::move(who)) {}

SessionOutput UploadSession::onUploadBytes(ByteView bytes) {
    if (stage_ == Stage::Receiving) {
        return receive(bytes);
    }
    if (stage_ == Stage::Ignoring) {
        return {};
    }
    nameBytes_.insert(nameBytes_.end(), bytes.begin(), bytes.end());
    const auto parse = parseUploadFrame(nameBytes_);
    if (parse.status == UploadFrameParse::Status::NeedMore) {
        return {};
    }
    if (parse.status == UploadFrameParse::Status::Invalid) {
        stage_ = Stage::Ignoring;
        device_.log(who_ + " upload: no valid name frame, closed");
        return {{}, true};
    }
    SessionOutput out = onNameFrame(asText(parse.payload));
    const Bytes rest(nameBytes_.begin() + static_cast<std::ptrdiff_t>(parse.consumed), nameBytes_.end());
    nameBytes_.clear();
    if (!out.close && !rest.empty()) {
        out.append(onUploadBytes(rest));
    }
    return out;
}

SessionOutput UploadSession::refuse(Bytes reply, std::string_view why) {
    stage_ = Stage::Ignoring;
    device_.log(who_ + " upload " + loggable(fileName_) + ": refused (" + std::string(why) + ")");
    return {{std::move(reply)}, true};
}

SessionOutput UploadSession::onNameFrame(const std::string& wireName) {
    const Faults& faults = device_.faults();
    fileName_ = cp936ToUtf8(wireName);
    if (faults.noReply) {
        stage_ = Stage::Ignoring;
        device_.log(who_ + " upload " + loggable(fileName_) + ": not answered (no-reply)");
        return {};
    }
    if (faults.badReply) {
        Bytes reply = encodeUploadReply(readyState, 0);
        reply.back() ^= 1; // the end marker no longer matches
        return refuse(std::move(reply), "bad-reply");
    }
    if (faults.busy) {
        return refuse(encodeUploadReply(busyStatus, 0), "busy");
    }
    if (faults.sdError) {
        return refuse(encodeUploadReply(0, upload_result::sdCardError), "sd-error");
    }
    if (faults.otherUploading) {
        return refuse(encodeUploadReply(0, upload_result::otherDeviceUploading), "other-uploading");
    }
    if (faults.rights) {
        return refuse(encodeUploadReply(0, upload_result::refused), "rights");
    }
    if (std::find(faults.refusedNames.begin(), faults.refusedNames.end(), fileName_) !=
        faults.refusedNames.end()) {
        return refuse(encodeUploadReply(0, upload_result::otherDeviceUploading), "refuse-name");
    }
    const std::string fileName = safeCardFileName(wireName);
    if (fileName.empty()) {
        return refuse(encodeUploadReply(0, upload_result::sdCardError), "not a safe file name");
    }
    std::string listed;
    if (!isCompanion(wireName)) {
        listed = withoutExtension(wireName);
        if (faults.shortName) {
            listed = shortUploadName(listed);
        }
    }
    file_ = device_.card().beginUpload(fileName, std::move(listed));
    if (!file_) {
        return refuse(encodeUploadReply(0, upload_result::sdCardError), "cannot write to the card");
    }
    stage_ = Stage::Receiving;
    device_.log(who_ + " upload " + loggable(fileName_) + ": receiving");
    SessionOutput out{{encodeUploadReply(device_.audio() ? readyState | audioBit : readyState, 0)}, false};
    if (faults.dropUploadAfter && *faults.dropUploadAfter == 0) {
        abandon("dropped after 0 bytes (drop-upload-after)");
        out.close = true;
    }
    return out;
}

std::size_t UploadSession::readLimit() const {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    if (stage_ != Stage::Receiving) {
        return limit;
    }
    const Faults& faults = device_.faults();
    for (const auto& end : {faults.dropUploadAfter, faults.stallUploadAfter}) {
        if (end && *end > received_) {
            limit = std::min<std::uint64_t>(limit, *end - received_);
        }
    }
    return limit;
}

SessionOutput UploadSession::receive(ByteView data) {
    const Faults& faults = device_.faults();
    // True when this piece takes the upload to `limit` data bytes or past it.
    const auto reaches = [&](const std::optional<std::uint64_t>& limit) {
        return limit && *limit - received_ <= data.size();
    };
    if (reaches(faults.dropUploadAfter)) {
        received_ = *faults.dropUploadAfter;
        abandon("dropped after " + std::to_string(received_) + " bytes (drop-upload-after)");
        return {{}, true};
    }
    if (reaches(faults.stallUploadAfter)) {
        // A fan that hangs mid-file: it stops reading, so the host's sends stop making progress.
        received_ = *faults.stallUploadAfter;
        abandon("stopped reading after " + std::to_string(received_) + " bytes (stall-upload-after)");
        SessionOutput out;
        out.stopReading = true;
        return out;
    }
    received_ += data.size();
    bool written = true;
    if (data.size() >= tail_.size()) {
        const auto body = data.first(data.size() - tail_.size());
        written = file_->write(ByteView(tail_.data(), tailSize_), body);
        std::memcpy(tail_.data(), data.data() + body.size(), tail_.size());
        tailSize_ = tail_.size();
    } else {
        std::array<std::uint8_t, 2 * uploadGreetingSize> joined{};
        std::memcpy(joined.data(), tail_.data(), tailSize_);
        std::memcpy(joined.data() + tailSize_, data.data(), data.size());
        const std::size_t total = tailSize_ + data.size();
        const std::size_t keep = std::min(total, tail_.size());
        written = file_->write(ByteView(joined.data(), total - keep));
        std::memcpy(tail_.data(), joined.data() + total - keep, keep);
        tailSize_ = keep;
    }
    if (!written) {
        abandon("the card is full or failing");
        return {{}, true};
    }
    return {};
}

void UploadSession::abandon(std::string_view why) {
    file_.reset();
    stage_ = Stage::Ignoring;
    device_.log(who_ + " upload " + loggable(fileName_) + ": interrupted, nothing kept (" + std::string(why) +
                ")");
}

void UploadSession::onClosed(bool orderly) {
    if (stage_ != Stage::Receiving) {
        return;
    }
    const auto greeting = uploadGreeting();
    const bool complete = orderly && tailSize_ == greeting.size() &&
                          std::equal(greeting.begin(), greeting.end(), tail_.begin());
    if (!complete) {
        abandon(orderly ? "closed without the closing greeting" : "connection reset");
        return;
    }
    const std::uint64_t size = file_->bytesWritten();
    const bool kept = file_->commit();
    file_.reset();
    stage_ = Stage::Ignoring;
    if (kept) {
        device_.log(who_ + " upload " + loggable(fileName_) + ": stored, " + std::to_string(size) + " bytes");
    } else {
        device_.log(who_ + " upload " + loggable(fileName_) + ": could not be stored, nothing kept");
    }
}

} // namespace talveros::sim
