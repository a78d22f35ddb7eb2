#include "upload/upload_texts.h"

#include "protocol/upload_reply.h"

namespace talveros::upload_text {

std::string_view uploadOutcomeMessage(std::uint8_t result) {
    switch (result) {
    case upload_result::ok:
        return allUploadedMessage;
    case upload_result::cannotOpenFile:
        return TALVEROS_TEXT("talveros", "Failed to open the file!");
    case upload_result::cancelled:
        return TALVEROS_TEXT("talveros", "Cancle uploding!");
    case upload_result::cannotConnect:
        return TALVEROS_TEXT("talveros", "Failed to connect to the device network!");
    case upload_result::connectionLost:
        return TALVEROS_TEXT("talveros", "Network disconnected, failed to upload the file!");
    case upload_result::badReply:
        return TALVEROS_TEXT(
            "talveros", "The device gave a reply that could not be understood, failed to upload the file!");
    case upload_result::sdCardError:
        return TALVEROS_TEXT("talveros", "SD card error!");
    case upload_result::otherDeviceUploading:
        return TALVEROS_TEXT("talveros", "Other device is uploading, please try again later!");
    case upload_result::refused:
        return TALVEROS_TEXT("talveros", "All rights reserved!");
    default:
        return TALVEROS_TEXT("talveros", "System busy, please try again later!");
    }
}

std::string notAFileMessage(std::string_view path, std::string_view what) {
    if (what.empty()) {
        return fillText(notRegularFilePattern, {path});
    }
    return fillText(notAFilePattern, {path, what});
}

std::string cannotOpenMessage(std::string_view path, std::string_view reason) {
    return fillText(cannotOpenPattern, {path, reason});
}

std::string cannotReadMessage(std::string_view path, std::string_view reason) {
    return fillText(cannotReadPattern, {path, reason});
}

std::string cutShortMessage(std::string_view path, std::int64_t read, std::int64_t total) {
    return fillText(cutShortPattern, {path, std::to_string(read), std::to_string(total)});
}

std::string changedWhileSentMessage(std::string_view path, std::int64_t total, std::int64_t now) {
    return fillText(changedWhileSentPattern, {path, std::to_string(total), std::to_string(now)});
}

std::string emptyVideoMessage(std::string_view path) {
    return fillText(emptyVideoPattern, {path});
}

std::string notWholeFramesMessage(std::string_view path, std::int64_t size, std::int64_t frameBytes,
                                  std::string_view model) {
    return fillText(notWholeFramesPattern, {path, std::to_string(size), std::to_string(frameBytes), model});
}

std::string nameNotWritableMessage(std::string_view name) {
    return fillText(nameNotWritablePattern, {name});
}

std::string nameTooLongMessage(std::string_view name, std::size_t limit) {
    return fillText(nameTooLongPattern, {name, std::to_string(limit)});
}

std::string endNotConfirmedMessage(std::string_view name, std::chrono::milliseconds limit) {
    const auto count = limit.count();
    const std::string within =
        count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
    return fillText(endNotConfirmedPattern, {name, within});
}

} // namespace talveros::upload_text
