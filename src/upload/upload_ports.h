#pragma once
// What an upload touches outside itself, as small interfaces the front ends implement: the upload
// row of the video list (host/upload_row.h), and the user's side (the button's caption, messages, the choice
// of files, progress for a front end that shows more than the list).
#include "host/upload_row.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

struct UploadBatchOutcome; // upload_batch.h

// Threads: called from the upload thread, and message() also from the UI thread (the button's
// refusals). message() and chooseFiles() block their caller until answered (through the session's
// PortGate, so close() releases them); the others must not wait for the UI thread. onProgress may come
// for every chunk: an adapter coalesces it.
class UploadUi {
public:
    virtual ~UploadUi() = default;
    virtual void setUploadCaption(std::string_view caption) = 0;
    // Shows a message and returns when the user has dismissed it.
    virtual void message(std::string_view text) = 0;
    // A warning about a file that is sent all the same; must not wait for the user.
    virtual void warning(std::string_view text) { static_cast<void>(text); }
    // The files of one batch (full paths, in order); nullopt when the user chose none.
    virtual std::optional<std::vector<std::string>> chooseFiles() = 0;
    // After the name is accepted (sent 0) and after every chunk: `name` is the bare local name.
    virtual void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) {
        static_cast<void>(name);
        static_cast<void>(sent);
        static_cast<void>(total);
    }
    // The batch's steps, for a front end that tells the whole batch's story: its files (full paths,
    // in order) once they are chosen and about to go, then the index of each as it starts.
    virtual void batchStarted(const std::vector<std::string>& files) { static_cast<void>(files); }
    virtual void fileStarted(std::size_t index) { static_cast<void>(index); }
    // The box that closes a batch whose files had started to go: `text` is its message for how it
    // ended, `outcome` says which files went. Returns when the user has dismissed it.
    virtual void batchEnded(const UploadBatchOutcome& outcome, std::string_view text) {
        static_cast<void>(outcome);
        message(text);
    }
};

} // namespace talveros
