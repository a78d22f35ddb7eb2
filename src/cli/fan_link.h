#pragma once
// One command's link to the fan: a HostSession with the terminal's ports, and the waits a command
// needs (at most five seconds each). Closing the session ends the connection quietly.
#include "cli/cli_app.h"
#include "cli/cli_host_ui.h"
#include "cli/stop_signals.h"
#include "session/host_session.h"

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace talveros::cli {

// The status line, the fan model in force and the six cells of every row as the session holds them
// (the cells in the fan's CP936): cheap to take and to compare, so a report that changed nothing is
// known before any text is converted.
struct RawDeviceView {
    std::string statusLine;
    int deviceType = noDeviceType;
    std::vector<std::array<std::string, videoListColumns>> rows;

    static RawDeviceView of(const HostSession& session);
    // Whether `session` holds just this, found without copying its list.
    bool sameAs(const HostSession& session) const;
};

// What the window would show: the status line, the device type and the six cells of every row, in
// UTF-8.
struct DeviceView {
    std::string statusLine;
    int deviceType = noDeviceType;
    std::vector<std::array<std::string, videoListColumns>> rows;

    static DeviceView of(const HostSession& session) { return of(RawDeviceView::of(session)); }
    static DeviceView of(const RawDeviceView& raw);
    bool operator==(const DeviceView&) const = default;
};

// {"statusLine": "...", "deviceType": N, "rows": [[c0, ..., c5], ...]} on one line.
std::string toJson(const DeviceView& view);
// The status line, then one line per row: number, state, name, and the Play/Delete or progress cells.
std::string toText(const DeviceView& view);

// The session's upload and decode ports for commands that do not run those jobs: messages go to
// stderr, nothing is chosen. A command that uploads hands the upload calls to its own port.
class CliWorkerUi final : public UploadUi, public DecodeUi {
public:
    explicit CliWorkerUi(CliHostUi& host) : host_(host) {}

    // Set before the batch starts.
    void forwardUploadTo(UploadUi& upload) { upload_ = &upload; }

    void message(std::string_view text) override {
        if (upload_ != nullptr) {
            upload_->message(text);
        } else {
            host_.message(text);
        }
    }
    void warning(std::string_view text) override {
        if (upload_ != nullptr) {
            upload_->warning(text);
        }
    }
    void setUploadCaption(std::string_view caption) override {
        if (upload_ != nullptr) {
            upload_->setUploadCaption(caption);
        }
    }
    std::optional<std::vector<std::string>> chooseFiles() override {
        return upload_ != nullptr ? upload_->chooseFiles() : std::nullopt;
    }
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override {
        if (upload_ != nullptr) {
            upload_->onProgress(name, sent, total);
        }
    }
    std::optional<std::filesystem::path> chooseSourceFile() override { return std::nullopt; }
    void editDecodeOptions(DecodeOptions&) override {}
    cv::Size previewCanvasSize() override { return {}; }
    void showPreview(const cv::Mat&) override {}
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }
    void showProgress(const cv::Mat&, std::int64_t, std::int64_t) override {}
    void audioCompanionMissing(std::string_view reason) override { host_.message(reason); }

private:
    CliHostUi& host_;
    UploadUi* upload_ = nullptr;
};

// A HostSession with the terminal's ports, and the waits a command needs.
class FanLink {
public:
    static constexpr std::chrono::seconds waitLimit{5};

    explicit FanLink(CliContext& context);
    ~FanLink();

    // Follows the link on the connection thread (after the state is updated). Set before connect().
    void onLinkEvent(std::function<void(LinkEvent)> handler) { linkHandler_ = std::move(handler); }
    // The upload batch's calls go to `upload` from then on. Set before the batch starts.
    void forwardUploadTo(UploadUi& upload) { workerUi_.forwardUploadTo(upload); }

    // Whether a wait that fails says so.
    enum class Say { failures, nothing };
    // Starts the connection and waits until it is up; false (the not-connected message shown) when
    // the fan could not be reached in time.
    bool connect(Say say = Say::failures);
    // After connect(): waits for the first list report; false ("Filed to get device config" shown)
    // when none came in time.
    bool awaitListReport(Say say = Say::failures);
    // Waits until what the command sent has gone out (within waitLimit); false, with the
    // not-connected message, when the connection was lost first.
    bool flushed();
    // A stop signal came (StopSignals): connect() and awaitListReport() then end at once with false
    // and no message, flushed() says nothing either, and the command is to end.
    bool stopped() const;

    CliHostUi ui;

private:
    // Runs `wait` (a wait of the session with a time limit) a slice at a time until it is true,
    // waitLimit has passed, or a stop signal came.
    template <typename Wait> bool untilStopped(Wait wait);

    StopSignals* stop_;
    CliWorkerUi workerUi_;
    PortGate gate_;
    std::function<void(LinkEvent)> linkHandler_;
    LinkObserver linkObserver_{[this](LinkEvent event) {
        if (linkHandler_) {
            linkHandler_(event);
        }
    }};

public:
    HostSession session;
    const HostState& state;
};

// The step of every command that drives the fan: the link, connected (and, when asked, with the
// fan's first list report), then the command's own part, then the wait until what it sent has gone.
class DeviceCommand {
public:
    enum class Wait { connection, listReport };

    explicit DeviceCommand(CliContext& context) : link(context) {}

    // Connects and waits as asked; false (the message shown, none after a stop signal) when the fan
    // could not be reached in time.
    bool reach(Wait wait);
    // reach(), then `step` with the link; an ok from it stands once what it sent has gone out.
    // unreachable when the fan could not be reached or what was sent did not go.
    int run(Wait wait, const std::function<int(FanLink&)>& step);
    // The exit status of a send: ok when it was queued (run() waits for it), unreachable when not.
    static int sent(bool queued) { return queued ? exit_code::ok : exit_code::unreachable; }

    FanLink link;
};

} // namespace talveros::cli
