#pragma once
// What a front end hears from its HostSession: the link, the list, the fan model, the decode state
// and the end of each job with its outcome. The session calls these from its own threads (the
// connection thread, the workers, the caller of a button), outside its locks, so calls from two
// threads may come at once (each thread's own come in order); an observer locks what it shares,
// must return quickly and must not add or remove observers from inside a call. A front end that has
// to act on its own thread carries each call there (the window's Qt adapter queues them).
#include "decode/decode_job.h"
#include "decode/device_geometry.h"
#include "host/connection_manager.h"
#include "upload/upload_batch.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace talveros {

// The fan model in force and the frame geometry it implies, always replaced together: a job copies
// one snapshot when it starts, so its type and its geometry cannot come from two different models.
struct DeviceSnapshot {
    std::uint8_t type = noDeviceType;
    DeviceGeometry geometry;

    friend bool operator==(const DeviceSnapshot&, const DeviceSnapshot&) = default;
};

// How a decode job ended, and the file it made (Finished only) for the model it was made for.
struct DecodeJobEnd {
    DecodeOutcome outcome = DecodeOutcome::EndedSilently;
    std::optional<std::filesystem::path> bin;
    std::uint8_t deviceType = noDeviceType;
};

enum class SessionWorker { upload, decode, decodeBatch, compose };

class SessionObserver {
public:
    virtual ~SessionObserver() = default;

    // The control connection came up, was lost, or finished a Wi-Fi exchange (not for list reports).
    virtual void linkChanged(LinkEvent) {}
    // A list report has been handled: the list, the status line and the fan model are updated.
    virtual void listChanged() {}
    // The fan (or the user's choice) put another model in force.
    virtual void deviceChanged(const DeviceSnapshot&) {}
    // The decode state after a press or a job's step.
    virtual void decodeStateChanged(DecodeState) {}
    // A job's last step is over: its closing message has been dismissed.
    virtual void decodeEnded(const DecodeJobEnd&) {}
    virtual void uploadEnded(const UploadBatchOutcome&) {}
    // A worker thread has returned: decodeRunning(), uploadRunning() or composeRunning() are false for
    // it now.
    virtual void workerEnded(SessionWorker) {}
};

// An observer of the link alone, as one function (the terminal's commands follow only that).
class LinkObserver final : public SessionObserver {
public:
    explicit LinkObserver(std::function<void(LinkEvent)> onEvent) : onEvent_(std::move(onEvent)) {}

    void linkChanged(LinkEvent event) override { onEvent_(event); }
    void listChanged() override { onEvent_(LinkEvent::listReport); }

private:
    std::function<void(LinkEvent)> onEvent_;
};

} // namespace talveros
