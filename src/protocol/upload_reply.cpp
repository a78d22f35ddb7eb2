#include "protocol/upload_reply.h"

#include "protocol/frame_codec.h"

#include <algorithm>

namespace talveros {

UploadReplyCheck checkUploadReply(ByteView reply) {
    UploadReplyCheck check;
    // The length code must equal both count + 394 and 422, so only 28 bytes can pass.
    if (reply.size() != uploadReplySize) {
        return check;
    }
    const auto marker = asBytes(uploadStartMarker);
    const auto end = asBytes(endMarker);
    if (!std::equal(marker.begin(), marker.end(), reply.begin()) ||
        !std::equal(end.begin(), end.end(), reply.begin() + 16)) {
        return check;
    }
    if (decodeUploadLengthCode(reply[8], reply[9], reply[10]) != 422) {
        return check;
    }
    const std::uint8_t status = reply[11];
    if (status == 0) {
        check.result = reply[12];
        return check;
    }
    check.deviceTakesAudio = (status & 0x80) != 0;
    check.result = (status & 0x7F) >= 64 ? upload_result::busy : upload_result::ok;
    return check;
}

Bytes encodeUploadReply(std::uint8_t status, std::uint8_t response) {
    const std::uint8_t payload[5] = {status, response, 0, 0, 0};
    return *encodeUploadFrame(payload);
}

} // namespace talveros
