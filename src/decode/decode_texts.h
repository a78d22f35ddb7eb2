#pragma once
// The texts the decode job and its options dialog show, exactly as users have always seen them.
#include "protocol/translatable.h"

#include <string_view>

namespace talveros::decode_text {

inline constexpr std::string_view finished = TALVEROS_TEXT("talveros", "Finished.");
inline constexpr std::string_view cancelled = TALVEROS_TEXT("talveros", "Cancle the decoding!");
inline constexpr std::string_view optionsCancelled = TALVEROS_TEXT("talveros", "Cancle decoding!");
inline constexpr std::string_view openFailed = TALVEROS_TEXT("talveros", "Failed to open the video!");
inline constexpr std::string_view outputFailed =
    TALVEROS_TEXT("talveros", "Failed to create the output file!");
// The output could not be written (a full disk, a file size limit); the system's reason follows.
inline constexpr std::string_view writeFailed =
    TALVEROS_TEXT("talveros", "Failed to write the output file: ");
// The video opened but its frames could not be read or converted; the reason follows on a line of its own.
inline constexpr std::string_view decodeFailed = TALVEROS_TEXT("talveros", "Failed to decode the video!");
// The video has no sound track: no companion is made, which is no fault.
inline constexpr std::string_view noSound =
    TALVEROS_TEXT("talveros", "The video has no sound, so no .mp3 is made.");

// Captions of the window's decode button: before the first job (the window's own, with a small "v"),
// idle after a job, choosing the region, decoding.
inline constexpr std::string_view buttonFirst = TALVEROS_TEXT("talveros", "Decode video");
inline constexpr std::string_view buttonIdle = TALVEROS_TEXT("talveros", "Decode Video");
inline constexpr std::string_view buttonSelectingRegion = TALVEROS_TEXT("talveros", "Start decoding");
inline constexpr std::string_view buttonDecoding = TALVEROS_TEXT("talveros", "Stop decoding");

inline constexpr std::string_view nameMissing =
    TALVEROS_TEXT("talveros", "Please input the file name saved after decoding!");
inline constexpr std::string_view nameTooLong =
    TALVEROS_TEXT("talveros", "The file name length must not exceed 100!");
// A slash would put the output into another folder than the one chosen (or make it impossible).
inline constexpr std::string_view nameHasSlash =
    TALVEROS_TEXT("talveros", "The file name must not contain \"/\"!");
// The fan takes no name with a backslash or "..", and "." or ".." alone name a folder, not a file.
inline constexpr std::string_view nameHasBackslash =
    TALVEROS_TEXT("talveros", "The file name must not contain \"\\\"!");
inline constexpr std::string_view nameHasDots =
    TALVEROS_TEXT("talveros", "The file name must not contain \"..\" or end with \".\"!");
inline constexpr std::string_view nameHasControl =
    TALVEROS_TEXT("talveros", "The file name must not contain control characters!");
// The fan stores names in code page 936 (GBK): emoji and many other characters have no code there.
inline constexpr std::string_view nameNotCp936 = TALVEROS_TEXT(
    "talveros",
    "The file name must only use characters of code page 936 (GBK), which the fan stores: no emoji!");

// The messages built from parts (%1, %2, ... filled in order); the front ends translate the patterns.
inline constexpr std::string_view writeFailedPattern =
    TALVEROS_TEXT("talveros", "Failed to write the output file: %1");
inline constexpr std::string_view endedEarlyPattern =
    TALVEROS_TEXT("talveros", "The video ended early: %1 of the %2 frames its file announces could be read.");
inline constexpr std::string_view endedEarlyReaderPattern = TALVEROS_TEXT(
    "talveros", "The video ended early: %1 of the %2 frames its file announces could be read. The "
                "reader stopped: %3.");
inline constexpr std::string_view earlierCompanionKeptPattern = TALVEROS_TEXT(
    "talveros", "%1 was made with an earlier video: it is kept as %2, so that no upload sends it "
                "with the new %3.");
// Why no sound companion was made.
inline constexpr std::string_view ffmpegWroteNoSound = TALVEROS_TEXT("talveros", "ffmpeg wrote no sound");
inline constexpr std::string_view ffmpegStatusPattern =
    TALVEROS_TEXT("talveros", "ffmpeg ended with status %1");
inline constexpr std::string_view ffmpegSignalPattern =
    TALVEROS_TEXT("talveros", "ffmpeg was ended by signal %1");

// Why a video gave no .BIN: it opened, but not one frame could be read (the reader's reason in
// the pattern).
inline constexpr std::string_view noFrameRead =
    TALVEROS_TEXT("talveros", "no frame could be read from the video");
inline constexpr std::string_view noFrameReadPattern =
    TALVEROS_TEXT("talveros", "no frame could be read from the video (%1)");
// A video of a batch: its sound could not be made, or its output is another video's of the batch.
inline constexpr std::string_view batchNoCompanionPattern =
    TALVEROS_TEXT("talveros", "no sound companion (%1); the .BIN is made without it");
inline constexpr std::string_view batchSameOutputPattern =
    TALVEROS_TEXT("talveros", "its output %1 is that of %2 too");

inline constexpr std::string_view patterns[] = {
    writeFailedPattern,          endedEarlyPattern,       endedEarlyReaderPattern,
    earlierCompanionKeptPattern, ffmpegStatusPattern,     ffmpegSignalPattern,
    noFrameReadPattern,          batchNoCompanionPattern, batchSameOutputPattern};

inline constexpr std::string_view optionsDialogTitle =
    TALVEROS_TEXT("talveros", "Please input file name and select decoding mode");
inline constexpr std::string_view optionsNameLabel =
    TALVEROS_TEXT("talveros", "Please input file name："); // full-width colon
inline constexpr std::string_view fileDialogTitle =
    TALVEROS_TEXT("talveros", "Please select the file to be decoded");
inline constexpr std::string_view previewWindowTitle =
    TALVEROS_TEXT("talveros", "Please set the range of video");
inline constexpr std::string_view progressWindowTitle =
    TALVEROS_TEXT("talveros", "The video is being decoding");

} // namespace talveros::decode_text
