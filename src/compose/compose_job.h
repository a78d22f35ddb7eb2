#pragma once
// A composed video written as the decode job writes its outputs: the frames drawn straight into the
// frame encoder's pipeline (no video in between) and appended to a temporary OUT.BIN, the sound made
// by ffmpeg beside it at the same time, both renamed into place only when everything is complete,
// so a stopped or failed job leaves earlier files as they were.
#include "compose/composer.h"
#include "decode/level_curve.h"
#include "decode/process_runner.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace talveros::compose {

struct ComposeJobSettings {
    std::filesystem::path output; // OUT.BIN; the sound goes to OUT.mp3 beside it
    std::uint8_t deviceType = 0;  // a listed type
    ColourMode mode = ColourMode::Colorful;
    // The sound file, cut or padded with silence to the video's length; none: no .mp3 is made.
    std::optional<std::filesystem::path> audio;
    ProcessRunner* processRunner = nullptr;                              // default: posix_spawn
    int encoderThreads = 0;                                              // 0: chosen for this machine
    std::function<bool()> keepGoing;                                     // false stops the job, as a cancel
    std::function<void(std::int64_t done, std::int64_t total)> progress; // after each frame written
};

struct ComposeJobResult {
    enum class End { Finished, Stopped, OutputFailed, AudioFailed, EncodeFailed };
    End end = End::Finished;
    std::int64_t framesWritten = 0;
    std::string error; // what went wrong, for every end but Finished and Stopped
    // Without a new sound, an earlier OUT.mp3 (made with other pictures) is renamed out of the
    // upload's way: where it went.
    std::optional<std::filesystem::path> earlierAudioKeptAs;
};

ComposeJobResult runComposeJob(const Composer& composer, const ComposeJobSettings& settings);

// OUT.mp3 for OUT.BIN.
std::filesystem::path audioCompanionOf(const std::filesystem::path& bin);

} // namespace talveros::compose
