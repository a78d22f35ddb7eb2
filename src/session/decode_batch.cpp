#include "session/decode_batch.h"

#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "decode/decode_ui.h"
#include "decode/processor_count.h"

#include <algorithm>
#include <map>
#include <system_error>
#include <thread>

namespace talveros {
namespace {

std::filesystem::path absoluteOrSame(const std::filesystem::path& path) {
    std::error_code error;
    auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal();
}

DecodeBatchFile::End endOf(DecodeOutcome outcome) {
    switch (outcome) {
    case DecodeOutcome::Finished:
        return DecodeBatchFile::End::Finished;
    case DecodeOutcome::Cancelled:
    case DecodeOutcome::EndedSilently:
        return DecodeBatchFile::End::Cancelled;
    case DecodeOutcome::NoFileChosen:
    case DecodeOutcome::OptionsCancelled:
        return DecodeBatchFile::End::Refused;
    default:
        return DecodeBatchFile::End::Failed;
    }
}

// One job's front end: the source and the options are the batch's, progress and notes go to the
// batch's observer, and the closing message is kept for the file's report. A job that chooses its
// region hands its preview to the observer's region calls; the others show none.
class BatchJobUi final : public DecodeUi {
public:
    BatchJobUi(std::size_t index, const DecodeBatchFile& file, ColourMode mode, bool choosing,
               DecodeBatchObserver& observer)
        : index_(index), file_(file), mode_(mode), choosing_(choosing), observer_(observer) {}

    std::optional<std::filesystem::path> chooseSourceFile() override { return file_.source; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName(file_.name);
        options.chooseMode(mode_);
    }
    void message(std::string_view text) override { message_ = text; }
    cv::Size previewCanvasSize() override {
        return choosing_ ? observer_.regionCanvasSize(index_) : cv::Size();
    }
    void showPreview(const cv::Mat& canvas) override {
        if (choosing_) {
            observer_.showRegionPreview(index_, canvas);
        }
    }
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override {
        return choosing_ ? observer_.takeRegionMouseEvents(index_) : std::vector<PreviewMouseEvent>{};
    }
    void previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) override {
        if (choosing_) {
            observer_.regionPreviewEncoding(index_, geometry, deviceType, mode);
        }
    }
    void showFanView(const cv::Mat& frame, const Region& region) override {
        if (choosing_) {
            observer_.showRegionFanView(index_, frame, region);
        }
    }
    void showProgress(const cv::Mat&, std::int64_t done, std::int64_t expected) override {
        observer_.fileProgress(index_, done, expected);
    }
    void audioCompanionMissing(std::string_view reason) override {
        observer_.fileNote(index_, fillText(decode_text::batchNoCompanionPattern, {reason}));
    }
    void videoHasNoSound() override { observer_.fileNote(index_, std::string(decode_text::noSound)); }
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override {
        observer_.fileNote(index_, earlierAudioCompanionKeptText(earlier, keptAs));
    }

    const std::string& lastMessage() const { return message_; }

private:
    std::size_t index_;
    const DecodeBatchFile& file_;
    ColourMode mode_;
    bool choosing_;
    DecodeBatchObserver& observer_;
    std::string message_;
};

} // namespace

int defaultDecodeJobs() {
    return std::clamp((allowedProcessors() + 1) / 2, 1, 8);
}

struct DecodeBatch::Slot {
    DecodeBatchFile file;
    DecodeControl control;
    // Guarded by the batch's mutex.
    bool chooses = false; // its region is to be chosen when it starts
    bool running = false; // its job runs
    bool again = false;   // its job was stopped to start again choosing its region
    bool chosen = false;  // its region was chosen and confirmed
};

DecodeBatch::DecodeBatch(DecodeBatchRequest request, std::function<DecodeJobSettings()> jobSettings,
                         std::function<void(bool)> running)
    : request_(std::move(request)), jobSettings_(std::move(jobSettings)), running_(std::move(running)) {
    // Two sources that would make the same NAME.BIN: the later one is skipped, so that neither
    // replaces the other's output unseen.
    std::map<std::filesystem::path, std::filesystem::path> taken;
    std::size_t runnable = 0;
    for (const auto& source : request_.sources) {
        auto slot = std::make_unique<Slot>();
        DecodeBatchFile& file = slot->file;
        file.source = source;
        file.name = source.filename().stem().string();
        const auto folder = request_.outputFolder ? absoluteOrSame(*request_.outputFolder)
                                                  : absoluteOrSame(source).parent_path();
        file.bin = folder / (file.name + ".BIN");
        if (const auto refusal = DecodeOptions::checkName(file.name)) {
            file.end = DecodeBatchFile::End::Refused;
            file.message = *refusal;
        } else if (const auto [earlier, added] = taken.try_emplace(file.bin, source); !added) {
            file.end = DecodeBatchFile::End::Refused;
            file.message = fillText(decode_text::batchSameOutputPattern,
                                    {file.bin.filename().string(), earlier->second.string()});
        } else {
            ++runnable;
            pending_.push_back(slots_.size());
        }
        slots_.push_back(std::move(slot));
    }
    runnable = std::max<std::size_t>(runnable, 1);
    if (request_.jobs > 0) {
        jobs_ = static_cast<int>(std::min(runnable, static_cast<std::size_t>(request_.jobs)));
    } else {
        // As few jobs as finish the files in the same number of rounds, so the last round is not
        // left to a job or two while the processors wait: 8 files with up to 5 jobs run 4 and 4.
        const auto most = static_cast<std::size_t>(defaultDecodeJobs());
        const std::size_t rounds = (runnable + most - 1) / most;
        jobs_ = static_cast<int>((runnable + rounds - 1) / rounds);
    }
}

DecodeBatch::~DecodeBatch() = default;

void DecodeBatch::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        for (auto& slot : slots_) {
            slot->control.cancel();
        }
    }
    turn_.notify_all();
}

bool DecodeBatch::chooseRegion(std::size_t index) {
    std::lock_guard lock(mutex_);
    if (stopped_ || index >= slots_.size()) {
        return false;
    }
    Slot& slot = *slots_[index];
    if (slot.chooses || slot.again || slot.chosen) {
        return false; // asked for already
    }
    if (const auto waiting = std::find(pending_.begin(), pending_.end(), index); waiting != pending_.end()) {
        pending_.erase(waiting);
        pending_.push_front(index);
        slot.chooses = true;
        return true;
    }
    // A job that decodes with the default circle ends at its next frame; one that is already ending
    // (its state gone back to idle) ends as it would have.
    DecodeState decoding = DecodeState::decoding;
    if (slot.running && slot.control.state.compare_exchange_strong(decoding, DecodeState::idle)) {
        slot.control.cancel();
        slot.again = true;
        return true;
    }
    return false;
}

bool DecodeBatch::confirmRegion() {
    {
        std::lock_guard lock(mutex_);
        if (!choosing_) {
            return false;
        }
        DecodeState selecting = DecodeState::selectingRegion;
        if (!slots_[*choosing_]->control.state.compare_exchange_strong(selecting, DecodeState::decoding)) {
            return false;
        }
        slots_[*choosing_]->chooses = false;
        slots_[*choosing_]->chosen = true;
        choosing_.reset();
    }
    turn_.notify_all();
    return true;
}

DecodeBatch::Pending::iterator DecodeBatch::nextToStartLocked() {
    return std::find_if(pending_.begin(), pending_.end(),
                        [this](std::size_t i) { return !slots_[i]->chooses || !choosing_; });
}

std::vector<DecodeBatchFile> DecodeBatch::run(DecodeBatchObserver& observer) {
    if (running_) {
        running_(true);
    }
    // The end is told however run() ends.
    struct TellsEnd {
        const std::function<void(bool)>& running;
        ~TellsEnd() {
            if (running) {
                running(false);
            }
        }
    };
    const TellsEnd tellsEnd{running_};
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]->file.end == DecodeBatchFile::End::Refused) {
            observer.fileEnded(i, slots_[i]->file);
        }
    }
    // Each job gets its part of the processors: the encoders of all jobs together are about what one
    // job alone would start.
    const int encoders = std::max(1, allowedProcessors() / jobs_ - 1);
    const auto work = [&] {
        for (;;) {
            std::size_t i = 0;
            bool start = false;
            bool chooses = false;
            {
                std::unique_lock lock(mutex_);
                // A file whose region is to be chosen waits while another chooses; the rest go on.
                turn_.wait(lock, [&] {
                    return stopped_ || pending_.empty() || nextToStartLocked() != pending_.end();
                });
                if (pending_.empty()) {
                    return;
                }
                const auto next = stopped_ ? pending_.begin() : nextToStartLocked();
                i = *next;
                pending_.erase(next);
                Slot& slot = *slots_[i];
                start = !stopped_;
                if (start) {
                    slot.running = true;
                    chooses = slot.chooses;
                    if (chooses) {
                        choosing_ = i;
                    }
                    slot.control.clearStop();
                    slot.control.state.store(chooses ? DecodeState::selectingRegion : DecodeState::decoding);
                }
            }
            Slot& slot = *slots_[i];
            DecodeBatchFile& file = slot.file;
            if (!start) {
                file.end = DecodeBatchFile::End::NotStarted;
                observer.fileEnded(i, file);
                continue;
            }
            if (chooses) {
                observer.fileChoosingRegion(i);
            }
            DecodeJobSettings settings = jobSettings_();
            settings.region.reset();
            settings.outputFolder = file.bin.parent_path();
            settings.audio = request_.audio;
            settings.encoderThreads = encoders;
            settings.picturesBudget /= static_cast<std::size_t>(jobs_);
            settings.budgetShare = jobs_;
            BatchJobUi ui(i, file, request_.mode, chooses, observer);
            const DecodeOutcome outcome = runDecodeJob(slot.control, settings, ui);
            bool again = false;
            {
                std::lock_guard lock(mutex_);
                slot.running = false;
                if (choosing_ == i) {
                    choosing_.reset(); // ended while choosing: the next may choose
                }
                // Stopped for its region to be chosen: it starts again first, and this end is not its
                // own. A stop of the whole batch meanwhile makes it an ordinary cancel.
                again = slot.again && outcome == DecodeOutcome::Cancelled && !stopped_;
                slot.again = false;
                slot.chooses = again;
                if (again) {
                    pending_.push_front(i);
                }
            }
            turn_.notify_all();
            if (again) {
                continue;
            }
            file.outcome = outcome;
            file.end = endOf(outcome);
            file.message = ui.lastMessage();
            observer.fileEnded(i, file);
        }
    };
    {
        std::vector<std::jthread> workers;
        for (int j = 1; j < jobs_; ++j) {
            workers.emplace_back(work);
        }
        work();
    }
    std::vector<DecodeBatchFile> files;
    files.reserve(slots_.size());
    for (const auto& slot : slots_) {
        files.push_back(slot->file);
    }
    return files;
}

} // namespace talveros
