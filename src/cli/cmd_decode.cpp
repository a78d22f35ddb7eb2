// talveros-cli decode: a video becomes NAME.BIN with its NAME.mp3 sound companion, from a terminal.
#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/options.h"

#include "decode/decode_job.h"
#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "decode/device_geometry.h"
#include "decode/level_curve.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <ostream>
#include <unistd.h>

namespace talveros::cli {
namespace {

using Clock = std::chrono::steady_clock;

// The decode state Ctrl-C sets back to idle; only a lock-free atomic store happens in the handler.
std::atomic<std::atomic<int>*> interruptTarget{nullptr};
static_assert(std::atomic<std::atomic<int>*>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

extern "C" void cancelOnInterrupt(int) {
    if (auto* state = interruptTarget.load()) {
        state->store(decode_state::idle);
    }
}

// SIGINT cancels the job while this object lives; the previous handling comes back afterwards.
class InterruptCancels {
public:
    explicit InterruptCancels(std::atomic<int>& state) {
        interruptTarget.store(&state);
        struct sigaction action {};
        action.sa_handler = cancelOnInterrupt;
        action.sa_flags = SA_RESTART; // reads in the video reader go on; the job stops at the next frame
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptCancels() {
        sigaction(SIGINT, &previous_, nullptr);
        interruptTarget.store(nullptr);
    }
    InterruptCancels(const InterruptCancels&) = delete;
    InterruptCancels& operator=(const InterruptCancels&) = delete;

private:
    struct sigaction previous_ {};
};

// The terminal side of a decode job: the choices come from the command line, messages go to the
// streams, and a progress bar is drawn on stderr when it is a terminal.
class CliDecodeUi final : public DecodeUi {
public:
    CliDecodeUi(CliContext& context, std::filesystem::path input, std::string name, ColourMode mode, bool bar)
        : context_(context), input_(std::move(input)), name_(std::move(name)), mode_(mode), bar_(bar) {}

    std::optional<std::filesystem::path> chooseSourceFile() override { return input_; }
    void editDecodeOptions(DecodeOptions& options) override {
        options.setFileName(name_);
        options.chooseMode(mode_);
    }
    void message(std::string_view text) override {
        endBar();
        (text == decode_text::finished ? context_.out : context_.err) << text << '\n';
    }
    cv::Size previewCanvasSize() override { return {}; }
    void showPreview(const cv::Mat&) override {}
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }

    void showProgress(const cv::Mat&, std::int64_t done, std::int64_t total) override {
        if (!bar_) {
            return;
        }
        const auto now = Clock::now();
        if (drawn_ && done < total && now - lastDrawn_ < std::chrono::milliseconds(100)) {
            return;
        }
        lastDrawn_ = now;
        drawn_ = true;
        const double elapsed = std::chrono::duration<double>(now - started_).count();
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 0;
        constexpr int width = 30;
        const int filled = total > 0 ? static_cast<int>(done * width / total) : 0;
        char line[160];
        std::snprintf(line, sizeof line, "\r[%s%s] %lld/%lld frames %3d%%  %.1f s  %.1fx real time ",
                      std::string(static_cast<std::size_t>(filled), '#').c_str(),
                      std::string(static_cast<std::size_t>(width - filled), '.').c_str(),
                      static_cast<long long>(done), static_cast<long long>(total), percent, elapsed,
                      elapsed > 0 ? static_cast<double>(done) / 12.0 / elapsed : 0.0);
        context_.err << line << std::flush;
    }

    void audioCompanionMissing(std::string_view reason) override {
        endBar();
        context_.err << "warning: no sound companion (" << reason << "); the .BIN is made without it\n";
    }

private:
    void endBar() {
        if (drawn_) {
            context_.err << '\n';
            drawn_ = false;
        }
    }

    CliContext& context_;
    std::filesystem::path input_;
    std::string name_;
    ColourMode mode_;
    bool bar_;
    bool drawn_ = false;
    Clock::time_point started_ = Clock::now();
    Clock::time_point lastDrawn_;
};

} // namespace

int runDecode(CliContext& context, const std::vector<std::string>& args) {
    const auto options = parseOptions(args, {{"--name", true},
                                             {"--type", true},
                                             {"--mode", true},
                                             {"--region", true},
                                             {"--output-dir", true},
                                             {"--no-audio"},
                                             {"--quiet"}});
    const std::string input = onePositional(options, "video file");
    // An empty name gets the options dialog's own message, not a missing-option one.
    const std::string name =
        options.has("--name") ? options.value("--name").value_or("") : requiredOption(options, "--name");
    if (const auto refusal = DecodeOptions::checkName(name)) {
        throw UsageError(std::string(*refusal));
    }
    const std::uint8_t type = listedTypeOption(options);
    const std::string modeText = requiredOption(options, "--mode");
    const auto mode = parseColourMode(modeText);
    if (!mode) {
        throw UsageError("--mode is colorful, common or highlight, not \"" + modeText + "\"");
    }

    DecodeJobSettings settings;
    settings.deviceType = type;
    settings.geometry = *geometryForType(type);
    if (options.has("--region")) {
        settings.region = regionOption(requiredOption(options, "--region"));
    }
    if (const auto folder = options.value("--output-dir")) {
        settings.outputFolder = *folder;
    }
    settings.audio = !options.has("--no-audio");

    const bool bar = !options.has("--quiet") && &context.err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    CliDecodeUi ui(context, input, name, *mode, bar);
    std::atomic<int> decodeState{decode_state::decoding};
    DecodeOutcome outcome;
    {
        InterruptCancels interrupts(decodeState);
        outcome = runDecodeJob(decodeState, settings, ui);
    }
    switch (outcome) {
    case DecodeOutcome::Finished:
        return exit_code::ok;
    case DecodeOutcome::Cancelled:
        return exit_code::interrupted;
    default:
        return exit_code::unreachable;
    }
}

} // namespace talveros::cli
