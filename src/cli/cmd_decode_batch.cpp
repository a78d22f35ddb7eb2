// talveros-cli decode with several inputs: one set of options, each output named after its input,
// several jobs at once, a line per finished file and a summary.
#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/fan_link.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"

#include "session/decode_batch.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <ostream>

namespace talveros::cli {
namespace {

using Clock = std::chrono::steady_clock;
using End = DecodeBatchFile::End;

// The message of a job on one line: what followed on lines of its own (a reason, a note) follows
// after a blank.
std::string oneLine(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    return text;
}

// The lines of a batch on the terminal: a line per finished file (stdout when it was made, stderr
// otherwise), notes on stderr, and an overall progress line on stderr when it is a terminal.
class BatchReport final : public DecodeBatchObserver {
public:
    BatchReport(CliContext& context, std::size_t files, bool bar)
        : context_(context), fraction_(files, 0.0), bar_(bar) {}

    void fileProgress(std::size_t index, std::int64_t done, std::int64_t expected) override {
        std::lock_guard lock(mutex_);
        fraction_[index] =
            expected > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(expected)) : 0.0;
        drawLocked(false);
    }

    void fileNote(std::size_t index, const std::string& text) override {
        std::lock_guard lock(mutex_);
        line_.finish();
        context_.err << "note: " << sourceNames_.at(index) << ": " << text << '\n';
    }

    void fileEnded(std::size_t index, const DecodeBatchFile& file) override {
        std::lock_guard lock(mutex_);
        line_.finish();
        fraction_[index] = 1.0;
        ++ended_;
        const std::string source = file.source.string();
        switch (file.end) {
        case End::Finished:
            context_.out << source << " -> " << file.bin.string() << ": " << oneLine(file.message) << '\n'
                         << std::flush;
            break;
        case End::Refused:
            context_.err << "talveros-cli decode: " << source << ": " << oneLine(file.message)
                         << " (the name \"" << file.name << "\" is refused); skipped\n";
            break;
        case End::NotStarted:
            context_.err << "talveros-cli decode: " << source << ": not started\n";
            break;
        default:
            context_.err << "talveros-cli decode: " << source << ": " << oneLine(file.message) << '\n';
            break;
        }
        drawLocked(true);
    }

    // Ends the progress line, so that what follows starts a line of its own.
    void finish() {
        std::lock_guard lock(mutex_);
        line_.finish();
    }

    void setSources(const std::vector<std::filesystem::path>& sources) {
        for (const auto& source : sources) {
            sourceNames_.push_back(source.string());
        }
    }

private:
    void drawLocked(bool force) {
        if (!bar_ || fraction_.empty()) {
            return;
        }
        double sum = 0;
        for (const double f : fraction_) {
            sum += f;
        }
        const double fraction = sum / static_cast<double>(fraction_.size());
        const double elapsed = std::chrono::duration<double>(Clock::now() - started_).count();
        char text[160];
        std::snprintf(text, sizeof text, "%s %zu/%zu files %3d%%  %.1f s", progressBar(fraction, 30).c_str(),
                      ended_, fraction_.size(), static_cast<int>(fraction * 100), elapsed);
        line_.draw(text, force);
    }

    CliContext& context_;
    std::mutex mutex_;
    std::vector<double> fraction_;
    std::vector<std::string> sourceNames_;
    std::size_t ended_ = 0;
    bool bar_;
    ProgressLine line_{context_.err};
    Clock::time_point started_ = Clock::now();
};

} // namespace

int runDecodeBatch(CliContext& context, const ParsedOptions& options) {
    if (options.has("--name") || options.has("--region")) {
        throw UsageError("--name and --region go with a single INPUT; with several, each output is named "
                         "after its input and shows the default circle");
    }
    const std::uint8_t type = listedTypeOption(options);
    const std::string modeText = requiredOption(options, "--mode");
    const auto mode = parseColourMode(modeText);
    if (!mode) {
        throw UsageError("--mode is colorful, common or highlight, not \"" + modeText + "\"");
    }
    DecodeBatchRequest request;
    for (const auto& input : options.positionals()) {
        request.sources.emplace_back(input);
    }
    request.mode = *mode;
    if (const auto folder = options.value("--output-dir")) {
        request.outputFolder = *folder;
    }
    request.audio = !options.has("--no-audio");
    request.jobs = static_cast<int>(options.integer("--jobs", 1, 64).value_or(0));

    const bool bar = progressWanted(context.err, options.has("--quiet"));
    BatchReport report(context, request.sources.size(), bar);
    report.setSources(request.sources);
    FanLink device(context);
    device.session.setDeviceType(type);
    const auto batch = device.session.decodeBatch(std::move(request));
    // Ctrl-C, SIGTERM and SIGHUP (a closed terminal) stop every job alike: their temporaries go,
    // earlier files stay; the exit status says which came, 128 + its number.
    std::atomic<int> stoppedBy{0};
    std::vector<DecodeBatchFile> files;
    {
        StopSignals::Handler interrupts(context.stop, [&](int signal) {
            int none = 0;
            stoppedBy.compare_exchange_strong(none, signal);
            batch->stop();
        });
        files = batch->run(report);
    }
    report.finish();

    const int stopStatus = 128 + (stoppedBy.load() != 0 ? stoppedBy.load() : SIGINT);
    int status = exit_code::ok;
    std::size_t made = 0;
    std::size_t failed = 0;
    std::size_t refused = 0;
    std::size_t stopped = 0;
    for (const auto& file : files) {
        int fileStatus = exit_code::ok;
        switch (file.end) {
        case End::Finished:
            ++made;
            break;
        case End::Failed:
            ++failed;
            fileStatus = exit_code::unreachable;
            break;
        case End::Refused:
            ++refused;
            fileStatus = exit_code::usage;
            break;
        case End::Cancelled:
        case End::NotStarted:
            ++stopped;
            fileStatus = stopStatus;
            break;
        }
        status = std::max(status, fileStatus);
    }
    context.out << files.size() << " files: " << made << " made, " << failed << " failed, " << refused
                << " refused, " << stopped << " stopped\n"
                << std::flush;
    return status;
}

} // namespace talveros::cli
