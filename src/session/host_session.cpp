#include "session/host_session.h"

#include "upload/upload_batch.h"
#include "upload/upload_button.h"

#include <chrono>

namespace talveros {

// The session's side of each port: every call goes to the front end until close(); from then on it
// returns at once with "no answer", so no worker can wait on a window that is going away.
class HostSession::GatedHostUi final : public HostUi {
public:
    GatedHostUi(HostSession& session, HostUi& ui, PortGate& gate) : session_(session), ui_(ui), gate_(gate) {}

    void message(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.message(text);
        }
    }
    void notice(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.notice(text);
        }
    }
    void withdrawNotice(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.withdrawNotice(text);
        }
    }
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override {
        if (gate_.closed()) {
            return std::nullopt;
        }
        auto settings = ui_.editWifi(currentPassword);
        return gate_.closed() ? std::nullopt : settings;
    }
    void setCaption(ControlId id, std::string_view text) override {
        if (!gate_.closed()) {
            ui_.setCaption(id, text);
        }
    }
    void setStatusLine(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.setStatusLine(text);
        }
    }
    void deviceTypeChanged(std::uint8_t deviceType) override {
        session_.onDeviceTypeReported(deviceType);
        if (!gate_.closed()) {
            ui_.deviceTypeChanged(deviceType);
        }
    }

private:
    HostSession& session_;
    HostUi& ui_;
    PortGate& gate_;
};

class HostSession::GatedUploadUi final : public UploadUi {
public:
    GatedUploadUi(UploadUi& ui, PortGate& gate) : ui_(ui), gate_(gate) {}

    // The files of the next batch, instead of asking (a drop on the window).
    void presetFiles(std::optional<std::vector<std::string>> files) { preset_ = std::move(files); }

    void setUploadCaption(std::string_view caption) override {
        if (!gate_.closed()) {
            ui_.setUploadCaption(caption);
        }
    }
    void message(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.message(text);
        }
    }
    std::optional<std::vector<std::string>> chooseFiles() override {
        if (gate_.closed()) {
            return std::nullopt;
        }
        if (preset_) {
            return std::exchange(preset_, std::nullopt);
        }
        auto files = ui_.chooseFiles();
        return gate_.closed() ? std::nullopt : files;
    }
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override {
        if (!gate_.closed()) {
            ui_.onProgress(name, sent, total);
        }
    }

private:
    UploadUi& ui_;
    PortGate& gate_;
    std::optional<std::vector<std::string>> preset_; // upload thread only, once the batch runs
};

class HostSession::GatedDecodeUi final : public DecodeUi {
public:
    GatedDecodeUi(DecodeUi& ui, PortGate& gate) : ui_(ui), gate_(gate) {}

    void presetSource(std::optional<std::filesystem::path> source) { preset_ = std::move(source); }

    std::optional<std::filesystem::path> chooseSourceFile() override {
        if (gate_.closed()) {
            return std::nullopt;
        }
        if (preset_) {
            return std::exchange(preset_, std::nullopt);
        }
        auto file = ui_.chooseSourceFile();
        return gate_.closed() ? std::nullopt : file;
    }
    void editDecodeOptions(DecodeOptions& options) override {
        if (gate_.closed()) {
            return; // no mode chosen: the job ends as cancelled
        }
        DecodeOptions edited = options;
        ui_.editDecodeOptions(edited);
        if (!gate_.closed()) {
            options = edited;
        }
    }
    void setDecodeButtonCaption(std::string_view caption) override {
        if (!gate_.closed()) {
            ui_.setDecodeButtonCaption(caption);
        }
    }
    void message(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.message(text);
        }
    }
    cv::Size previewCanvasSize() override { return ui_.previewCanvasSize(); }
    void showPreview(const cv::Mat& canvas) override {
        if (!gate_.closed()) {
            ui_.showPreview(canvas);
        }
    }
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override {
        if (gate_.closed()) {
            return {};
        }
        return ui_.takePreviewMouseEvents();
    }
    void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone,
                      std::int64_t expectedTotal) override {
        if (!gate_.closed()) {
            ui_.showProgress(keptFrame, framesDone, expectedTotal);
        }
    }
    void audioCompanionMissing(std::string_view reason) override {
        if (!gate_.closed()) {
            ui_.audioCompanionMissing(reason);
        }
    }
    // Passed on as they are: a front end may tell them its own way (the base class would turn the
    // first into a message box of its own).
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override {
        if (!gate_.closed()) {
            ui_.earlierAudioCompanionKept(earlier, keptAs);
        }
    }
    void binReady(const std::filesystem::path& bin, std::uint8_t deviceType) override {
        if (!gate_.closed()) {
            ui_.binReady(bin, deviceType);
        }
    }

private:
    DecodeUi& ui_;
    PortGate& gate_;
    std::optional<std::filesystem::path> preset_; // decode thread only, once the job runs
};

HostSession::HostSession(HostSettings settings, SessionPorts ports, SessionOptions options)
    : ports_(ports), options_(std::move(options)), state_(std::move(settings)),
      hostUi_(std::make_unique<GatedHostUi>(*this, ports.host, ports.gate)),
      uploadUi_(std::make_unique<GatedUploadUi>(ports.upload, ports.gate)),
      decodeUi_(std::make_unique<GatedDecodeUi>(ports.decode, ports.gate)),
      connection_(state_, *hostUi_, options_.wire, options_.connector), uploadRow_(state_.videoList),
      exchange_(std::make_unique<UploadExchange>(state_.upload, uploadRow_, *uploadUi_, options_.uploadLimits,
                                                 options_.uploadConnector,
                                                 options_.wire.enabled() ? &options_.wire : nullptr)) {}

HostSession::~HostSession() {
    close();
}

bool HostSession::setDeviceType(std::uint8_t type) {
    std::lock_guard lock(geometryMutex_);
    if (!applyDeviceType(type, geometry_)) {
        return false;
    }
    state_.deviceType = type;
    return true;
}

void HostSession::onDeviceTypeReported(std::uint8_t type) {
    // A running job keeps the copy it took when it started; the next job and the preview's canvas
    // follow the fan.
    std::lock_guard lock(geometryMutex_);
    applyDeviceType(type, geometry_);
}

DeviceGeometry HostSession::geometry() const {
    std::lock_guard lock(geometryMutex_);
    return geometry_;
}

void HostSession::start() {
    if (!closed_) {
        connection_.start();
    }
}

void HostSession::close() {
    if (closed_.exchange(true)) {
        return;
    }
    // Release first, then stop, then join: a worker in a message box returns at once, a worker in
    // the network is woken by its stream's shutdown, and only then do we wait for any of them.
    ports_.gate.close();
    exchange_->abort(); // also for a batch whose thread is only starting
    std::vector<Worker> workers;
    {
        std::lock_guard lock(workerMutex_);
        workers = std::move(workers_);
    }
    for (auto& worker : workers) {
        worker.thread.request_stop();
    }
    connection_.stop();
    for (auto& worker : workers) {
        if (worker.thread.joinable()) {
            worker.thread.join();
        }
    }
}

void HostSession::onConnectButton() {
    connection_.onConnectButton();
}

void HostSession::onDisconnectButton() {
    connection_.onDisconnectButton();
}

bool HostSession::sendControlFrame(ByteView payload) {
    return connection_.sendControlFrame(payload);
}

bool HostSession::sendCommand(const RemoteCommand& command) {
    const std::uint8_t letter = static_cast<std::uint8_t>(command.letter);
    return sendControlFrame(ByteView(&letter, 1));
}

PlayTimeResult HostSession::applyPlayTime(std::string_view text) {
    return talveros::applyPlayTime(text, connection_, *hostUi_);
}

void HostSession::onListClick(int row, int column) {
    if (const auto payload = state_.videoList.onClick(row, column, state_.connected)) {
        sendControlFrame(*payload);
    }
}

void HostSession::reapWorkersLocked() {
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.done->load()) {
            return false;
        }
        worker.thread.join(); // it has returned already
        return true;
    });
}

bool HostSession::startWorker(WorkerKind kind, std::function<void(std::stop_token)> body) {
    std::lock_guard lock(workerMutex_);
    if (closed_) {
        return false;
    }
    reapWorkersLocked();
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back(Worker{kind, done, std::jthread([body = std::move(body), done](std::stop_token stop) {
                                  body(stop);
                                  *done = true;
                              })});
    return true;
}

bool HostSession::workerRunning(WorkerKind kind) const {
    std::lock_guard lock(workerMutex_);
    for (const auto& worker : workers_) {
        if (worker.kind == kind && !worker.done->load()) {
            return true;
        }
    }
    return false;
}

void HostSession::pressUploadButton() {
    if (closed_) {
        return;
    }
    const auto press = UploadButton(state_.upload).press(state_.connected);
    if (press.action == UploadButton::Action::StartBatch) {
        startUploadBatch(std::nullopt);
    } else if (!press.message.empty()) {
        uploadUi_->message(press.message);
    }
}

bool HostSession::uploadFiles(std::vector<std::string> files) {
    if (closed_ || files.empty() || state_.upload.uploading) {
        return false;
    }
    const auto press = UploadButton(state_.upload).press(state_.connected);
    if (press.action != UploadButton::Action::StartBatch) {
        if (!press.message.empty()) {
            uploadUi_->message(press.message);
        }
        return false;
    }
    startUploadBatch(std::move(files));
    return true;
}

bool HostSession::uploadRunning() const {
    return workerRunning(WorkerKind::upload);
}

void HostSession::startUploadBatch(std::optional<std::vector<std::string>> files) {
    // The press set `uploading`; the batch clears it before its closing message.
    uploadUi_->presetFiles(std::move(files));
    const bool started = startWorker(WorkerKind::upload, [this](std::stop_token stop) {
        // A stop wakes every wait of the exchange: the pause before a connect, the reply, a send.
        const std::stop_callback abortOnStop(stop, [this] { exchange_->abort(); });
        runUploadBatch(
            *exchange_, state_.upload, *uploadUi_, state_.settings.deviceHost, state_.settings.uploadPort,
            [this] { return state_.connected.load(); }, [this] { return state_.deviceType.load(); });
    });
    if (!started) {
        state_.upload.uploading = false;
    }
}

bool HostSession::pressDecodeButton() {
    return startDecode(std::nullopt);
}

bool HostSession::decodeFile(std::filesystem::path source) {
    if (decodeState_ != decode_state::idle) {
        return false; // a drop while a job runs is not a press of the button
    }
    return startDecode(std::move(source));
}

bool HostSession::decodeRunning() const {
    return workerRunning(WorkerKind::decode);
}

bool HostSession::startDecode(std::optional<std::filesystem::path> source) {
    if (closed_) {
        return false;
    }
    // A job that has gone back to idle may still be on its way out (its message box open): a new one
    // waits until it has ended.
    if (decodeState_ == decode_state::idle && decodeRunning()) {
        return false;
    }
    const auto press = talveros::pressDecodeButton(decodeState_);
    if (!press) {
        return false;
    }
    decodeUi_->setDecodeButtonCaption(press->caption);
    if (!press->startsJob) {
        return true;
    }
    DecodeJobSettings settings;
    settings.deviceType = state_.deviceType;
    settings.geometry = geometry();
    settings.outputFolder = options_.decodeOutputFolder;
    settings.audio = options_.decodeAudio;
    settings.processRunner = options_.processRunner;
    // The window holds its own pictures and libraries beside the job: two 4K frames in flight, not
    // four, keep a 4K decode within what the command line's takes plus the window's own.
    settings.picturesBudget = windowPicturesBudget;
    decodeUi_->presetSource(std::move(source));
    const bool started = startWorker(WorkerKind::decode, [this, settings](std::stop_token stop) {
        // The job looks at its state at every frame, in the preview and while ffmpeg runs.
        const std::stop_callback idleOnStop(stop, [this] { decodeState_ = decode_state::idle; });
        runDecodeJob(decodeState_, settings, *decodeUi_);
    });
    if (!started) {
        decodeState_ = decode_state::idle;
    }
    return started;
}

std::unique_ptr<DecodeBatch> HostSession::decodeBatch(DecodeBatchRequest request) {
    if (!request.outputFolder) {
        request.outputFolder = options_.decodeOutputFolder;
    }
    return std::make_unique<DecodeBatch>(std::move(request), [this] {
        DecodeJobSettings settings;
        settings.deviceType = state_.deviceType;
        settings.geometry = geometry();
        settings.processRunner = options_.processRunner;
        return settings;
    });
}

} // namespace talveros
