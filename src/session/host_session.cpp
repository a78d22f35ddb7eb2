#include "session/host_session.h"

#include "upload/upload_batch.h"
#include "upload/upload_button.h"

#include "compose/composer.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace talveros {

HostSession::HostSession(HostSettings settings, SessionPorts ports, SessionOptions options)
    : ports_(ports), options_(std::move(options)), state_(std::move(settings)),
      hostUi_(std::make_unique<GatedHostUi>(ports.host, ports.gate)),
      uploadUi_(std::make_unique<GatedUploadUi>(ports.upload, ports.gate)),
      decodeUi_(std::make_unique<GatedDecodeUi>(ports.decode, ports.gate, [this] { notifyDecodeState(); })),
      connection_(state_, *hostUi_, options_.wire, options_.connector, *options_.clock),
      uploadRow_(state_.videoList),
      exchange_(std::make_unique<UploadExchange>(
          state_.upload, uploadRow_, *uploadUi_, options_.uploadLimits, options_.uploadConnector,
          options_.wire.enabled() ? &options_.wire : nullptr, *options_.clock)) {
    connection_.setObserver([this](LinkEvent event) {
        if (event == LinkEvent::listReport) {
            notify([](SessionObserver& observer) { observer.listChanged(); });
        } else {
            notify([event](SessionObserver& observer) { observer.linkChanged(event); });
        }
    });
    connection_.setModelReported([this](std::uint8_t type) { return onDeviceTypeReported(type); });
}

HostSession::~HostSession() {
    close();
}

void HostSession::addObserver(SessionObserver& observer) {
    std::lock_guard lock(observerMutex_);
    observers_.push_back(&observer);
}

void HostSession::removeObserver(SessionObserver& observer) {
    std::unique_lock lock(observerMutex_);
    std::erase(observers_, &observer);
    // A call that took the list before the removal may still be on its way to it.
    observersIdle_.wait(lock, [this] { return notifying_ == 0; });
}

void HostSession::notify(const std::function<void(SessionObserver&)>& call) {
    std::vector<SessionObserver*> observers;
    {
        std::lock_guard lock(observerMutex_);
        observers = observers_;
        ++notifying_;
    }
    for (SessionObserver* observer : observers) {
        call(*observer);
    }
    {
        std::lock_guard lock(observerMutex_);
        --notifying_;
    }
    observersIdle_.notify_all();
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
    }
    notify([&](SessionObserver& observer) { observer.deviceChanged(snapshot); });
    return true;
}

std::uint8_t HostSession::onDeviceTypeReported(std::uint8_t type) {
    // A running job keeps the snapshot it took when it started; the next job and the preview's
    // canvas follow the fan. An unlisted type is the fan's all the same (the upload's frame check and
    // the status follow it), while the geometry stays that of the last listed type.
    DeviceSnapshot snapshot;
    std::uint8_t before = noDeviceType;
    {
        std::lock_guard lock(deviceMutex_);
        before = device_.type;
        if (before == type) {
            return before;
        }
        device_.type = type;
        if (const auto geometry = geometryForType(type)) {
            device_.geometry = *geometry;
        }
        snapshot = device_;
    }
    notify([&](SessionObserver& observer) { observer.deviceChanged(snapshot); });
    return before;
}

DeviceSnapshot HostSession::device() const {
    std::lock_guard lock(deviceMutex_);
    return device_;
}

void HostSession::notifyDecodeState() {
    const DecodeState state = decode_.state.load();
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
        std::move(reaped_.begin(), reaped_.end(), std::back_inserter(workers));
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

HostSession::ListClick HostSession::onListClick(int row, int column) {
    const auto payload = state_.videoList.onClick(row, column, state_.connected);
    if (!payload) {
        return ListClick::nothing;
    }
    return sendControlFrame(*payload) ? ListClick::sent : ListClick::notSent;
}

void HostSession::reapWorkersLocked() {
    // A done worker may still be on its way out of its last observer call: it is joined outside the
    // lock (the jthread's destructor), so nothing waits on it while holding the list.
    std::erase_if(workers_, [this](Worker& worker) {
        if (!worker.done->load()) {
            return false;
        }
        reaped_.push_back(std::move(worker));
        return true;
    });
}

bool HostSession::startWorker(WorkerKind kind, std::function<void(std::stop_token)> body) {
    std::vector<Worker> finished;
    {
        std::lock_guard lock(workerMutex_);
        if (closed_) {
            return false;
        }
        reapWorkersLocked();
        finished = std::move(reaped_);
        reaped_.clear();
        auto done = std::make_shared<std::atomic<bool>>(false);
        const SessionWorker which = kind == WorkerKind::upload        ? SessionWorker::upload
                                    : kind == WorkerKind::decode      ? SessionWorker::decode
                                    : kind == WorkerKind::decodeBatch ? SessionWorker::decodeBatch
                                                                      : SessionWorker::compose;
        workers_.push_back(Worker{
            kind, done, std::jthread([this, body = std::move(body), done, which](std::stop_token stop) {
                body(stop);
                *done = true;
                notify([which](SessionObserver& observer) { observer.workerEnded(which); });
            })});
    }
    for (auto& worker : finished) {
        worker.thread.join();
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
            [this] { return state_.connected.load(); }, [this] { return device().type; });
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
    if (!canDecode()) {
        return false; // a drop while a job runs is not a press of the button
    }
    return startDecode(std::move(source));
}

bool HostSession::decodeRunning() const {
    return workerRunning(WorkerKind::decode);
}

bool HostSession::canDecode() const {
    return !closed_ && decode_.state == DecodeState::idle && !decodeRunning() && !decodeBatchRunning();
}

void HostSession::stopDecode() {
    DecodeState state = decode_.state.load();
    while (state != DecodeState::idle && !decode_.state.compare_exchange_weak(state, DecodeState::idle)) {
    }
    if (state != DecodeState::idle) {
        decode_.cancel();
    }
}

bool HostSession::startDecode(std::optional<std::filesystem::path> source) {
    if (closed_) {
        return false;
    }
    // A job that has gone back to idle may still be on its way out (its message box open): a new one
    // waits until it has ended.
    if (decode_.state == DecodeState::idle && decodeRunning()) {
        return false;
    }
    // A batch's jobs run beside the session's own: no single job starts until it has ended.
    if (decode_.state == DecodeState::idle && decodeBatchRunning()) {
        return false;
    }
    const auto press = talveros::pressDecodeButton(decode_);
    if (press.startsJob && !options_.decodePreview) {
        decode_.state = DecodeState::decoding; // no region to choose: straight to decoding
    }
    decodeUi_->setDecodeButtonCaption(press.caption);
    if (!press.startsJob) {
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
        // The job looks for a stop at every frame, in the preview and while ffmpeg runs.
        const std::stop_callback cancelOnStop(stop, [this] { decode_.cancel(); });
        DecodeJobEnd end;
        end.outcome = runDecodeJob(decode_, settings, *decodeUi_);
        end.bin = decodeUi_->takeBin();
        end.deviceType = settings.deviceType;
        if (end.outcome != DecodeOutcome::Finished) {
            end.bin.reset();
        }
        notify([&](SessionObserver& observer) { observer.decodeEnded(end); });
    });
    if (!started) {
        decode_.state = DecodeState::idle;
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

bool HostSession::startDecodeBatch(DecodeBatchRequest request,
                                   std::shared_ptr<DecodeBatchObserver> observer) {
    if (closed_ || !observer || decode_.state != DecodeState::idle) {
        return false;
    }
    std::shared_ptr<DecodeBatch> batch;
    {
        std::lock_guard lock(batchMutex_);
        if (batch_ || batchesRunning_ > 0) {
            return false;
        }
        batch = decodeBatch(std::move(request));
        batch_ = batch;
    }
    const bool started = startWorker(WorkerKind::decodeBatch, [this, batch, observer](std::stop_token stop) {
        // close() ends every job at its next frame; their temporaries go, earlier files stay.
        const std::stop_callback stopOnClose(stop, [&batch] { batch->stop(); });
        std::vector<DecodeBatchFile> files = batch->run(*observer);
        {
            std::lock_guard lock(batchMutex_);
            batch_.reset();
        }
        observer->batchEnded(files);
    });
    if (!started) {
        std::lock_guard lock(batchMutex_);
        batch_.reset();
    }
    return started;
}

std::shared_ptr<DecodeBatch> HostSession::runningBatch() const {
    std::lock_guard lock(batchMutex_);
    return batch_;
}

bool HostSession::decodeBatchRunning() const {
    std::lock_guard lock(batchMutex_);
    return batch_ != nullptr || batchesRunning_ > 0;
}

void HostSession::stopDecodeBatch() {
    if (const auto batch = runningBatch()) {
        batch->stop();
    }
}

bool HostSession::chooseBatchRegion(std::size_t index) {
    const auto batch = runningBatch();
    return batch && batch->chooseRegion(index);
}

bool HostSession::confirmBatchRegion() {
    const auto batch = runningBatch();
    return batch && batch->confirmRegion();
}

bool HostSession::startCompose(ComposeRequest request, std::shared_ptr<ComposeObserver> observer) {
    if (closed_ || !observer || composeRunning()) {
        return false;
    }
    composeStop_ = false;
    return startWorker(
        WorkerKind::compose, [this, request = std::move(request), observer](std::stop_token stop) {
            const DeviceSnapshot device = this->device(); // once: the type and its geometry belong together
            ComposeEnd end;
            end.bin = request.output;
            end.deviceType = device.type;
            // Prepared here, not by the caller: the pictures are read as they are now, for the type in
            // force now.
            const auto composer =
                compose::Composer::prepare(request.composition, device.geometry.pixelsPerLine, end.refusal);
            if (composer) {
                end.frames = composer->frameCount();
                compose::ComposeJobSettings settings;
                settings.output = request.output;
                settings.deviceType = device.type;
                settings.mode = request.mode;
                settings.audio = request.audio;
                settings.processRunner = options_.processRunner;
                settings.keepGoing = [this, &stop] { return !stop.stop_requested() && !composeStop_.load(); };
                settings.progress = [&observer](std::int64_t done, std::int64_t total) {
                    observer->composeProgress(done, total);
                };
                end.job = compose::runComposeJob(*composer, settings);
            }
            observer->composeEnded(end);
        });
}

bool HostSession::composeRunning() const {
    return workerRunning(WorkerKind::compose);
}

void HostSession::stopCompose() {
    composeStop_ = true;
}

} // namespace talveros
