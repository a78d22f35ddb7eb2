#pragma once
// The one object a front end creates: the host's state, the control connection, the fan model in
// force (one DeviceSnapshot) and the decode state, and the upload, decode and compose workers. The
// window and the CLI drive the fan only through it, learn what changed from its observers
// (SessionObserver), and close() stops everything it started, whatever it was doing, within two
// seconds.
//
// The rules of who may do what live here, so every front end asks instead of working them out: a
// decode may start (canDecode) only while no job and no batch runs, an upload (canUpload) while no
// batch is under way; a compose (startCompose) while no other one runs, and it holds back neither;
// a click in the list says what it did; commands that erase the card ask first
// (RemoteCommand::asksFirst, which the front end honours before sendCommand).
//
// Threads. The "button" calls (onConnectButton ... pressDecodeButton, setDeviceType, the getters) are
// made from the front end's UI thread (the CLI: its main thread; stopDecode and pressUploadButton
// also from a signal watcher). The workers call the ports: HostUi's messages and the Wi-Fi dialog
// from the connection thread's serving helper (the connection thread itself goes on writing
// meanwhile), its notices from the connection thread, and its messages from the calling thread of
// onConnectButton, sendControlFrame and applyPlayTime; UploadUi and UploadRow from the upload thread;
// DecodeUi from the decode thread. Observers hear from all of them, outside every lock of the session.
#include "decode/decode_job.h"
#include "decode/device_geometry.h"
#include "host/connection_manager.h"
#include "host/host_state.h"
#include "host/host_ui.h"
#include "host/remote_commands.h"
#include "host/video_list_upload_row.h"
#include "session/compose_request.h"
#include "session/decode_batch.h"
#include "session/gated_ports.h"
#include "session/port_gate.h"
#include "session/session_observer.h"
#include "upload/upload_exchange.h"
#include "upload/upload_ports.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace talveros {

// What the front end gives the session: its implementations of the ports, and the gate through
// which their blocking calls wait (owned by the front end, closed by close()).
struct SessionPorts {
    HostUi& host;
    UploadUi& upload;
    DecodeUi& decode;
    PortGate& gate;
};

// Bytes a decode the session runs may hold (decode_job.h): source pictures in flight, and pictures of
// the video reader's decoding threads.
struct DecodeBudgets {
    std::size_t pictures = std::size_t{56} << 20;
    std::size_t reader = readerPicturesBudget;
};

struct SessionOptions {
    WireLog wire; // wire dump, off by default
    // The connection's and the upload's time limits run on it; it outlives the session.
    Clock* clock = &steadyClock();
    ConnectionManager::Connector connector = ConnectionManager::tcpConnector();
    UploadLimits uploadLimits;
    UploadConnector uploadConnector = tcpUploadConnector();
    ProcessRunner* processRunner = nullptr; // ffmpeg runner for decode jobs; default posix_spawn
    std::optional<std::filesystem::path> decodeOutputFolder; // default: beside the source video
    bool decodeAudio = true;
    // False: a job decodes at once (no region preview) the region below, or the default circle.
    bool decodePreview = true;
    std::optional<Region> decodeRegion;
    DecodeBudgets decodeBudgets;
};

class HostSession {
public:
    // The most a send from the UI thread may take, whatever the fan does: sends are queued and
    // return at once, so this is a bound for callers, not a wait.
    static constexpr std::chrono::milliseconds buttonSendLimit{250};
    static constexpr std::chrono::milliseconds closeLimit{2000};
    // The window holds its own pictures and libraries beside a decode: fewer frames in flight (two 4K
    // ones, six at 1080p) and two decoding threads less at 4K keep it within the command line's
    // memory targets.
    static constexpr DecodeBudgets windowDecodeBudgets{std::size_t{40} << 20, std::size_t{150} << 20};
    // The reader's budget that the jobs of a batch share: each keeps at least one decoding thread.
    static constexpr std::size_t batchReaderBudget = std::size_t{80} << 20;

    HostSession(HostSettings settings, SessionPorts ports, SessionOptions options = SessionOptions());
    ~HostSession(); // close()
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    const HostState& state() const { return state_; }
    // The list the window's list view draws and hovers (its rows are the connection thread's).
    VideoList& videoList() { return state_.videoList; }

    // Observers are told of every change from then on; remove one before it goes (once
    // removeObserver() has returned it is called no more). Not from inside an observer's call.
    void addObserver(SessionObserver& observer);
    void removeObserver(SessionObserver& observer);

    // The user's model choice (the type dialog, --type): applies its geometry. Call before start().
    // False for an unlisted type (nothing changes).
    bool setDeviceType(std::uint8_t type);
    // The model in force and its geometry, one copy (the fan may switch it from the connection thread):
    // the one record of the fan's model. A report of an unlisted type puts that type in force with
    // the geometry of the last listed one.
    DeviceSnapshot device() const;
    DeviceGeometry geometry() const { return device().geometry; }

    // Shows the not-connected row and starts the connection thread.
    void start();
    // Releases every port call (gate), stops the decode job, the window's queue, the upload batch and
    // the connection, joins their threads; returns within closeLimit. Safe to call twice and from any thread
    // but a worker's.
    void close();
    bool closed() const { return closed_; }

    // Wait (at most `limit`) until the connection is up, or until a list report has been handled on
    // it. True when it happened.
    bool waitForConnection(std::chrono::milliseconds limit);
    bool waitForListReport(std::chrono::milliseconds limit);
    // Waits (at most `limit`) until every frame sent so far has gone out; false when the connection
    // was lost first or at the limit (for a program that ends right after its command).
    bool waitUntilSent(std::chrono::milliseconds limit);

    // Buttons.
    void onConnectButton();
    void onDisconnectButton();
    // One control frame, queued for the connection thread; refused ("not connected") without a
    // connection or with the queue full.
    bool sendControlFrame(ByteView payload);
    // The command's letter. A command that asks first (asksFirst()) is sent only once the user has
    // confirmed its question: the front end asks, then calls this.
    bool sendCommand(const RemoteCommand& command);
    PlayTimeResult applyPlayTime(std::string_view text);
    // What a click in the list did.
    enum class ListClick {
        nothing, // the cell takes no click now (the row played or uploaded, an empty cell)
        sent,    // its 'B' (play) or 'A' (delete) and the row were queued
        notSent, // refused: no connection or the queue is full ("not connected" shown)
    };
    // A click in the list (the model's click rule): sends 'B'/'A' and the row, or nothing.
    ListClick onListClick(int row, int column);
    // The Wi-Fi button: asks the fan for its password report; the connection's serving helper thread
    // then runs the dialog (HostUi::editWifi). False when it could not be sent ("not connected" shown).
    bool requestWifiSettings();

    // The upload button's four-way rule. Starting a batch asks UploadUi::chooseFiles for the files.
    void pressUploadButton();
    // A batch of these files (drag and drop): the same rules as the button when no batch runs;
    // ignored (false) while one does.
    bool uploadFiles(std::vector<std::string> files);
    bool uploadRunning() const;
    // Whether uploadFiles() would take a batch now (a drop is welcome): not once closed, nor while a
    // batch is under way.
    bool canUpload() const;

    // The decode button (pressDecodeButton's three states). False when nothing happened: a job that
    // is still finishing refuses a new start.
    bool pressDecodeButton();
    // A decode of this file (drag and drop): the options dialog next, as if the file dialog chose it.
    bool decodeFile(std::filesystem::path source);
    DecodeState decodeState() const { return decode_.state.load(); }
    bool decodeRunning() const;
    // Whether decodeFile() or a press of the idle decode button would start a job now: not while a
    // job runs or is on its way out, nor while a batch (decodeBatch(), startDecodeBatch()) runs.
    bool canDecode() const;
    // Stops a job that chooses its region or decodes (it ends as cancelled); nothing when none runs.
    void stopDecode();
    // A batch of decodes with one set of options, for the caller to run on its own thread
    // (decode_batch.h); each job takes the device type and geometry in force as it starts. While it
    // runs, no single decode starts (the button, decodeFile). It must not outlive the session.
    std::unique_ptr<DecodeBatch> decodeBatch(DecodeBatchRequest request);

    // The window's queue: a batch of decodeBatch()'s run on a worker of the session's, which close()
    // stops and joins. `observer` hears the batch from its threads and, once run() has returned,
    // batchEnded(); it must stay until then (or until close()). False (nothing started) once closed,
    // while a job chooses its region or decodes, and while another batch runs; a single job that is
    // idle already and only on its way out does not hold it back.
    bool startDecodeBatch(DecodeBatchRequest request, std::shared_ptr<DecodeBatchObserver> observer);
    bool decodeBatchRunning() const;
    // The running batch's controls (DecodeBatch's stop, chooseRegion, confirmRegion); nothing, or
    // false, when none runs.
    void stopDecodeBatch();
    bool chooseBatchRegion(std::size_t index);
    bool confirmBatchRegion();

    // A video composed from pictures and text (compose_request.h) on a worker of the session's, for
    // the type in force as it starts; close() stops it (its temporaries go, earlier files stay) and
    // joins it. `observer` hears it from the worker and must stay until composeEnded (or close()).
    // A compose holds back nothing but another compose: false (nothing started) once closed and
    // while one runs.
    bool startCompose(ComposeRequest request, std::shared_ptr<ComposeObserver> observer);
    bool composeRunning() const;
    // Stops the running compose at its next frame (it ends as Stopped); nothing when none runs.
    void stopCompose();

private:
    enum class WorkerKind { upload, decode, decodeBatch, compose };
    struct Worker {
        WorkerKind kind;
        std::shared_ptr<std::atomic<bool>> done; // set as the thread's last step
        std::jthread thread;
    };

    // The connection thread's report of the fan's model; gives the type in force before.
    std::uint8_t onDeviceTypeReported(std::uint8_t type);
    void notifyDecodeState();
    void notify(const std::function<void(SessionObserver&)>& call);
    void startUploadBatch(std::optional<std::vector<std::string>> files);
    bool startDecode(std::optional<std::filesystem::path> source);
    // Runs `body` on a worker thread of its own, with the thread's stop token; false once closed.
    bool startWorker(WorkerKind kind, std::function<void(std::stop_token)> body);
    bool workerRunning(WorkerKind kind) const;
    std::shared_ptr<DecodeBatch> runningBatch() const;
    void reapWorkersLocked();

    SessionPorts ports_;
    SessionOptions options_;
    HostState state_;
    std::unique_ptr<GatedHostUi> hostUi_;
    std::unique_ptr<GatedUploadUi> uploadUi_;
    std::unique_ptr<GatedDecodeUi> decodeUi_;
    ConnectionManager connection_;
    VideoListUploadRow uploadRow_;
    std::unique_ptr<UploadExchange> exchange_;

    mutable std::mutex deviceMutex_;
    DeviceSnapshot device_;

    // Observers are called on a copy of the list, outside the lock: a slow one on one thread holds
    // up no other thread's events. removeObserver() waits until no call is under way.
    std::mutex observerMutex_;
    std::condition_variable observersIdle_;
    std::vector<SessionObserver*> observers_;
    int notifying_ = 0; // calls under way, guarded by observerMutex_

    mutable std::mutex batchMutex_;
    std::shared_ptr<DecodeBatch> batch_; // startDecodeBatch()'s, from its start until run() returned

    DecodeControl decode_;                 // the session's own job: its state and its stop request
    std::atomic<int> batchesRunning_{0};   // decodeBatch()'s batches in their run()
    std::atomic<bool> composeStop_{false}; // stopCompose() for the compose that runs
    std::atomic<bool> closed_{false};

    // A finished batch's thread may still show its closing message while the next batch starts, so
    // workers are a list, reaped when they are done and all joined by close().
    mutable std::mutex workerMutex_;
    std::vector<Worker> workers_;
    std::vector<Worker> reaped_; // done workers taken off the list, joined outside its lock
};

} // namespace talveros
