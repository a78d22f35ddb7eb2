#pragma once
// The decode job: a video becomes a .BIN file for the fan, with the video's sound beside it as an
// .mp3 companion. The job asks its front end (DecodeUi) for the file and the options, runs the region
// preview while its state is selectingRegion, decodes once it is decoding, and stops when its front
// end asks it to (DecodeControl).
#include "decode/decode_ui.h"
#include "decode/device_geometry.h"
#include "decode/encode_pipeline.h"
#include "decode/frame_encoder.h"
#include "decode/frame_source.h"
#include "decode/media_library.h"
#include "decode/process_runner.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// Where a decode job is: idle (none runs, or one is on its way out), choosing its region in the
// preview, or decoding.
enum class DecodeState { idle, selectingRegion, decoding };

// How a front end stops a job. A cancel ends it with "Cancle the decoding!", its state and the
// button back to idle; a quiet stop ends it without a word and leaves both as the front end set them.
enum class DecodeStop { none, cancel, quiet };

// What a job and its front end share, from any thread: the state the button and the job move, and
// the stop request, which the job sees at its next frame, in the preview and while ffmpeg runs.
class DecodeControl {
public:
    std::atomic<DecodeState> state{DecodeState::idle};

    void cancel() { stop_.store(DecodeStop::cancel); } // wins over a quiet stop
    void stopQuietly() {
        DecodeStop none = DecodeStop::none;
        stop_.compare_exchange_strong(none, DecodeStop::quiet);
    }
    // Before a new job starts: the last one's request is not the new one's.
    void clearStop() { stop_.store(DecodeStop::none); }
    DecodeStop stopRequest() const { return stop_.load(); }
    bool stopRequested() const { return stop_.load() != DecodeStop::none; }

private:
    std::atomic<DecodeStop> stop_{DecodeStop::none};
};

struct DecodeJobSettings {
    std::uint8_t deviceType = noDeviceType;
    DeviceGeometry geometry;      // the job's own copy, taken when it starts; its writeCursor is reset
    std::optional<Region> region; // used when no preview frame was shown; default: the default circle
                                  // with a canvas as large as the source frame
    std::optional<std::filesystem::path> outputFolder; // default: the source file's folder
    bool audio = true;                                 // make the .mp3 companion
    ProcessRunner* processRunner = nullptr;            // default: posix_spawn
    int encoderThreads = 0;                            // 0: chosen for this machine
    // Bytes of source pictures in flight while decoding (encode_pipeline.h); a front end that holds
    // much memory of its own may take less.
    std::size_t picturesBudget = sourcePicturesBudget;
    // Readers open side by side with this job's, its own included: its video reader takes that part of
    // the processors and of the reader's picture budget (frame_source.h), so a batch's readers hold
    // what one job's would.
    int budgetShare = 1;
    // Bytes of pictures the video reader's decoding threads may hold (frame_source.h), before the
    // share above; a front end that holds much memory of its own may take less.
    std::size_t readerBudget = readerPicturesBudget;
};

enum class DecodeOutcome {
    Finished,         // "Finished."
    NoFileChosen,     // the file dialog was not confirmed: no message
    OptionsCancelled, // "Cancle decoding!"
    OpenFailed,       // "Failed to open the video!"
    OutputFailed,     // "Failed to create the output file!"
    DecodeFailed,     // "Failed to decode the video!" and why: a frame could not be read or converted
    Cancelled,        // "Cancle the decoding!"
    EndedSilently,    // stopped quietly (DecodeStop::quiet): no message, the state left alone
};

// What one press of the window's decode button did: the state it set, the caption to show and
// whether a job is to be started on a thread of its own. Idle -> choosing the region ("Start
// decoding", start a job, whose stop request is cleared), choosing -> decoding ("Stop decoding"),
// decoding -> idle ("Decode Video", the job is cancelled and stops at its next frame).
struct DecodeButtonPress {
    DecodeState newState;
    std::string_view caption;
    bool startsJob;
};
DecodeButtonPress pressDecodeButton(DecodeControl& control);

// Runs one job on the calling thread. Every path but the quiet stop sets the state to idle before
// its message. Output goes to temporary files beside the final names, renamed over NAME.BIN and
// NAME.mp3 only when the job finishes, so a cancelled or failed job leaves earlier files as they were.
DecodeOutcome runDecodeJob(DecodeControl& control, const DecodeJobSettings& settings, DecodeUi& ui);

// Where the sound goes against the pictures: `delay` seconds from the first picture to the first
// sound (negative: the sound starts earlier, and that part is cut), and the pictures' length in
// seconds (0 when unknown), which the sound is cut or padded with silence to.
struct SoundAlignment {
    double delay = 0.0;
    double length = 0.0;
    int sampleRate = 0; // of the source's sound: an early start is cut in whole samples
};

// The sound alignment of a video the reader opened.
SoundAlignment soundAlignmentOf(const VideoFacts& facts);

// The command that extracts `input`'s sound track as MP3 into `output`: ffmpeg -i INPUT -f mp3 -y -vn
// [-af FILTERS -t LENGTH] OUTPUT, the filters putting the sound's start at the first picture and its
// length at the pictures'. Both paths are made absolute, so no file name can be taken for an option
// or a protocol.
std::vector<std::string> audioCompanionCommand(const std::filesystem::path& input,
                                               const std::filesystem::path& output,
                                               const SoundAlignment& alignment = {});

} // namespace talveros
