#include "decode/decode_job.h"

#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "decode/encode_pipeline.h"
#include "decode/frame_picture.h"
#include "decode/frame_rate_reduction.h"
#include "decode/frame_source.h"
#include "decode/kept_file.h"
#include "decode/pending_file.h"
#include "decode/region_selection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>
#include <sys/statvfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace talveros {
namespace {

using namespace std::chrono_literals;

std::filesystem::path absoluteOrSame(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute;
}

// A sound companion left by an earlier job under the name the new one would take (a folder of that
// name is no companion: no upload sends it).
bool isEarlierCompanion(const std::filesystem::path& audioPath) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(audioPath, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

// "Failed to write the output file: No space left on device" and the like.
std::string writeFailedText(int error) {
    return error != 0 ? std::string(decode_text::writeFailed) + std::strerror(error)
                      : std::string(decode_text::outputFailed);
}

// Puts the finished .BIN, and its new sound companion if there is one, under their names. The new
// NAME.BIN never goes beside a NAME.mp3 made with another video: without a new companion the earlier
// one is renamed out of the upload's way first (and back if the .BIN fails), and the front end is
// told. False when the .BIN could not be put in place; `message` is then what to show.
bool putInPlace(PendingFile& bin, PendingFile* audio, const std::filesystem::path& audioPath, DecodeUi& ui,
                std::string& message) {
    std::string error;
    std::optional<std::filesystem::path> keptAs;
    if (!audio && isEarlierCompanion(audioPath)) {
        keptAs = moveAside(audioPath, error);
        if (!keptAs) {
            bin.discard();
            message = std::string(decode_text::outputFailed) + '\n' + error;
            return false;
        }
    }
    if (!bin.commit(error)) {
        if (keptAs) {
            std::rename(keptAs->c_str(), audioPath.c_str());
        }
        message = writeFailedText(bin.writeError());
        return false;
    }
    if (audio && !audio->commit(error)) {
        // The earlier companion, if any, is still under NAME.mp3.
        if (isEarlierCompanion(audioPath)) {
            std::string why;
            keptAs = moveAside(audioPath, why);
            if (!keptAs) {
                error += "; the earlier " + audioPath.filename().string() +
                         " was made with another video and could not be renamed (" + why + ")";
            }
        }
        ui.audioCompanionMissing(error);
    }
    if (keptAs) {
        ui.earlierAudioCompanionKept(audioPath, *keptAs);
    }
    return true;
}

// Ends the job with a message; decodeState and the button go back to idle first.
DecodeOutcome endWith(std::atomic<int>& decodeState, DecodeUi& ui, DecodeOutcome outcome,
                      std::string_view text) {
    decodeState.store(decode_state::idle);
    ui.setDecodeButtonCaption(decode_text::buttonIdle);
    ui.message(text);
    return outcome;
}

// A failure after the video opened: the message says what went wrong on a line of its own.
DecodeOutcome endDecodeFailed(std::atomic<int>& decodeState, DecodeUi& ui, std::string_view reason) {
    std::string text(decode_text::decodeFailed);
    if (!reason.empty()) {
        text += '\n';
        text += reason;
    }
    return endWith(decodeState, ui, DecodeOutcome::DecodeFailed, text);
}

// The cancelled and the silent end differ only in the state the front end left.
DecodeOutcome endStopped(std::atomic<int>& decodeState, DecodeUi& ui) {
    if (decodeState.load() == decode_state::idle) {
        ui.setDecodeButtonCaption(decode_text::buttonIdle);
        ui.message(decode_text::cancelled);
        return DecodeOutcome::Cancelled;
    }
    return DecodeOutcome::EndedSilently;
}

// True once the job is told to stop (idle) or ends silently: every wait of its readers ends then.
auto readerStop(const std::atomic<int>& decodeState) {
    return [&decodeState] {
        const int state = decodeState.load();
        return state != decode_state::selectingRegion && state != decode_state::decoding;
    };
}

// The preview: every frame of the video, fitted into the canvas with the red circle, again from the
// start at the end, while decodeState is 1. False when the video cannot be opened (`why` says why).
// `shown` tells whether a picture reached the preview, so the selection holds the user's circle.
bool runPreview(std::atomic<int>& decodeState, const std::filesystem::path& path, DecodeUi& ui,
                RegionSelection& selection, bool& shown, std::string& why) {
    while (decodeState.load() == decode_state::selectingRegion) {
        VideoFileSource reader(
            path, 1, [&decodeState] { return decodeState.load() != decode_state::selectingRegion; });
        if (!reader.isOpened()) {
            if (decodeState.load() != decode_state::selectingRegion) {
                return true; // stopped while it opened
            }
            why = reader.openError();
            return false;
        }
        cv::Mat frame;
        bool readAny = false;
        while (decodeState.load() == decode_state::selectingRegion && reader.read(frame)) {
            readAny = true;
            const cv::Mat canvas = selection.renderPreview(frame, ui.previewCanvasSize());
            if (!canvas.empty()) {
                ui.showPreview(canvas);
                ui.showFanView(frame, selection.toSourceRegion());
                shown = true;
            }
            std::this_thread::sleep_for(1ms); // the window's events get their turn
            for (const auto& event : ui.takePreviewMouseEvents()) {
                selection.onMouse(event.event, event.x, event.y, event.wheelDelta);
            }
        }
        if (!readAny) {
            std::this_thread::sleep_for(20ms); // a file without readable frames: do not spin on reopening
        }
    }
    return true;
}

// "Failed to open the video!" and why, on a line of its own.
std::string openFailedText(const std::string& why) {
    std::string text(decode_text::openFailed);
    if (!why.empty()) {
        text += '\n';
        text += why;
    }
    return text;
}

// The sound companion: ffmpeg writing a temporary file from the start of the job, while the region is
// chosen and the video decoded.
class AudioCompanion {
public:
    AudioCompanion(ProcessRunner& runner, const OutputFolder& folder, const std::filesystem::path& source,
                   const SoundAlignment& alignment, PendingFile file, DecodeUi& ui)
        : runner_(runner), folder_(folder), length_(alignment.length), file_(std::move(file)), ui_(ui) {
        std::string error;
        child_ = runner.start(audioCompanionCommand(source, file_->temporaryPath(), alignment), error);
        if (!child_) {
            file_.reset();
            startFailure_ = std::move(error);
        }
    }
    AudioCompanion(const AudioCompanion&) = delete;
    AudioCompanion& operator=(const AudioCompanion&) = delete;
    ~AudioCompanion() { stop(); }

    // Tells the front end if ffmpeg could not be started; called once the video has opened, so that
    // a file that is no video gets only the message that says so.
    void reportStartFailure() {
        if (startFailure_) {
            ui_.audioCompanionMissing(*startFailure_);
            startFailure_.reset();
        }
    }

    enum class Finish { Ready, Missing, DiskFull };

    // Waits for ffmpeg while `keepWaiting` holds; Ready when the companion is to be committed, its
    // flush to disk started. A sound made longer than the pictures (a video that ended early) is cut
    // to `picturesSeconds`. DiskFull: the disk filled while ffmpeg wrote (ffmpeg itself then still
    // ends well, with a cut file).
    template <typename Predicate> Finish finish(Predicate keepWaiting, double picturesSeconds) {
        if (!child_ || !wait(*child_, keepWaiting)) {
            return Finish::Missing;
        }
        if (diskFull(file_->temporaryPath())) {
            stop();
            return Finish::DiskFull;
        }
        if (file_->size().value_or(0) == 0) {
            giveUp("ffmpeg wrote no sound");
            return Finish::Missing;
        }
        if (length_ > 0.0 && picturesSeconds > 0.0 && length_ - picturesSeconds > 0.1) {
            const Finish cut = cutTo(picturesSeconds, keepWaiting);
            if (cut != Finish::Ready) {
                return cut;
            }
        }
        file_->startFlush();
        return Finish::Ready;
    }

    void stop() {
        if (child_) {
            child_->stop();
        }
        file_.reset();
    }

    PendingFile& file() { return *file_; }

private:
    // Waits for `child` while `keepWaiting` holds; true when it ended well (else it is stopped, or
    // the front end is told why not).
    template <typename Predicate> bool wait(ChildProcess& child, Predicate keepWaiting) {
        std::optional<ProcessStatus> status;
        while (!status && keepWaiting()) {
            status = child.waitFor(50ms);
        }
        if (!status) {
            stop();
            return false;
        }
        if (!status->succeeded()) {
            giveUp(status->exited ? "ffmpeg ended with status " + std::to_string(status->code)
                                  : "ffmpeg was ended by signal " + std::to_string(status->code));
            return false;
        }
        return true;
    }

    // The sound cut to `seconds` by a copy of its frames into a new temporary file, which replaces
    // the first.
    template <typename Predicate> Finish cutTo(double seconds, Predicate keepWaiting) {
        std::string error;
        auto cut = PendingFile::create(folder_, file_->finalPath().filename().string(), error);
        if (!cut) {
            giveUp(error);
            return Finish::Missing;
        }
        char length[32];
        std::snprintf(length, sizeof length, "%.3f", seconds);
        child_ = runner_.start({"ffmpeg", "-i", file_->temporaryPath().string(), "-c", "copy", "-t", length,
                                "-f", "mp3", "-y", cut->temporaryPath().string()},
                               error);
        if (!child_) {
            giveUp(error);
            return Finish::Missing;
        }
        if (!wait(*child_, keepWaiting)) {
            return Finish::Missing;
        }
        if (diskFull(cut->temporaryPath())) {
            stop();
            return Finish::DiskFull;
        }
        file_ = std::move(cut);
        return Finish::Ready;
    }

    // Whether the file system of `path` has no block left: ffmpeg's write then failed.
    static bool diskFull(const std::filesystem::path& path) {
        struct statvfs space {};
        return ::statvfs(path.c_str(), &space) == 0 &&
               (space.f_bfree == 0 || (::geteuid() != 0 && space.f_bavail == 0));
    }

    void giveUp(const std::string& reason) {
        child_.reset();
        file_.reset();
        ui_.audioCompanionMissing(reason);
    }

    ProcessRunner& runner_;
    const OutputFolder& folder_;
    double length_; // seconds the sound was made to last
    std::optional<PendingFile> file_;
    std::unique_ptr<ChildProcess> child_;
    std::optional<std::string> startFailure_;
    DecodeUi& ui_;
};

// The circle sampled in frames of `frameSize`: the one chosen in the preview, else the one the job
// was given, else the default circle of such a frame.
Region regionFor(cv::Size frameSize, const RegionSelection& selection, bool previewShown,
                 const DecodeJobSettings& settings) {
    if (previewShown) {
        return selection.toSourceRegion();
    }
    if (settings.region) {
        return *settings.region;
    }
    RegionSelection whole;
    whole.reset(frameSize, frameSize);
    return whole.toSourceRegion();
}

// The preview's reader is gone: the memory its decoding threads held (a few frames of a 4K video,
// in the heaps of threads that have ended) goes back to the system before the decoding threads take
// their own, so the job's peak is the decoding's alone, not both.
// Under AddressSanitizer the memory is the sanitizer's, not glibc's heaps: glibc's malloc may not even
// be set up yet, and jobs of a batch setting it up at once from several threads crash in it.
#if defined(__SANITIZE_ADDRESS__)
#define TALVEROS_GLIBC_HEAP 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVEROS_GLIBC_HEAP 0
#endif
#endif
#if !defined(TALVEROS_GLIBC_HEAP) && defined(__GLIBC__)
#define TALVEROS_GLIBC_HEAP 1
#endif
void releaseFreedMemory() {
#if TALVEROS_GLIBC_HEAP
    ::malloc_trim(0);
#endif
}

// The reader as the pipeline sees it, counting the frames it gives, so the end of a video that
// stops short of the length its file announces can say how far it got.
class CountedFrames final : public FrameSource {
public:
    explicit CountedFrames(FrameSource& source, std::int64_t alreadyRead)
        : source_(source), read_(alreadyRead) {}
    bool grab() override {
        const bool got = source_.grab();
        read_ += got ? 1 : 0;
        return got;
    }
    bool retrieve(cv::Mat& frame) override { return source_.retrieve(frame); }
    void release() override { source_.release(); }
    std::int64_t read() const { return read_; }

private:
    FrameSource& source_;
    std::int64_t read_;
};

// A video that ended well before the frame count its file announced (a cut download, a damaged
// file): the job still finishes, and says how far the video got. Counts a container estimates from
// its duration may be off by a frame or two, so only a clear shortfall is told.
std::optional<std::string> endedEarlyNote(std::int64_t read, std::int64_t announced) {
    const std::int64_t slack = std::max<std::int64_t>(2, announced / 50);
    if (announced <= 0 || read + slack >= announced) {
        return std::nullopt;
    }
    return "The video ended early: " + std::to_string(read) + " of the " + std::to_string(announced) +
           " frames its file announces could be read.";
}

} // namespace

std::optional<DecodeButtonPress> pressDecodeButton(std::atomic<int>& decodeState) {
    int state = decodeState.load();
    for (;;) {
        DecodeButtonPress press{};
        switch (state) {
        case decode_state::idle:
            press = {decode_state::selectingRegion, decode_text::buttonSelectingRegion, true};
            break;
        case decode_state::selectingRegion:
            press = {decode_state::decoding, decode_text::buttonDecoding, false};
            break;
        case decode_state::decoding:
            press = {decode_state::idle, decode_text::buttonIdle, false};
            break;
        default:
            return std::nullopt;
        }
        // The job may have ended (and gone back to idle) since the state was read: act on what holds.
        if (decodeState.compare_exchange_weak(state, press.newState)) {
            return press;
        }
    }
}

SoundAlignment soundAlignmentOf(const VideoFacts& facts) {
    SoundAlignment alignment;
    alignment.delay = facts.hasAudio ? facts.audioStart - facts.videoStart : 0.0;
    alignment.length = facts.duration > 0.0 ? facts.duration : 0.0;
    alignment.sampleRate = facts.audioSampleRate;
    return alignment;
}

std::vector<std::string> audioCompanionCommand(const std::filesystem::path& input,
                                               const std::filesystem::path& output,
                                               const SoundAlignment& alignment) {
    std::vector<std::string> command{"ffmpeg", "-i", absoluteOrSame(input).string(), "-f", "mp3",
                                     "-y",     "-vn"};
    std::string filters;
    char number[64];
    // Differences below a millisecond are the containers' rounding, not a late or early sound.
    if (alignment.delay >= 0.001) {
        std::snprintf(number, sizeof number, "%.0f", alignment.delay * 1000.0);
        filters = std::string("adelay=delays=") + number + ":all=1";
    } else if (alignment.delay <= -0.001 && alignment.sampleRate > 0) {
        std::snprintf(number, sizeof number, "%.0f", -alignment.delay * alignment.sampleRate);
        filters = std::string("atrim=start_sample=") + number + ",asetpts=PTS-STARTPTS";
    }
    if (alignment.length > 0.0) {
        filters += filters.empty() ? "apad" : ",apad";
    }
    if (!filters.empty()) {
        command.insert(command.end(), {"-af", filters});
    }
    if (alignment.length > 0.0) {
        std::snprintf(number, sizeof number, "%.3f", alignment.length);
        command.insert(command.end(), {"-t", number});
    }
    command.push_back(absoluteOrSame(output).string());
    return command;
}

namespace {

DecodeOutcome decodeVideo(std::atomic<int>& decodeState, const DecodeJobSettings& settings, DecodeUi& ui) {
    DeviceGeometry geometry = settings.geometry;
    geometry.writeCursor = 0;

    const auto chosen = ui.chooseSourceFile();
    if (!chosen) {
        decodeState.store(decode_state::idle);
        ui.setDecodeButtonCaption(decode_text::buttonIdle);
        return DecodeOutcome::NoFileChosen;
    }
    const std::filesystem::path source = absoluteOrSame(*chosen);

    DecodeOptions options;
    // The dialog starts from the video's own name, as a batch names its files.
    options.setFileName(source.stem().string());
    ui.editDecodeOptions(options);
    const auto mode = options.colourMode();
    if (!mode) {
        return endWith(decodeState, ui, DecodeOutcome::OptionsCancelled, decode_text::optionsCancelled);
    }
    const auto folder = settings.outputFolder ? absoluteOrSame(*settings.outputFolder) : source.parent_path();
    const auto binPath = folder / (options.fileName() + ".BIN");
    const auto audioPath = folder / (options.fileName() + ".mp3");

    std::string error;
    // Opened once: the sound and the .BIN go to the same folder even if it is moved between them.
    // The message says why on a line of its own ("DIR: No such file or directory").
    const auto outputFailed = [&] { return std::string(decode_text::outputFailed) + '\n' + error; };
    const auto outputFolder = OutputFolder::open(folder, error);
    if (!outputFolder) {
        return endWith(decodeState, ui, DecodeOutcome::OutputFailed, outputFailed());
    }
    // Opened first, before any temporary file is made: a file that is no video is told so at once,
    // and the sound is placed against the pictures the reader finds. The decoding reads from it.
    VideoFileSource reader(source, settings.budgetShare, readerStop(decodeState), settings.readerBudget);
    if (!reader.isOpened()) {
        if (decodeState.load() == decode_state::idle) {
            return endStopped(decodeState, ui);
        }
        return endWith(decodeState, ui, DecodeOutcome::OpenFailed, openFailedText(reader.openError()));
    }
    const bool silentVideo = settings.audio && !reader.facts().hasAudio;
    PosixProcessRunner posixRunner;
    ProcessRunner& runner = settings.processRunner ? *settings.processRunner : posixRunner;
    std::optional<AudioCompanion> audio;
    if (settings.audio && !silentVideo) {
        auto audioFile = PendingFile::create(*outputFolder, audioPath.filename().string(), error);
        if (!audioFile) {
            return endWith(decodeState, ui, DecodeOutcome::OutputFailed, outputFailed());
        }
        audio.emplace(runner, *outputFolder, source, soundAlignmentOf(reader.facts()), std::move(*audioFile),
                      ui);
    }

    // An end before the frames: ffmpeg is stopped and its file removed before the message shows.
    const auto endEarly = [&](DecodeOutcome outcome, std::string_view text) {
        audio.reset();
        return endWith(decodeState, ui, outcome, text);
    };
    RegionSelection selection;
    bool previewShown = false;
    ui.previewEncoding(geometry, settings.deviceType, *mode);
    std::string openError;
    if (!runPreview(decodeState, source, ui, selection, previewShown, openError)) {
        return endEarly(DecodeOutcome::OpenFailed, openFailedText(openError));
    }
    if (decodeState.load() != decode_state::decoding) {
        audio.reset();
        return endStopped(decodeState, ui);
    }
    releaseFreedMemory();

    auto bin = PendingFile::create(*outputFolder, binPath.filename().string(), error);
    if (!bin) {
        return endEarly(DecodeOutcome::OutputFailed, outputFailed());
    }
    reader.retrieveOnlyKept();
    if (audio) {
        audio->reportStartFailure();
    }
    const float frameRate = reader.frameRate();
    const std::int64_t announcedFrames = reader.frameCount();
    const std::int64_t expectedFrames = FrameRateReduction::keptFrames(frameRate, announcedFrames);

    // While the reader decodes the first frame, the encoder's maps are built for the frame size the
    // file gives (a first frame of another size that changes the circle gets maps of its own), and a
    // picture is made for the frame to be copied into.
    const cv::Size announcedSize = reader.frameSize();
    const Region announced = regionFor(announcedSize, selection, previewShown, settings);
    auto building = std::async(std::launch::async,
                               [&] { return FrameEncoder(geometry, settings.deviceType, *mode, announced); });
    auto makingPicture = std::async(std::launch::async, [&] { return newFramePicture(announcedSize); });
    FrameRateReduction reduction(frameRate);
    cv::Mat first;
    bool haveFirst = false;
    try {
        if (reader.grab()) {
            first = makingPicture.get();
            haveFirst = reader.retrieve(first) && !first.empty();
        }
    } catch (const cv::Exception&) {
        haveFirst = false;
    }
    EncodePipelineResult result;
    CountedFrames counted(reader, haveFirst ? 1 : 0);
    if (haveFirst) {
        reduction.keepNext(); // the first frame is always kept
        FrameEncoder encoder = building.get();
        if (const Region region = regionFor(first.size(), selection, previewShown, settings);
            region != encoder.region()) {
            encoder = FrameEncoder(geometry, settings.deviceType, *mode, region);
        }
        EncodePipelineHooks hooks;
        hooks.keepGoing = [&] { return decodeState.load() == decode_state::decoding; };
        hooks.write = [&](std::span<const std::uint8_t> frame) { return bin->append(frame); };
        hooks.progress = [&](const cv::Mat& frame, std::int64_t done) {
            ui.showProgress(frame, done, std::max(expectedFrames, done));
        };
        // The .BIN goes to disk while the pipeline winds down and ffmpeg finishes.
        hooks.allWritten = [&] { bin->startFlush(); };
        const int threads = settings.encoderThreads > 0 ? settings.encoderThreads : defaultEncoderThreads();
        result = runEncodePipeline(counted, reduction, std::move(first), encoder, threads, hooks,
                                   settings.picturesBudget);
    } else if (decodeState.load() != decode_state::decoding) {
        result.end = EncodePipelineResult::End::Stopped;
    } else {
        // A video that opens but gives no frame (a file cut short in its first frame, a stream with
        // only its header) makes no .BIN: an empty one would replace a good earlier file.
        result.end = EncodePipelineResult::End::ReadFailed;
        result.error = "no frame could be read from the video";
        if (const std::string why = reader.readError(); !why.empty()) {
            result.error += " (" + why + ")";
        }
    }

    using End = EncodePipelineResult::End;
    if (result.end != End::Finished) {
        if (audio) {
            audio->stop();
        }
        bin->discard();
        if (result.end == End::Stopped) {
            return endStopped(decodeState, ui);
        }
        return result.end == End::WriteFailed
                   ? endWith(decodeState, ui, DecodeOutcome::OutputFailed, writeFailedText(bin->writeError()))
                   : endDecodeFailed(decodeState, ui, result.error);
    }

    // The companion is complete before "Finished.", and a cancel while waiting for it still cancels.
    const auto audioEnd = audio ? audio->finish([&] { return decodeState.load() == decode_state::decoding; },
                                                static_cast<double>(result.framesWritten) / 12.0)
                                : AudioCompanion::Finish::Missing;
    const bool audioReady = audioEnd == AudioCompanion::Finish::Ready;
    if (audioEnd == AudioCompanion::Finish::DiskFull && decodeState.load() == decode_state::decoding) {
        bin->discard();
        return endWith(decodeState, ui, DecodeOutcome::OutputFailed, writeFailedText(ENOSPC));
    }
    if (decodeState.load() != decode_state::decoding) {
        if (audio) {
            audio->stop();
        }
        bin->discard();
        return endStopped(decodeState, ui);
    }
    if (!putInPlace(*bin, audioReady ? &audio->file() : nullptr, audioPath, ui, error)) {
        return endWith(decodeState, ui, DecodeOutcome::OutputFailed, error);
    }
    if (silentVideo) {
        ui.videoHasNoSound();
    }
    ui.binReady(binPath, settings.deviceType);
    std::string finished(decode_text::finished);
    if (const auto note = endedEarlyNote(counted.read(), announcedFrames)) {
        finished += '\n' + *note;
        if (const std::string why = reader.readError(); !why.empty()) {
            finished += " The reader stopped: " + why + ".";
        }
    }
    return endWith(decodeState, ui, DecodeOutcome::Finished, finished);
}

} // namespace

DecodeOutcome runDecodeJob(std::atomic<int>& decodeState, const DecodeJobSettings& settings, DecodeUi& ui) {
    try {
        return decodeVideo(decodeState, settings, ui);
    } catch (const std::exception& e) {
        // The video reader or the encoder refused what it was given (a geometry no listed type has, a
        // frame it cannot convert). The temporary files and ffmpeg went with the stack.
        return endDecodeFailed(decodeState, ui, e.what());
    }
}

} // namespace talveros
