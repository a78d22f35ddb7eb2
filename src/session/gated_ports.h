#pragma once
// The session's side of each port: every call goes on to the front end until the gate closes
// (HostSession::close()); from then on it returns at once with "no answer", so no worker can wait on
// a window that is going away. A question asked just before the gate closed counts as unanswered.
#include "decode/decode_ui.h"
#include "host/host_ui.h"
#include "session/port_gate.h"
#include "upload/upload_ports.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace talveros {

// The one forwarding rule of the ports below.
class GatedPort {
protected:
    explicit GatedPort(PortGate& gate) : gate_(gate) {}

    // Makes `call` unless the gate is closed; gives what it answered, or no answer (an empty
    // optional or list) when the gate was closed before or while it ran.
    template <typename Call> std::invoke_result_t<Call> pass(Call&& call) const {
        using Answer = std::invoke_result_t<Call>;
        if constexpr (std::is_void_v<Answer>) {
            if (!gate_.closed()) {
                call();
            }
        } else {
            if (gate_.closed()) {
                return Answer();
            }
            Answer answer = call();
            return gate_.closed() ? Answer() : answer;
        }
    }

private:
    PortGate& gate_;
};

class GatedHostUi final : public HostUi, GatedPort {
public:
    GatedHostUi(HostUi& ui, PortGate& gate) : GatedPort(gate), ui_(ui) {}

    void message(std::string_view text) override;
    void notice(std::string_view text) override;
    void withdrawNotice(std::string_view text) override;
    std::optional<WifiSettings> editWifi(std::string_view currentPassword) override;

private:
    HostUi& ui_;
};

class GatedUploadUi final : public UploadUi, GatedPort {
public:
    GatedUploadUi(UploadUi& ui, PortGate& gate) : GatedPort(gate), ui_(ui) {}

    // The files of the next batch, instead of asking (a drop on the window).
    void presetFiles(std::optional<std::vector<std::string>> files) { preset_ = std::move(files); }

    void setUploadCaption(std::string_view caption) override;
    void message(std::string_view text) override;
    void warning(std::string_view text) override;
    std::optional<std::vector<std::string>> chooseFiles() override;
    void onProgress(std::string_view name, std::int64_t sent, std::int64_t total) override;
    void batchStarted(const std::vector<std::string>& files) override;
    void fileStarted(std::size_t index) override;
    void batchEnded(const UploadBatchOutcome& outcome, std::string_view text) override;

private:
    UploadUi& ui_;
    std::optional<std::vector<std::string>> preset_; // upload thread only, once the batch runs
};

class GatedDecodeUi final : public DecodeUi, GatedPort {
public:
    // `stateShown` is called right after each caption of the decode button, which the job and the
    // button set after every change of the decode state.
    GatedDecodeUi(DecodeUi& ui, PortGate& gate, std::function<void()> stateShown)
        : GatedPort(gate), ui_(ui), stateShown_(std::move(stateShown)) {}

    void presetSource(std::optional<std::filesystem::path> source) { preset_ = std::move(source); }
    // The file the job made, once (decode thread).
    std::optional<std::filesystem::path> takeBin() { return std::exchange(bin_, std::nullopt); }

    std::optional<std::filesystem::path> chooseSourceFile() override;
    void editDecodeOptions(DecodeOptions& options) override;
    void setDecodeButtonCaption(std::string_view caption) override;
    void message(std::string_view text) override;
    cv::Size previewCanvasSize() override { return ui_.previewCanvasSize(); }
    void showPreview(const cv::Mat& canvas) override;
    std::vector<PreviewMouseEvent> takePreviewMouseEvents() override;
    void previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType, ColourMode mode) override;
    void showFanView(const cv::Mat& frame, const Region& region) override;
    void showProgress(const cv::Mat& keptFrame, std::int64_t framesDone, std::int64_t expectedTotal) override;
    void audioCompanionMissing(std::string_view reason) override;
    void videoHasNoSound() override;
    // Passed on as they are: a front end may tell them its own way (the base class would turn the
    // first into a message box of its own).
    void earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                   const std::filesystem::path& keptAs) override;
    void binReady(const std::filesystem::path& bin, std::uint8_t deviceType) override;

private:
    DecodeUi& ui_;
    std::function<void()> stateShown_;
    std::optional<std::filesystem::path> bin_;
    std::optional<std::filesystem::path> preset_; // decode thread only, once the job runs
};

} // namespace talveros
