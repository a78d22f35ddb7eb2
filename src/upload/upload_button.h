#pragma once
// The upload button's rule: one button starts a batch, cancels it, or refuses. The window and the
// CLI's Ctrl-C both press it.
#include "host/upload_state.h"

#include <string_view>

namespace talveros {

class UploadButton {
public:
    enum class Action {
        Locked,          // the sound companion is being sent: the cancel is refused
        CancelRequested, // the caller wakes the batch's exchange (UploadExchange::cancel): it stops now
        StartBatch,      // `uploading` is now set; the caller starts the batch's thread
        NotConnected,    // no batch without the control connection
    };
    struct Press {
        Action action;
        std::string_view message; // to show the user; empty when there is none
    };

    explicit UploadButton(UploadState& state) : state_(state) {}

    Press press(bool connected);

private:
    UploadState& state_;
};

} // namespace talveros
