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

} // namespace talveros::upload_text
