#pragma once
// A batch of decodes with one set of options: every source becomes NAME.BIN (and NAME.mp3), NAME
// being the source's own base name, several jobs at once. Each job is the ordinary decode job, so
// its files are byte for byte those a single decode of the source makes with the default region;
// the jobs share one job's memory budgets. A source whose name the fan would refuse is skipped,
// the rest go on; stop() ends every job with earlier files untouched. A front end may ask for the
// region of one file to be chosen (chooseRegion): that file's job then starts in the preview, as a
// single decode does, and decodes with the circle chosen once confirmRegion() is called.
#include "decode/decode_job.h"
#include "decode/level_curve.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace talveros {

// The most jobs at once when the caller does not say: one for every two processors this program may
// use, at most eight. A job then gets a reader thread or two and an encoder or two, which spends less
// processor time on each frame than one job spread over every processor; the batch spreads its files
// evenly over as few jobs as take the same number of rounds.
int defaultDecodeJobs();

struct DecodeBatchRequest {
    std::vector<std::filesystem::path> sources;
    ColourMode mode = ColourMode::Colorful;
    std::optional<std::filesystem::path> outputFolder; // default: each source's own folder
    bool audio = true;
    int jobs = 0; // 0: at most defaultDecodeJobs(), evenly over the files
};

// What became of one source.
struct DecodeBatchFile {
    enum class End {
        Finished,   // NAME.BIN (and NAME.mp3) are in place
        Refused,    // the name is one the fan would refuse, or an earlier source takes it: skipped
        Failed,     // the video could not be opened or decoded, or an output could not be made
        Cancelled,  // stopped while it ran
        NotStarted, // stopped before its turn
    };
    std::filesystem::path source;
    std::string name;          // the output's base name
    std::filesystem::path bin; // where NAME.BIN goes
    End end = End::NotStarted;
    std::optional<DecodeOutcome> outcome; // the job's own, for the sources that ran
    std::string message;                  // the job's message, or why the name was refused
};

// Told from the jobs' threads, several at once: an implementation locks what it shares.
class DecodeBatchObserver {
public:
    virtual ~DecodeBatchObserver() = default;
    // A frame of source `index` was written: frames done and expected (0 when unknown).
    virtual void fileProgress(std::size_t /*index*/, std::int64_t /*done*/, std::int64_t /*expected*/) {}
    // Something the user should know about a file that still goes on (no sound companion, an earlier
    // companion renamed).
    virtual void fileNote(std::size_t /*index*/, const std::string& /*text*/) {}
    // Source `index` has ended (refused ones included, before any job starts).
    virtual void fileEnded(std::size_t /*index*/, const DecodeBatchFile& /*file*/) {}

    // The region of a file asked for by chooseRegion(). Its job starts choosing: the preview calls
    // that follow, up to confirmRegion() or the file's end, are for `index` (one file at a time).
    virtual void fileChoosingRegion(std::size_t /*index*/) {}
    // The job's preview, as DecodeUi's previewCanvasSize, showPreview, takePreviewMouseEvents,
    // previewEncoding and showFanView. An empty canvas size shows nothing: the job keeps the default
    // circle until it is confirmed.
    virtual cv::Size regionCanvasSize(std::size_t /*index*/) { return {}; }
    virtual void showRegionPreview(std::size_t /*index*/, const cv::Mat& /*canvas*/) {}
    virtual std::vector<PreviewMouseEvent> takeRegionMouseEvents(std::size_t /*index*/) { return {}; }
    virtual void regionPreviewEncoding(std::size_t /*index*/, const DeviceGeometry& /*geometry*/,
                                       std::uint8_t /*deviceType*/, ColourMode /*mode*/) {}
    virtual void showRegionFanView(std::size_t /*index*/, const cv::Mat& /*frame*/,
                                   const Region& /*region*/) {}

    // A batch run by HostSession::startDecodeBatch has returned from run(): every source's end, in
    // the order given.
    virtual void batchEnded(const std::vector<DecodeBatchFile>& /*files*/) {}
};

class DecodeBatch {
public:
    // `jobSettings` is asked as each job starts: the device type and geometry in force then, the
    // ffmpeg runner; the batch sets the rest.
    // `running`, when given, is told true as run() starts and false as it returns.
    DecodeBatch(DecodeBatchRequest request, std::function<DecodeJobSettings()> jobSettings,
                std::function<void(bool)> running = {});
    DecodeBatch(const DecodeBatch&) = delete;
    DecodeBatch& operator=(const DecodeBatch&) = delete;
    ~DecodeBatch();

    // Runs the whole batch on the calling thread and its workers; returns every source's end, in
    // the order given.
    std::vector<DecodeBatchFile> run(DecodeBatchObserver& observer);
    // Ends every job at its next frame and starts no more; from any thread, also before run().
    void stop();
    int jobs() const { return jobs_; }

    // From any thread, before or while run() runs: the region of source `index` is to be chosen. A file still
    // waiting goes first of those still to start; one decoding with the default circle is stopped
    // (its temporaries go, earlier files stay, its end is not told) and starts again first, choosing.
    // Its job shows its preview through the observer's region calls; one file chooses at a time, the
    // next asked waits its turn while the other files go on. False (nothing done) for a file that
    // has ended or was refused, one already asked for, and once stopped.
    bool chooseRegion(std::size_t index);
    // The file choosing its region decodes with the circle chosen; false when none chooses.
    bool confirmRegion();

private:
    struct Slot;
    using Pending = std::deque<std::size_t>;

    // The next file a job may start: the first still to start, but a file whose region is to be
    // chosen only when no other chooses. end() when none may start now.
    Pending::iterator nextToStartLocked();

    DecodeBatchRequest request_;
    std::function<DecodeJobSettings()> jobSettings_;
    std::function<void(bool)> running_;
    int jobs_;
    std::mutex mutex_; // guards what follows and the slots' scheduling
    std::condition_variable turn_;
    bool stopped_ = false;
    Pending pending_;                     // the files still to start, in the order they go
    std::optional<std::size_t> choosing_; // the file whose job shows its preview now
    std::vector<std::unique_ptr<Slot>> slots_;
};

} // namespace talveros
