#include "compose/compose_job.h"

#include "decode/decode_job.h"
#include "decode/device_geometry.h"
#include "decode/encode_pipeline.h"
#include "decode/frame_picture.h"
#include "decode/frame_rate_reduction.h"
#include "decode/frame_source.h"
#include "decode/kept_file.h"
#include "decode/pending_file.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace talveros::compose {
namespace {

using namespace std::chrono_literals;
using End = ComposeJobResult::End;

// The composer's frames, one after another, as the encoding pipeline reads a video.
class ComposedFrames final : public FrameSource {
public:
    explicit ComposedFrames(const Composer& composer) : composer_(composer) {}
    bool grab() override {
        if (next_ >= composer_.frameCount()) {
            return false;
        }
        ++next_;
        return true;
    }
    bool retrieve(cv::Mat& frame) override {
        composer_.drawFrame(next_ - 1, frame);
        return true;
    }

private:
    const Composer& composer_;
    std::int64_t next_ = 0;
};

ComposeJobResult failed(End end, std::string error) {
    ComposeJobResult result;
    result.end = end;
    result.error = std::move(error);
    return result;
}

std::string writeFailed(const PendingFile& file, const std::string& fallback) {
    return file.writeError() != 0
               ? "cannot write " + file.finalPath().string() + ": " + std::strerror(file.writeError())
               : fallback;
}

bool isEarlierCompanion(const std::filesystem::path& audioPath) {
    std::error_code error;
    const auto status = std::filesystem::symlink_status(audioPath, error);
    return std::filesystem::exists(status) && !std::filesystem::is_directory(status);
}

} // namespace

std::filesystem::path audioCompanionOf(const std::filesystem::path& bin) {
    auto audio = bin;
    return audio.replace_extension(".mp3");
}

ComposeJobResult runComposeJob(const Composer& composer, const ComposeJobSettings& settings) {
    const auto keepGoing = [&] { return !settings.keepGoing || settings.keepGoing(); };
    const auto geometry = geometryForType(settings.deviceType);
    if (!geometry) {
        return failed(End::EncodeFailed, "type " + std::to_string(settings.deviceType) + " is not listed");
    }
    std::error_code ec;
    auto output = std::filesystem::absolute(settings.output, ec);
    if (ec) {
        output = settings.output;
    }
    const auto audioPath = audioCompanionOf(output);
    std::string error;
    const auto folder = OutputFolder::open(output.parent_path(), error);
    if (!folder) {
        return failed(End::OutputFailed, "cannot write " + output.string() + ": " + error);
    }
    auto bin = PendingFile::create(*folder, output.filename().string(), error);
    if (!bin) {
        return failed(End::OutputFailed, "cannot write " + output.string() + ": " + error);
    }

    // The sound is made while the frames are: ffmpeg into a temporary OUT.mp3.
    PosixProcessRunner posixRunner;
    ProcessRunner& runner = settings.processRunner ? *settings.processRunner : posixRunner;
    std::optional<PendingFile> audio;
    std::unique_ptr<ChildProcess> ffmpeg;
    if (settings.audio) {
        audio = PendingFile::create(*folder, audioPath.filename().string(), error);
        if (!audio) {
            return failed(End::OutputFailed, "cannot write " + audioPath.string() + ": " + error);
        }
        SoundAlignment length;
        length.length = composer.seconds();
        ffmpeg = runner.start(audioCompanionCommand(*settings.audio, audio->temporaryPath(), length), error);
        if (!ffmpeg) {
            return failed(End::AudioFailed,
                          "cannot start " + error + " (is ffmpeg installed and on the PATH?)");
        }
    }

    FrameEncoder encoder(*geometry, settings.deviceType, settings.mode, composer.region());
    ComposedFrames frames(composer);
    FrameRateReduction everyFrame(static_cast<float>(composeFramesPerSecond));
    cv::Mat first = newFramePicture(composer.canvasSize());
    frames.grab();
    frames.retrieve(first);
    everyFrame.keepNext();
    EncodePipelineHooks hooks;
    hooks.keepGoing = keepGoing;
    hooks.write = [&](std::span<const std::uint8_t> frame) { return bin->append(frame); };
    hooks.progress = [&](const cv::Mat&, std::int64_t done) {
        if (settings.progress) {
            settings.progress(done, composer.frameCount());
        }
    };
    hooks.allWritten = [&] { bin->startFlush(); };
    const int threads = settings.encoderThreads > 0 ? settings.encoderThreads : defaultEncoderThreads();
    const auto made = runEncodePipeline(frames, everyFrame, std::move(first), encoder, threads, hooks);

    ComposeJobResult result;
    result.framesWritten = made.framesWritten;
    using PipelineEnd = EncodePipelineResult::End;
    switch (made.end) {
    case PipelineEnd::Finished:
        break;
    case PipelineEnd::Stopped:
        return failed(End::Stopped, {});
    case PipelineEnd::WriteFailed:
        return failed(End::OutputFailed, writeFailed(*bin, "cannot write " + output.string()));
    case PipelineEnd::ReadFailed:
    case PipelineEnd::EncodeFailed:
        return failed(End::EncodeFailed, made.error);
    }

    if (ffmpeg) {
        std::optional<ProcessStatus> status;
        while (!status && keepGoing()) {
            status = ffmpeg->waitFor(50ms);
        }
        if (!status) {
            ffmpeg->stop();
            return failed(End::Stopped, {});
        }
        if (!status->succeeded()) {
            return failed(End::AudioFailed,
                          "ffmpeg could not make the sound from " + settings.audio->string() +
                              (status->exited
                                   ? " (it ended with status " + std::to_string(status->code) + ")"
                                   : " (it was ended by signal " + std::to_string(status->code) + ")"));
        }
        if (audio->size().value_or(0) == 0) {
            return failed(End::AudioFailed, "ffmpeg made no sound from " + settings.audio->string());
        }
        audio->startFlush();
    } else if (isEarlierCompanion(audioPath)) {
        // An earlier OUT.mp3 would go with the new OUT.BIN on every upload.
        result.earlierAudioKeptAs = moveAside(audioPath, error);
        if (!result.earlierAudioKeptAs) {
            return failed(End::OutputFailed,
                          "the earlier " + audioPath.string() + " cannot be moved aside: " + error);
        }
    }
    if (!bin->commit(error)) {
        if (result.earlierAudioKeptAs) {
            std::rename(result.earlierAudioKeptAs->c_str(), audioPath.c_str());
        }
        return failed(End::OutputFailed, writeFailed(*bin, error));
    }
    if (audio && !audio->commit(error)) {
        return failed(End::OutputFailed, writeFailed(*audio, error) + " (" + output.filename().string() +
                                             " is in place without it)");
    }
    return result;
}

} // namespace talveros::compose
