// talveros-cli preview: a .BIN file as a video of what the fan shows, frame by frame at 12 frames per
// second, through ffmpeg; to watch a conversion before uploading it.
#include "cli/commands.h"
#include "cli/decode_options.h"
#include "cli/ffmpeg_video_writer.h"
#include "cli/options.h"
#include "cli/progress_line.h"
#include "cli/stop_signals.h"

#include "decode/bin_file.h"
#include "decode/pending_file.h"

#include <opencv2/imgproc.hpp>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <ostream>

namespace talveros::cli {
namespace {

constexpr int framesPerSecond = 12; // the fan's own rate: one frame per 1/12 s of the source
constexpr long smallestSize = 16;
constexpr long largestSize = 4096;

// The frames, the job's progress and its end, reported the way the other long commands do.
class PreviewReport {
public:
    PreviewReport(CliContext& context, bool bar) : context_(context), bar_(bar) {}

    void progress(std::int64_t done, std::int64_t total) {
        if (!bar_) {
            return;
        }
        char line[120];
        std::snprintf(line, sizeof line, "%s %lld/%lld frames %3d%%",
                      progressBar(static_cast<double>(done) / static_cast<double>(total), 30).c_str(),
                      static_cast<long long>(done), static_cast<long long>(total),
                      static_cast<int>(done * 100 / total));
        line_.draw(line, done == 0 || done == total);
    }

    std::ostream& error() {
        line_.finish();
        return context_.err << "talveros-cli preview: ";
    }
    std::ostream& out() {
        line_.finish();
        return context_.out;
    }

private:
    CliContext& context_;
    bool bar_;
    ProgressLine line_{context_.err};
};

} // namespace

int runPreview(CliContext& context, const ParsedOptions& options) {
    const std::string path = onePositional(options, ".BIN file");
    const std::uint8_t type = listedTypeOption(options);
    const std::string output = requiredOption(options, "-o");
    const auto format = videoFormatFor(output);
    if (!format) {
        throw UsageError("-o names an .mp4 or a .gif file (the extension picks the format), not \"" + output +
                         "\"");
    }
    const auto sizeOption = options.integer("--size", smallestSize, largestSize);
    if (sizeOption && *format == VideoFormat::Mp4 && *sizeOption % 2 != 0) {
        throw UsageError("--size must be even for an .mp4 (its colour format halves the picture), not " +
                         std::to_string(*sizeOption));
    }

    PreviewReport report(context, progressWanted(context.err, options.has("--quiet")));
    std::string error;
    const auto file = BinFile::open(path, type, error);
    if (!file) {
        report.error() << error << '\n';
        return exit_code::usage;
    }
    const auto& g = file->geometry();
    if (!file->wholeFrames()) {
        report.error() << path << " holds " << file->fileBytes() << " bytes, not a whole number of "
                       << g.frameBytes << "-byte frames of type " << int(type) << " (" << file->frameCount()
                       << " frames and " << file->trailingBytes()
                       << " bytes over): was it made for another type?\n";
        return exit_code::usage;
    }
    const std::int64_t frames = file->frameCount();
    if (frames == 0) {
        report.error() << path << " holds no frame\n";
        return exit_code::usage;
    }
    const int diameter = sizeOption ? static_cast<int>(*sizeOption) : 2 * g.pixelsPerLine;

    auto pending = PendingFile::create(output, error);
    if (!pending) {
        report.error() << "cannot write " << error << '\n';
        return exit_code::unreachable;
    }
    // Ctrl-C, SIGTERM and a hang-up (the terminal closed) cancel alike: ffmpeg ended, the temporary
    // removed, an earlier OUT kept; the exit status says which came (128 + its number).
    std::atomic<int> stoppedBy{0};
    const auto keepGoing = [&] { return stoppedBy.load() == 0; };
    const auto cancelled = [&] {
        report.error() << "cancelled; " << output << " was not written\n";
        return 128 + stoppedBy.load();
    };
    // Made before ffmpeg starts, so a signal from then on is ours to handle (ffmpeg, in a process
    // group of its own, never sees it and is stopped by us).
    StopSignals::Handler interrupts(context.stop, [&](int signal) {
        int none = 0;
        stoppedBy.compare_exchange_strong(none, signal);
    });

    auto ffmpeg = FfmpegVideoWriter::start(
        ffmpegVideoCommand(*format, diameter, diameter, framesPerSecond, pending->temporaryPath()), error);
    if (!ffmpeg) {
        report.error() << "cannot start " << error << " (is ffmpeg installed and on the PATH?)\n";
        return exit_code::unreachable;
    }
    const auto ffmpegFailed = [&](const std::string& what) {
        const std::string said = ffmpeg->errorOutput();
        report.error() << what << (said.empty() ? "" : ":\n" + said) << '\n';
        return exit_code::unreachable;
    };

    report.progress(0, frames);
    cv::Mat rgb;
    for (std::int64_t index = 0; index < frames; ++index) {
        if (!keepGoing()) {
            return cancelled();
        }
        const auto polar = file->readPolarFrame(index, error);
        if (!polar) {
            report.error() << error << '\n';
            return exit_code::unreachable;
        }
        cv::cvtColor(BinFile::renderRound(*polar, diameter), rgb, cv::COLOR_BGR2RGB);
        const std::span<const std::uint8_t> bytes(rgb.data, rgb.total() * rgb.elemSize());
        switch (ffmpeg->write(bytes, keepGoing)) {
        case FfmpegVideoWriter::WriteResult::Written:
            break;
        case FfmpegVideoWriter::WriteResult::Stopped:
            return cancelled();
        case FfmpegVideoWriter::WriteResult::Broken: {
            const auto status = ffmpeg->finish(keepGoing);
            if (!status) {
                return cancelled();
            }
            return ffmpegFailed("ffmpeg stopped reading the frames (status " + std::to_string(status->code) +
                                ")");
        }
        }
        report.progress(index + 1, frames);
    }
    const auto status = ffmpeg->finish(keepGoing);
    if (!status) {
        return cancelled();
    }
    if (!status->succeeded()) {
        return ffmpegFailed(status->exited ? "ffmpeg ended with status " + std::to_string(status->code)
                                           : "ffmpeg was ended by signal " + std::to_string(status->code));
    }
    if (!pending->commit(error)) {
        report.error() << "cannot write " << error << '\n';
        return exit_code::unreachable;
    }
    report.out() << "wrote " << output << ": " << frames << " frames of type " << int(type) << " at "
                 << framesPerSecond << " frames per second, " << diameter << " x " << diameter
                 << " pixels, as the fan shows them\n";
    return exit_code::ok;
}

} // namespace talveros::cli
