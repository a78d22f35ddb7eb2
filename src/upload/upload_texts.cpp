#include "upload/upload_texts.h"

#include "protocol/upload_reply.h"

namespace talveros::upload_text {

std::string_view uploadOutcomeMessage(std::uint8_t result) {
    switch (result) {
    case upload_result::ok:
        return allUploadedMessage;
    case upload_result::cannotOpenFile:
        return "Failed to open the file!";
    case upload_result::cancelled:
        return "Cancle uploding!";
    case upload_result::cannotConnect:
        return "Failed to connect to the device network!";
    case upload_result::connectionLost:
        return "Network disconnected, failed to upload the file!";
    case upload_result::badReply:
        return "The device gave a reply that could not be understood, failed to upload the file!";
    case upload_result::sdCardError:
        return "SD card error!";
    case upload_result::otherDeviceUploading:
        return "Other device is uploading, please try again later!";
    case upload_result::refused:
        return "All rights reserved!";
    default:
        return "System busy, please try again later!";
    }
}

std::string notAFileMessage(std::string_view path, std::string_view what) {
    const std::string kind = what.empty() ? "not a regular file" : std::string(what) + ", not a file";
    return std::string(path) + " is " + kind + "; only files can be uploaded.";
}

std::string cannotOpenMessage(std::string_view path, std::string_view reason) {
    return "Failed to open the file!\n" + std::string(path) + ": " + std::string(reason);
}

std::string cannotReadMessage(std::string_view path, std::string_view reason) {
    return "Failed to read the file!\n" + std::string(path) + ": " + std::string(reason);
}

std::string cutShortMessage(std::string_view path, std::int64_t read, std::int64_t total) {
    return "Failed to read the file!\n" + std::string(path) +
           " became shorter while it was sent: it ended after " + std::to_string(read) + " of " +
           std::to_string(total) + " bytes. The device keeps nothing of it.";
}

std::string changedWhileSentMessage(std::string_view path, std::int64_t total, std::int64_t now) {
    return "Failed to upload the file!\n" + std::string(path) + " changed while it was sent: it had " +
           std::to_string(total) + " bytes when its upload began and has " + std::to_string(now) +
           " now. The device keeps nothing of it; upload it again once it is complete.";
}

std::string emptyVideoMessage(std::string_view path) {
    return "Cannot upload " + std::string(path) +
           ": the file is empty (0 bytes), so it holds no video. Nothing was sent.";
}

std::string notWholeFramesMessage(std::string_view path, std::int64_t size, std::int64_t frameBytes,
                                  std::string_view model) {
    return std::string(path) + " is " + std::to_string(size) + " bytes, which is no whole number of the " +
           std::to_string(frameBytes) + "-byte frames of the fan's model (" + std::string(model) +
           "): it may have been made for another model, or be cut short. It is uploaded all the same.";
}

std::string nameNotWritableMessage(std::string_view name) {
    return "Cannot upload \"" + std::string(name) +
           "\": the device writes file names in the GBK code page (CP936), which has no character for some "
           "in this name (emoji, for one). Rename the file and upload it again.";
}

std::string nameTooLongMessage(std::string_view name, std::size_t limit) {
    return "Cannot upload \"" + std::string(name) + "\": its name is longer than the device takes (at most " +
           std::to_string(limit) + " bytes in the GBK code page). Rename the file and upload it again.";
}

std::string endNotConfirmedMessage(std::string_view name, std::chrono::milliseconds limit) {
    const auto count = limit.count();
    const std::string within =
        count % 1000 == 0 ? std::to_string(count / 1000) + " s" : std::to_string(count) + " ms";
    return std::string(uploadOutcomeMessage(upload_result::connectionLost)) +
           "\nThe device did not confirm the end of \"" + std::string(name) + "\" within " + within +
           ": it may have stopped reading, and may not have stored the file.";
}

} // namespace talveros::upload_text
