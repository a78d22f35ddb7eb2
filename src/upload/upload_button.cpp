#include "upload/upload_button.h"

#include "upload/upload_texts.h"

namespace talveros {

UploadButton::Press UploadButton::press(bool connected) {
    if (state_.uploadingAudio) {
        return {Action::Locked, upload_text::lockedMessage};
    }
    if (state_.uploading) {
        state_.uploadCancelRequested = true;
        return {Action::CancelRequested, {}};
    }
    if (connected) {
        state_.uploading = true;
        return {Action::StartBatch, {}};
    }
    return {Action::NotConnected, upload_text::notConnectedMessage};
}

} // namespace talveros
