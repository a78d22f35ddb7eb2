// talveros-cli decode: a video becomes NAME.BIN with its NAME.mp3 sound companion, from a terminal.
#include "cli/commands.h"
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

Region parseRegion(const std::string& text) {
    Region region;
    int* const fields[] = {&region.centreX, &region.centreY, &region.radius};
    std::size_t start = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto comma = i < 2 ? text.find(',', start) : text.size();
        const auto value = comma == std::string::npos ? std::nullopt
                                                      : parseInteger(text.substr(start, comma - start),
                                                                     i < 2 ? -1000000 : 1, 1000000);
        if (!value) {
            throw UsageError("--region takes CX,CY,R in source pixels with a radius of at least 1, not \"" +
                             text + "\"");
        }
        *fields[i] = static_cast<int>(*value);
        start = comma + 1;
    }
    return region;
}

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
    if (options.positionals().size() != 1) {
        throw UsageError("decode takes one video file");
    }
    const auto name = options.value("--name");
    if (!name) {
        throw UsageError("--name is required");
    }
    if (const auto refusal = DecodeOptions::checkName(*name)) {
        throw UsageError(std::string(*refusal));
    }
    const auto type = options.integer("--type", 0, 255);
    if (!type) {
        throw UsageError("--type is required ('talveros-cli types' lists them)");
    }
    const auto geometry = geometryForType(static_cast<std::uint8_t>(*type));
    if (!geometry) {
        throw UsageError("unknown device type " + std::to_string(*type) +
                         " ('talveros-cli types' lists them)");
    }
    const auto modeText = options.value("--mode");
    const auto mode = modeText ? parseColourMode(*modeText) : std::nullopt;
    if (!mode) {
        throw UsageError("--mode takes colorful, common or highlight");
    }

    DecodeJobSettings settings;
    settings.deviceType = static_cast<std::uint8_t>(*type);
    settings.geometry = *geometry;
    if (const auto region = options.value("--region")) {
        settings.region = parseRegion(*region);
    }
    if (const auto folder = options.value("--output-dir")) {
        settings.outputFolder = *folder;
    }
    settings.audio = !options.has("--no-audio");

    const bool bar = !options.has("--quiet") && &context.err == &std::cerr && ::isatty(STDERR_FILENO) == 1;
    CliDecodeUi ui(context, options.positionals().front(), *name, *mode, bar);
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
