#pragma once
// What the decode job needs from whoever shows it (the main window, the CLI, a test double). The job
// runs on a thread of its own and calls these from that thread (setDecodeButtonCaption also comes
// from the UI thread, when the button is pressed); an adapter that draws on another thread must carry
// the calls there (and deep-copy the pictures it keeps: they are valid during the call only).
// chooseSourceFile, editDecodeOptions and message block until answered (through the session's
// PortGate, so close() releases them); previewCanvasSize must answer without waiting for the UI
// thread (keep the size where the job can read it); the rest must not block.
#include "decode/decode_options.h"
#include "decode/device_geometry.h"
#include "decode/frame_encoder.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros {

// A mouse event over the preview canvas, in canvas pixels; the codes are RegionSelection's.
struct PreviewMouseEvent {
    int event = 0;
    int x = 0;
    int y = 0;
    int wheelDelta = 0;
};

// The sentence that tells the user an earlier sound companion was renamed (see
// DecodeUi::earlierAudioCompanionKept).
std::string earlierAudioCompanionKeptText(const std::filesystem::path& earlier,
                                          const std::filesystem::path& keptAs);

class DecodeUi {
public:
    virtual ~DecodeUi() = default;

    // The file dialog: the file to decode, or nullopt when the user did not confirm one.
    virtual std::optional<std::filesystem::path> chooseSourceFile() = 0;
    // The options dialog, bound to `options` (the video's base name, no mode); returns once it has
    // closed.
    virtual void editDecodeOptions(DecodeOptions& options) = 0;
    // The decode button's new caption; the job sets it back to "Decode Video" when it ends (every end
    // but the silent one), before its message. A front end without the button ignores it.
    virtual void setDecodeButtonCaption(std::string_view /*caption*/) {}
    // A message for the user ("Finished.", "Cancle the decoding!", ...); blocks until dismissed.
    virtual void message(std::string_view text) = 0;

    // Size of the area the preview is drawn in (the video list's size in the window).
    virtual cv::Size previewCanvasSize() = 0;
    // One preview picture: the fitted frame with the red circle, canvas-sized. Valid during the call.
    virtual void showPreview(const cv::Mat& canvas) = 0;
    // The mouse events over the preview since the last call, oldest first.
    virtual std::vector<PreviewMouseEvent> takePreviewMouseEvents() = 0;
    // How the job will encode: given once before the preview's first picture, so a front end can
    // show the chosen circle as the fan will (FrameEncoder takes the same three). Must not block.
    virtual void previewEncoding(const DeviceGeometry& /*geometry*/, std::uint8_t /*deviceType*/,
                                 ColourMode /*mode*/) {}
    // The source frame the last preview picture was drawn from (valid during the call) and the circle
    // chosen on it, in source pixels. Must not block; a front end that ignores it costs nothing.
    virtual void showFanView(const cv::Mat& /*frame*/, const Region& /*region*/) {}

    // A kept frame was written: the source frame (valid during the call), how many frames the .BIN
    // holds now, and how many it is expected to hold (0 when the video does not say how long it is).
    virtual void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone,
                              std::int64_t expectedTotal) = 0;

    // The sound companion could not be made (ffmpeg missing or failing); the .BIN is made without it.
    virtual void audioCompanionMissing(std::string_view reason) = 0;
    // The video has no sound track, so no companion was made (decode_text::noSound): told when the
    // .BIN is in place, before binReady(). Must not block; by default it is not told.
    virtual void videoHasNoSound() {}

    // The job made a new .BIN without a new sound companion, so the earlier one beside it (made with
    // another video) was renamed from `earlier` to `keptAs`, where no upload pairs it with the new
    // .BIN. Comes before the "Finished." message; by default it is a message of its own.
    virtual void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                           const std::filesystem::path& keptAs);

    // The new .BIN is in place at `bin` (its sound companion beside it, when one was made), made for
    // a fan of `deviceType`. Comes right before the "Finished." message; a front end may offer to
    // show or send it.
    virtual void binReady(const std::filesystem::path& /*bin*/, std::uint8_t /*deviceType*/) {}
};

} // namespace talveros
