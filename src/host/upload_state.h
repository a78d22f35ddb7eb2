#pragma once
// What the upload tells the rest of the host while it runs: the report handling reads it to find and
// label the row of the file being uploaded, the upload button reads it to refuse a cancel while the
// sound companion is sent. The upload thread writes it; every field is safe to read from any thread.
#include <atomic>
#include <mutex>
#include <string>

namespace talveros {

class UploadState {
public:
    std::atomic<bool> uploading{false};             // a batch is running
    std::atomic<bool> sendingFiles{false};          // its files are chosen and not all sent yet
    std::atomic<bool> uploadCancelRequested{false}; // set by the user; UploadExchange::cancel acts on it
    std::atomic<bool> uploadingAudio{false};        // the sound companion is being sent
    std::atomic<bool> uploadIsVideo{false};         // a video: a .BIN, in any letter case
    std::atomic<bool> deviceTakesAudio{false};      // bit 7 of the latest non-zero reply status

    // Bare name of the file being uploaded, as the fan will list it (CP936 bytes); empty when none.
    std::string uploadFileName() const {
        std::lock_guard lock(mutex_);
        return uploadFileName_;
    }
    void setUploadFileName(std::string name) {
        std::lock_guard lock(mutex_);
        uploadFileName_ = std::move(name);
    }

private:
    mutable std::mutex mutex_;
    std::string uploadFileName_;
};

} // namespace talveros
