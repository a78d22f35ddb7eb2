#pragma once
// The one object that holds what the front end shows and the workers share: the connection flags,
// the upload flags, the status line, the last list report and the video
// list. The main window owns one and shows it; the CLI owns one too.
#include "host/host_settings.h"
#include "host/upload_state.h"
#include "host/video_list.h"
#include "protocol/bytes.h"
#include "protocol/device_types.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace talveros {

class HostState {
public:
    explicit HostState(HostSettings hostSettings = {}) : settings(std::move(hostSettings)) {}
    HostState(const HostState&) = delete;
    HostState& operator=(const HostState&) = delete;

    const HostSettings settings;

    std::atomic<bool> connected{false};    // the control connection is up
    std::atomic<bool> connectWanted{true}; // the user wants a connection (so the host connects at start)

    UploadState upload;
    VideoList videoList;

    std::string statusLine() const {
        std::lock_guard lock(mutex_);
        return statusLine_;
    }
    void setStatusLine(std::string text) {
        std::lock_guard lock(mutex_);
        statusLine_ = std::move(text);
    }

    // The data of the last list report handled in full; empty when none since the connection was
    // made or lost, so the first report of a connection always rebuilds the list. Used only by the
    // connection thread.
    Bytes lastReport;

private:
    mutable std::mutex mutex_;
    std::string statusLine_;
};

} // namespace talveros
