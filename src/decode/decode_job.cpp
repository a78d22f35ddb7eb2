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
    return error != 0 ? fillText(decode_text::writeFailedPattern, {std::strerror(error)})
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

// Ends the job with a message; the state and the button go back to idle first.
DecodeOutcome endWith(DecodeControl& control, DecodeUi& ui, DecodeOutcome outcome, std::string_view text) {
    control.state.store(DecodeState::idle);
    ui.setDecodeButtonCaption(decode_text::buttonIdle);
    ui.message(text);
    return outcome;
}

// A failure after the video opened: the message says what went wrong on a line of its own.
DecodeOutcome endDecodeFailed(DecodeControl& control, DecodeUi& ui, std::string_view reason) {
    std::string text(decode_text::decodeFailed);
    if (!reason.empty()) {
        text += '\n';
        text += reason;
    }
    return endWith(control, ui, DecodeOutcome::DecodeFailed, text);
}

// The preview: every frame of the video, fitted into the canvas with the red circle, again from the
// start at the end, while the state is selectingRegion and no stop is asked. False when the video
// cannot be opened (`why` says why). `shown` tells whether a picture reached the preview, so the
// selection holds the user's circle.
bool runPreview(const DecodeControl& control, const std::filesystem::path& path, DecodeUi& ui,
                RegionSelection& selection, bool& shown, std::string& why) {
    const auto choosing = [&control] {
        return control.state.load() == DecodeState::selectingRegion && !control.stopRequested();
    };
    while (choosing()) {
        VideoFileSource reader(path, 1, [&choosing] { return !choosing(); });
        if (!reader.isOpened()) {
            if (!choosing()) {
                return true; // stopped or confirmed while it opened
            }
            why = reader.openError();
            return false;
        }
        cv::Mat frame;
        bool readAny = false;
        while (choosing() && reader.read(frame)) {
            readAny = true;
            const cv::Mat canvas = selection.renderPreview(frame, ui.previewCanvasSize());
            if (!canvas.empty()) {
                ui.showPreview(canvas);
                ui.showFanView(frame, selection.toSourceRegion());
                shown = true;
            }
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
            giveUp(std::string(decode_text::ffmpegWroteNoSound));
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
            giveUp(
                fillText(status->exited ? decode_text::ffmpegStatusPattern : decode_text::ffmpegSignalPattern,
                         {std::to_string(status->code)}));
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
    return fillText(decode_text::endedEarlyPattern, {std::to_string(read), std::to_string(announced)});
}

} // namespace

DecodeButtonPress pressDecodeButton(DecodeControl& control) {
    DecodeState state = control.state.load();
    for (;;) {
        DecodeButtonPress press{};
        switch (state) {
        case DecodeState::idle:
            press = {DecodeState::selectingRegion, decode_text::buttonSelectingRegion, true};
            control.clearStop(); // no job runs: the request was the last one's
            break;
        case DecodeState::selectingRegion:
            press = {DecodeState::decoding, decode_text::buttonDecoding, false};
            break;
        case DecodeState::decoding:
            press = {DecodeState::idle, decode_text::buttonIdle, false};
            break;
        }
        // The job may have ended (and gone back to idle) since the state was read: act on what holds.
        if (control.state.compare_exchange_weak(state, press.newState)) {
            if (state == DecodeState::decoding) {
                control.cancel();
            }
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

// One job, step by step: the source and the outputs chosen, the video opened with its sound started,
// the region chosen, the frames encoded, the outputs put in place. Each step either hands on to the
// next or ends the job with its outcome; a stop ends it through stopped() alone, whichever step
// sees it.
class DecodeRun {
public:
    DecodeRun(DecodeControl& control, const DecodeJobSettings& settings, DecodeUi& ui)
        : control_(control), settings_(settings), ui_(ui), geometry_(settings.geometry) {
        geometry_.writeCursor = 0;
    }

    DecodeOutcome run() {
        if (auto end = chooseOutputs()) {
            return *end;
        }
        if (auto end = openSource()) {
            return *end;
        }
        if (auto end = chooseRegion()) {
            return *end;
        }
        if (auto end = createBin()) {
            return *end;
        }
        const EncodePipelineResult result = encodeFrames();
        if (result.end != EncodePipelineResult::End::Finished) {
            return encodingEnded(result);
        }
        return finish(result.framesWritten);
    }

private:
    using End = EncodePipelineResult::End;

    DecodeOutcome endWith(DecodeOutcome outcome, std::string_view text) {
        return talveros::endWith(control_, ui_, outcome, text);
    }

    bool stopRequested() const { return control_.stopRequested(); }

    // ffmpeg is stopped and the temporaries are removed, before any message shows.
    void discardOutputs() {
        audio_.reset();
        if (bin_) {
            bin_->discard();
        }
    }

    // A failure: nothing of the job is left, earlier files are as they were.
    DecodeOutcome fail(DecodeOutcome outcome, std::string_view text) {
        discardOutputs();
        return endWith(outcome, text);
    }

    // The one end of a stop: a cancel is told, a quiet stop leaves the state and the button alone.
    DecodeOutcome stopped() {
        discardOutputs();
        if (control_.stopRequest() == DecodeStop::quiet) {
            return DecodeOutcome::EndedSilently;
        }
        return endWith(DecodeOutcome::Cancelled, decode_text::cancelled);
    }

    // "Failed to create the output file!" and why on a line of its own ("DIR: No such file or directory").
    DecodeOutcome outputFailed(const std::string& why) {
        return fail(DecodeOutcome::OutputFailed, std::string(decode_text::outputFailed) + '\n' + why);
    }

    // The file dialog, the options dialog, and the output folder, opened once: the sound and the
    // .BIN go to the same folder even if it is moved between them.
    std::optional<DecodeOutcome> chooseOutputs() {
        const auto chosen = ui_.chooseSourceFile();
        if (!chosen) {
            control_.state.store(DecodeState::idle);
            ui_.setDecodeButtonCaption(decode_text::buttonIdle);
            return DecodeOutcome::NoFileChosen;
        }
        source_ = absoluteOrSame(*chosen);

        DecodeOptions options;
        // The dialog starts from the video's own name, as a batch names its files.
        options.setFileName(source_.stem().string());
        ui_.editDecodeOptions(options);
        mode_ = options.colourMode();
        if (!mode_) {
            return endWith(DecodeOutcome::OptionsCancelled, decode_text::optionsCancelled);
        }
        const auto folder =
            settings_.outputFolder ? absoluteOrSame(*settings_.outputFolder) : source_.parent_path();
        binPath_ = folder / (options.fileName() + ".BIN");
        audioPath_ = folder / (options.fileName() + ".mp3");
        std::string error;
        outputFolder_ = OutputFolder::open(folder, error);
        if (!outputFolder_) {
            return outputFailed(error);
        }
        return std::nullopt;
    }

    // The video is opened first, before any temporary file is made: a file that is no video is told
    // so at once, and the sound is placed against the pictures the reader finds. The decoding reads
    // from this reader; ffmpeg starts on the sound at once, while the region is chosen.
    std::optional<DecodeOutcome> openSource() {
        reader_.emplace(
            source_, settings_.budgetShare, [this] { return stopRequested(); }, settings_.readerBudget);
        if (!reader_->isOpened()) {
            if (stopRequested()) {
                return stopped();
            }
            return fail(DecodeOutcome::OpenFailed, openFailedText(reader_->openError()));
        }
        silentVideo_ = settings_.audio && !reader_->facts().hasAudio;
        if (settings_.audio && !silentVideo_) {
            std::string error;
            auto audioFile = PendingFile::create(*outputFolder_, audioPath_.filename().string(), error);
            if (!audioFile) {
                return outputFailed(error);
            }
            ProcessRunner& runner = settings_.processRunner ? *settings_.processRunner : posixRunner_;
            audio_.emplace(runner, *outputFolder_, source_, soundAlignmentOf(reader_->facts()),
                           std::move(*audioFile), ui_);
        }
        return std::nullopt;
    }

    // The preview, while the state is selectingRegion; the job goes on once it is decoding.
    std::optional<DecodeOutcome> chooseRegion() {
        ui_.previewEncoding(geometry_, settings_.deviceType, *mode_);
        std::string openError;
        if (!runPreview(control_, source_, ui_, selection_, previewShown_, openError)) {
            return fail(DecodeOutcome::OpenFailed, openFailedText(openError));
        }
        if (stopRequested() || control_.state.load() != DecodeState::decoding) {
            return stopped();
        }
        releaseFreedMemory();
        return std::nullopt;
    }

    std::optional<DecodeOutcome> createBin() {
        std::string error;
        bin_ = PendingFile::create(*outputFolder_, binPath_.filename().string(), error);
        if (!bin_) {
            return outputFailed(error);
        }
        reader_->retrieveOnlyKept();
        if (audio_) {
            audio_->reportStartFailure();
        }
        return std::nullopt;
    }

    // The first frame, read while the encoder's maps are built for the frame size the file gives (a
    // first frame of another size that changes the circle gets maps of its own) and a picture is
    // made for the frame to be copied into; then the pipeline, from that frame to the last.
    EncodePipelineResult encodeFrames() {
        const float frameRate = reader_->frameRate();
        announcedFrames_ = reader_->frameCount();
        const std::int64_t expectedFrames = FrameRateReduction::keptFrames(frameRate, announcedFrames_);
        const cv::Size announcedSize = reader_->frameSize();
        const Region announced = regionFor(announcedSize, selection_, previewShown_, settings_);
        const ColourMode mode = *mode_;
        auto building = std::async(std::launch::async, [&] {
            return FrameEncoder(geometry_, settings_.deviceType, mode, announced);
        });
        auto makingPicture = std::async(std::launch::async, [&] { return newFramePicture(announcedSize); });
        FrameRateReduction reduction(frameRate);
        cv::Mat first;
        bool haveFirst = false;
        try {
            if (reader_->grab()) {
                first = makingPicture.get();
                haveFirst = reader_->retrieve(first) && !first.empty();
            }
        } catch (const cv::Exception&) {
            haveFirst = false;
        }
        counted_.emplace(*reader_, haveFirst ? 1 : 0);
        EncodePipelineResult result;
        if (!haveFirst) {
            if (stopRequested()) {
                result.end = End::Stopped;
                return result;
            }
            // A video that opens but gives no frame (a file cut short in its first frame, a stream
            // with only its header) makes no .BIN: an empty one would replace a good earlier file.
            result.end = End::ReadFailed;
            const std::string why = reader_->readError();
            result.error = why.empty() ? std::string(decode_text::noFrameRead)
                                       : fillText(decode_text::noFrameReadPattern, {why});
            return result;
        }
        reduction.keepNext(); // the first frame is always kept
        FrameEncoder encoder = building.get();
        if (const Region region = regionFor(first.size(), selection_, previewShown_, settings_);
            region != encoder.region()) {
            encoder = FrameEncoder(geometry_, settings_.deviceType, mode, region);
        }
        EncodePipelineHooks hooks;
        hooks.keepGoing = [this] { return !stopRequested(); };
        hooks.write = [this](std::span<const std::uint8_t> frame) { return bin_->append(frame); };
        hooks.progress = [this, expectedFrames](const cv::Mat& frame, std::int64_t done) {
            ui_.showProgress(frame, done, std::max(expectedFrames, done));
        };
        // The .BIN goes to disk while the pipeline winds down and ffmpeg finishes.
        hooks.allWritten = [this] { bin_->startFlush(); };
        const int threads = settings_.encoderThreads > 0 ? settings_.encoderThreads : defaultEncoderThreads();
        return runEncodePipeline(*counted_, reduction, std::move(first), encoder, threads, hooks,
                                 settings_.picturesBudget);
    }

    // The frames did not all go into the .BIN: a stop, or what failed.
    DecodeOutcome encodingEnded(const EncodePipelineResult& result) {
        switch (result.end) {
        case End::Stopped:
            return stopped();
        case End::WriteFailed: {
            const int error = bin_->writeError();
            discardOutputs();
            return endWith(DecodeOutcome::OutputFailed, writeFailedText(error));
        }
        default:
            discardOutputs();
            return endDecodeFailed(control_, ui_, result.error);
        }
    }

    // The companion is complete before "Finished.", and a cancel while waiting for it still cancels;
    // then both files go under their names.
    DecodeOutcome finish(std::int64_t framesWritten) {
        const auto audioEnd = audio_ ? audio_->finish([this] { return !stopRequested(); },
                                                      static_cast<double>(framesWritten) / 12.0)
                                     : AudioCompanion::Finish::Missing;
        if (stopRequested()) {
            return stopped();
        }
        if (audioEnd == AudioCompanion::Finish::DiskFull) {
            return fail(DecodeOutcome::OutputFailed, writeFailedText(ENOSPC));
        }
        std::string error;
        const bool audioReady = audioEnd == AudioCompanion::Finish::Ready;
        if (!putInPlace(*bin_, audioReady ? &audio_->file() : nullptr, audioPath_, ui_, error)) {
            return fail(DecodeOutcome::OutputFailed, error);
        }
        if (silentVideo_) {
            ui_.videoHasNoSound();
        }
        ui_.binReady(binPath_, settings_.deviceType);
        std::string finished(decode_text::finished);
        if (const auto note = endedEarlyNote(counted_->read(), announcedFrames_)) {
            const std::string why = reader_->readError();
            finished += '\n' + (why.empty() ? *note
                                            : fillText(decode_text::endedEarlyReaderPattern,
                                                       {std::to_string(counted_->read()),
                                                        std::to_string(announcedFrames_), why}));
        }
        return endWith(DecodeOutcome::Finished, finished);
    }

    DecodeControl& control_;
    const DecodeJobSettings& settings_;
    DecodeUi& ui_;
    DeviceGeometry geometry_; // the job's own copy, its write cursor at the start

    std::filesystem::path source_;
    std::optional<ColourMode> mode_;
    std::filesystem::path binPath_;
    std::filesystem::path audioPath_;
    RegionSelection selection_;
    bool previewShown_ = false;
    bool silentVideo_ = false;
    std::int64_t announcedFrames_ = 0;

    // In the order they are made, so they go in the opposite one: the temporaries and ffmpeg first,
    // the reader, the folder last.
    std::optional<OutputFolder> outputFolder_;
    std::optional<VideoFileSource> reader_;
    std::optional<CountedFrames> counted_;
    PosixProcessRunner posixRunner_;
    std::optional<AudioCompanion> audio_;
    std::optional<PendingFile> bin_;
};

} // namespace

DecodeOutcome runDecodeJob(DecodeControl& control, const DecodeJobSettings& settings, DecodeUi& ui) {
    try {
        return DecodeRun(control, settings, ui).run();
    } catch (const std::exception& e) {
        // The video reader or the encoder refused what it was given (a geometry no listed type has, a
        // frame it cannot convert). The temporary files and ffmpeg went with the job.
        return endDecodeFailed(control, ui, e.what());
    }
}

} // namespace talveros
