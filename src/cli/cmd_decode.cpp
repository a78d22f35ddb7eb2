// talveros-cli decode: a video becomes NAME.BIN with its NAME.mp3 sound companion, from a terminal.
#include "cli/cli_host_ui.h"
#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"
#include "cli/worker_end.h"
#include "i18n/terminal_text.h"

#include "decode/decode_job.h"
#include "decode/decode_options.h"
#include "decode/decode_texts.h"
#include "decode/device_geometry.h"
#include "decode/level_curve.h"
#include "session/host_session.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <optional>
#include <ostream>

namespace talveros::cli {
namespace {

using Clock = std::chrono::steady_clock;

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
    void message(std::string_view source) override {
        endBar();
        const std::string translated = i18n::translatedUtf8(source);
        std::string_view text = translated;
        const std::string finished = i18n::translatedUtf8(decode_text::finished);
        // "Finished." goes to stdout; a note after it (a video that ended early) is a warning.
        if (text.starts_with(finished)) {
            context_.out << finished << '\n';
            text.remove_prefix(finished.size());
            if (text.starts_with('\n')) {
                context_.err << "warning: " << text.substr(1) << '\n';
            }
            return;
        }
        context_.err << text << '\n';
    }
    cv::Size previewCanvasSize() override { return {}; }
    void showPreview(const cv::Mat&) override {}
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override { return {}; }

    void showProgress(const cv::Mat&, std::int64_t done, std::int64_t total) override {
        if (!bar_) {
            return;
        }
        const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
        const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
        char line[160];
        std::snprintf(line, sizeof line, "%s %lld/%lld frames %3d%%  %.1f s  %.1fx real time",
                      progressBar(fraction, 30).c_str(), static_cast<long long>(done),
                      static_cast<long long>(total), total > 0 ? static_cast<int>(done * 100 / total) : 0,
                      elapsed, elapsed > 0 ? static_cast<double>(done) / 12.0 / elapsed : 0.0);
        line_.draw(line, done <= 1 || done >= total);
    }

    void audioCompanionMissing(std::string_view reason) override {
        endBar();
        context_.err << "warning: no sound companion (" << reason << "); the .BIN is made without it\n";
    }
    void videoHasNoSound() override {
        endBar();
        context_.err << "note: " << decode_text::noSound << '\n';
    }
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override {
        endBar();
        context_.err << "note: " << earlierAudioCompanionKeptText(earlier, keptAs) << '\n';
    }

private:
    void endBar() { line_.finish(); }

    CliContext& context_;
    std::filesystem::path input_;
    std::string name_;
    ColourMode mode_;
    bool bar_;
    ProgressLine line_{context_.err};
    Clock::time_point started_ = Clock::now();
};

// The end of the session's decode job: its outcome once its thread has returned.
class JobEnd final : public WorkerEnd<DecodeOutcome> {
public:
    JobEnd() : WorkerEnd(SessionWorker::decode) {}
    void decodeEnded(const DecodeJobEnd& end) override { keep(end.outcome); }
};

} // namespace

int runDecode(CliContext& context, const ParsedOptions& options) {
    if (options.positionals().size() > 1) {
        return runDecodeBatch(context, options);
    }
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

    SessionOptions sessionOptions;
    sessionOptions.decodePreview = false;
    if (options.has("--region")) {
        sessionOptions.decodeRegion = regionOption(requiredOption(options, "--region"));
    }
    if (const auto folder = options.value("--output-dir")) {
        sessionOptions.decodeOutputFolder = std::filesystem::path(*folder);
    }
    sessionOptions.decodeAudio = !options.has("--no-audio");

    const bool bar = progressWanted(context.err, options.has("--quiet"));
    CliHostUi hostUi(context.err);
    CliWorkerUi uploadUi(hostUi);
    CliDecodeUi ui(context, input, name, *mode, bar);
    PortGate gate;
    JobEnd end;
    // Never started: a decode needs no fan.
    HostSession session(context.settings, SessionPorts{hostUi, uploadUi, ui, gate},
                        std::move(sessionOptions));
    session.setDeviceType(type);
    session.addObserver(end);
    // Ctrl-C, SIGTERM (a service manager, `kill`) and SIGHUP (the terminal closed) cancel alike:
    // temporaries removed, ffmpeg stopped, earlier files kept; the exit status says which came, 128 +
    // its number.
    std::atomic<int> stoppedBy{0};
    std::optional<DecodeOutcome> outcome;
    {
        StopSignals::Handler interrupts(context.stop, [&](int signal) {
            int none = 0;
            stoppedBy.compare_exchange_strong(none, signal);
            session.stopDecode();
        });
        if (session.decodeFile(input)) {
            outcome = end.wait();
        }
    }
    session.close();
    session.removeObserver(end);
    switch (outcome.value_or(DecodeOutcome::EndedSilently)) {
    case DecodeOutcome::Finished:
        return exit_code::ok;
    case DecodeOutcome::Cancelled:
        return stoppedBy.load() != 0 ? 128 + stoppedBy.load() : exit_code::interrupted;
    default:
        return exit_code::unreachable;
    }
}

} // namespace talveros::cli
