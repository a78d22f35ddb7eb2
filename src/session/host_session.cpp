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
    void warning(std::string_view text) override {
        if (!gate_.closed()) {
            ui_.warning(text);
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
    void batchStarted(const std::vector<std::string>& files) override {
        if (!gate_.closed()) {
            ui_.batchStarted(files);
        }
    }
    void fileStarted(std::size_t index) override {
        if (!gate_.closed()) {
            ui_.fileStarted(index);
        }
    }
    void batchEnded(const UploadBatchOutcome& outcome, std::string_view text) override {
        if (!gate_.closed()) {
            ui_.batchEnded(outcome, text);
        }
    }

private:
    UploadUi& ui_;
    PortGate& gate_;
    std::optional<std::vector<std::string>> preset_; // upload thread only, once the batch runs
};

class HostSession::GatedDecodeUi final : public DecodeUi {
public:
    GatedDecodeUi(HostSession& session, DecodeUi& ui, PortGate& gate)
        : session_(session), ui_(ui), gate_(gate) {}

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
    // The job and the button set the caption right after each change of the decode state.
    void setDecodeButtonCaption(std::string_view caption) override {
        if (!gate_.closed()) {
            ui_.setDecodeButtonCaption(caption);
        }
        session_.onDecodeCaption();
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
    void previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) override {
        if (!gate_.closed()) {
            ui_.previewEncoding(geometry, deviceType, mode);
        }
    }
    void showFanView(const cv::Mat& frame, const Region& region) override {
        if (!gate_.closed()) {
            ui_.showFanView(frame, region);
        }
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
    void videoHasNoSound() override {
        if (!gate_.closed()) {
            ui_.videoHasNoSound();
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
        bin_ = bin;
        if (!gate_.closed()) {
            ui_.binReady(bin, deviceType);
        }
    }
    // The file the job made, once (decode thread).
    std::optional<std::filesystem::path> takeBin() { return std::exchange(bin_, std::nullopt); }

private:
    HostSession& session_;
    DecodeUi& ui_;
    std::optional<std::filesystem::path> bin_;
    PortGate& gate_;
    std::optional<std::filesystem::path> preset_; // decode thread only, once the job runs
};

HostSession::HostSession(HostSettings settings, SessionPorts ports, SessionOptions options)
    : ports_(ports), options_(std::move(options)), state_(std::move(settings)),
      hostUi_(std::make_unique<GatedHostUi>(*this, ports.host, ports.gate)),
      uploadUi_(std::make_unique<GatedUploadUi>(ports.upload, ports.gate)),
      decodeUi_(std::make_unique<GatedDecodeUi>(*this, ports.decode, ports.gate)),
      connection_(state_, *hostUi_, options_.wire, options_.connector), uploadRow_(state_.videoList),
      exchange_(std::make_unique<UploadExchange>(state_.upload, uploadRow_, *uploadUi_, options_.uploadLimits,
                                                 options_.uploadConnector,
                                                 options_.wire.enabled() ? &options_.wire : nullptr)) {
    connection_.setObserver([this](LinkEvent event) {
        if (event == LinkEvent::listReport) {
            notify([](SessionObserver& observer) { observer.listChanged(); });
        } else {
            notify([event](SessionObserver& observer) { observer.linkChanged(event); });
        }
    });
}

HostSession::~HostSession() {
    close();
}

void HostSession::addObserver(SessionObserver& observer) {
    std::lock_guard lock(observerMutex_);
    observers_.push_back(&observer);
}

void HostSession::removeObserver(SessionObserver& observer) {
    std::lock_guard lock(observerMutex_);
    std::erase(observers_, &observer);
}

void HostSession::notify(const std::function<void(SessionObserver&)>& call) {
    std::lock_guard lock(observerMutex_);
    for (SessionObserver* observer : observers_) {
        call(*observer);
    }
}

bool HostSession::setDeviceType(std::uint8_t type) {
    const auto geometry = geometryForType(type);
    if (!geometry) {
        return false;
    }
    const DeviceSnapshot snapshot{type, *geometry};
    {
        std::lock_guard lock(deviceMutex_);
        device_ = snapshot;
        state_.deviceType = type;
    }
    notify([&](SessionObserver& observer) { observer.deviceChanged(snapshot); });
    return true;
}

void HostSession::onDeviceTypeReported(std::uint8_t type) {
    // A running job keeps the snapshot it took when it started; the next job and the preview's
    // canvas follow the fan. An unlisted type leaves the model in force as it was.
    const auto geometry = geometryForType(type);
    if (!geometry) {
        return;
    }
    const DeviceSnapshot snapshot{type, *geometry};
    {
        std::lock_guard lock(deviceMutex_);
        device_ = snapshot;
    }
    notify([&](SessionObserver& observer) { observer.deviceChanged(snapshot); });
}

DeviceSnapshot HostSession::device() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

void HostSession::onDecodeCaption() {
    const int state = decodeState_.load();
    notify([state](SessionObserver& observer) { observer.decodeStateChanged(state); });
}

bool HostSession::waitForConnection(std::chrono::milliseconds limit) {
    return connection_.waitForConnection(limit);
}

bool HostSession::waitForListReport(std::chrono::milliseconds limit) {
    return connection_.waitForListReport(limit);
}

bool HostSession::waitUntilSent(std::chrono::milliseconds limit) {
    return connection_.waitUntilSent(limit);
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
        for (auto& thread : reaped_) {
            workers.push_back(Worker{WorkerKind::upload, nullptr, std::move(thread)});
        }
        reaped_.clear();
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

bool HostSession::requestWifiSettings() {
    const std::uint8_t request = wifiPasswordLetter;
    return sendControlFrame(ByteView(&request, 1));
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
    // A done worker may still be on its way out of its last observer call: it is joined outside the
    // lock (the jthread's destructor), so nothing waits on it while holding the list.
    std::erase_if(workers_, [this](Worker& worker) {
        if (!worker.done->load()) {
            return false;
        }
        reaped_.push_back(std::move(worker.thread));
        return true;
    });
}

bool HostSession::startWorker(WorkerKind kind, std::function<void(std::stop_token)> body) {
    std::vector<std::jthread> finished;
    {
        std::lock_guard lock(workerMutex_);
        if (closed_) {
            return false;
        }
        reapWorkersLocked();
        finished = std::move(reaped_);
        reaped_.clear();
        auto done = std::make_shared<std::atomic<bool>>(false);
        const SessionWorker which =
            kind == WorkerKind::upload ? SessionWorker::upload : SessionWorker::decode;
        workers_.push_back(Worker{
            kind, done, std::jthread([this, body = std::move(body), done, which](std::stop_token stop) {
                body(stop);
                *done = true;
                notify([which](SessionObserver& observer) { observer.workerEnded(which); });
            })});
    }
    for (auto& thread : finished) {
        thread.join();
    }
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
    } else if (press.action == UploadButton::Action::CancelRequested) {
        exchange_->cancel();
    } else if (!press.message.empty()) {
        uploadUi_->message(press.message);
    }
}

bool HostSession::canUpload() const {
    return !closed_ && !state_.upload.uploading;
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
        const UploadBatchOutcome outcome = runUploadBatch(
            *exchange_, state_.upload, *uploadUi_, state_.settings.deviceHost, state_.settings.uploadPort,
            [this] { return state_.connected.load(); }, [this] { return state_.deviceType.load(); });
        notify([&](SessionObserver& observer) { observer.uploadEnded(outcome); });
    });
    if (!started) {
        state_.upload.uploading = false;
    }
}

bool HostSession::pressDecodeButton() {
    return startDecode(std::nullopt);
}

bool HostSession::decodeFile(std::filesystem::path source) {
    if (decodeState_ != decode_state::idle || batchesRunning_ > 0) {
        return false; // a drop while a job runs is not a press of the button
    }
    return startDecode(std::move(source));
}

bool HostSession::decodeRunning() const {
    return workerRunning(WorkerKind::decode);
}

bool HostSession::canDecode() const {
    return !closed_ && decodeState_ == decode_state::idle && !decodeRunning() && batchesRunning_ == 0;
}

void HostSession::stopDecode() {
    int state = decodeState_.load();
    while ((state == decode_state::selectingRegion || state == decode_state::decoding) &&
           !decodeState_.compare_exchange_weak(state, decode_state::idle)) {
    }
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
    // A batch's jobs run beside the session's own: no single job starts until it has ended.
    if (decodeState_ == decode_state::idle && batchesRunning_ > 0) {
        return false;
    }
    const auto press = talveros::pressDecodeButton(decodeState_);
    if (!press) {
        return false;
    }
    if (press->startsJob && !options_.decodePreview) {
        decodeState_ = decode_state::decoding; // no region to choose: straight to decoding
    }
    decodeUi_->setDecodeButtonCaption(press->caption);
    if (!press->startsJob) {
        return true;
    }
    const DeviceSnapshot device = this->device(); // once: the type and its geometry belong together
    DecodeJobSettings settings;
    settings.deviceType = device.type;
    settings.geometry = device.geometry;
    settings.region = options_.decodeRegion;
    settings.outputFolder = options_.decodeOutputFolder;
    settings.audio = options_.decodeAudio;
    settings.processRunner = options_.processRunner;
    settings.picturesBudget = options_.decodeBudgets.pictures;
    settings.readerBudget = options_.decodeBudgets.reader;
    decodeUi_->presetSource(std::move(source));
    const bool started = startWorker(WorkerKind::decode, [this, settings](std::stop_token stop) {
        // The job looks at its state at every frame, in the preview and while ffmpeg runs.
        const std::stop_callback idleOnStop(stop, [this] { decodeState_ = decode_state::idle; });
        DecodeJobEnd end;
        end.outcome = runDecodeJob(decodeState_, settings, *decodeUi_);
        end.bin = decodeUi_->takeBin();
        end.deviceType = settings.deviceType;
        if (end.outcome != DecodeOutcome::Finished) {
            end.bin.reset();
        }
        notify([&](SessionObserver& observer) { observer.decodeEnded(end); });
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
    request.audio = request.audio && options_.decodeAudio;
    return std::make_unique<DecodeBatch>(
        std::move(request),
        [this] {
            const DeviceSnapshot device = this->device(); // once: the type and its geometry belong together
            DecodeJobSettings settings;
            settings.deviceType = device.type;
            settings.geometry = device.geometry;
            settings.processRunner = options_.processRunner;
            settings.readerBudget = batchReaderBudget;
            return settings;
        },
        [this](bool running) { batchesRunning_ += running ? 1 : -1; });
}

} // namespace talveros
