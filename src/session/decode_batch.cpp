#include "session/decode_batch.h"

#include "decode/decode_options.h"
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
// batch's observer, and the closing message is kept for the file's report.
class BatchJobUi final : public DecodeUi {
public:
    BatchJobUi(std::size_t index, const DecodeBatchFile& file, ColourMode mode, DecodeBatchObserver& observer)
        : index_(index), file_(file), mode_(mode), observer_(observer) {}

    std::optional<std::filesystem::path> chooseSourceFile() override { return file_.source; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName(file_.name);
        options.chooseMode(mode_);
    }
    void message(std::string_view text) override { message_ = text; }
    cv::Size previewCanvasSize() override { return {}; }
    void showPreview(const cv::Mat&) override {}
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }
    void showProgress(const cv::Mat&, std::int64_t done, std::int64_t expected) override {
        observer_.fileProgress(index_, done, expected);
    }
    void audioCompanionMissing(std::string_view reason) override {
        observer_.fileNote(index_,
                           "no sound companion (" + std::string(reason) + "); the .BIN is made without it");
    }
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override {
        observer_.fileNote(index_, earlierAudioCompanionKeptText(earlier, keptAs));
    }

    const std::string& lastMessage() const { return message_; }

private:
    std::size_t index_;
    const DecodeBatchFile& file_;
    ColourMode mode_;
    DecodeBatchObserver& observer_;
    std::string message_;
};

} // namespace

int defaultDecodeJobs() {
    return std::clamp((allowedProcessors() + 1) / 2, 1, 8);
}

struct DecodeBatch::Slot {
    DecodeBatchFile file;
    std::atomic<int> state{decode_state::decoding};
};

DecodeBatch::DecodeBatch(DecodeBatchRequest request, std::function<DecodeJobSettings()> jobSettings)
    : request_(std::move(request)), jobSettings_(std::move(jobSettings)) {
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
            file.message = "its output " + file.bin.filename().string() + " is that of " +
                           earlier->second.string() + " too";
        } else {
            ++runnable;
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
    std::lock_guard lock(mutex_);
    stopped_ = true;
    for (auto& slot : slots_) {
        slot->state.store(decode_state::idle);
    }
}

std::vector<DecodeBatchFile> DecodeBatch::run(DecodeBatchObserver& observer) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        if (slots_[i]->file.end == DecodeBatchFile::End::Refused) {
            observer.fileEnded(i, slots_[i]->file);
        }
    }
    // Each job gets its part of the processors: the encoders of all jobs together are about what one
    // job alone would start.
    const int encoders = std::max(1, allowedProcessors() / jobs_ - 1);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < slots_.size(); i = next++) {
            Slot& slot = *slots_[i];
            DecodeBatchFile& file = slot.file;
            if (file.end == DecodeBatchFile::End::Refused) {
                continue;
            }
            bool stopped = false;
            {
                std::lock_guard lock(mutex_);
                stopped = stopped_;
            }
            if (!stopped) {
                DecodeJobSettings settings = jobSettings_();
                settings.region.reset();
                settings.outputFolder = file.bin.parent_path();
                settings.audio = request_.audio;
                settings.encoderThreads = encoders;
                settings.picturesBudget /= static_cast<std::size_t>(jobs_);
                settings.budgetShare = jobs_;
                BatchJobUi ui(i, file, request_.mode, observer);
                const DecodeOutcome outcome = runDecodeJob(slot.state, settings, ui);
                file.outcome = outcome;
                file.end = endOf(outcome);
                file.message = ui.lastMessage();
            } else {
                file.end = DecodeBatchFile::End::NotStarted;
            }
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
