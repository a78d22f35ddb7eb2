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

std::string nameNotWritableMessage(std::string_view name) {
    return "Cannot upload \"" + std::string(name) +
           "\": the device writes file names in the GBK code page (CP936), which has no character for some "
           "in this name (emoji, for one). Rename the file and upload it again.";
}

std::string nameTooLongMessage(std::string_view name, std::size_t limit) {
    return "Cannot upload \"" + std::string(name) + "\": its name is longer than the device takes (at most " +
           std::to_string(limit) + " bytes in the GBK code page). Rename the file and upload it again.";
}

} // namespace talveros::upload_text
