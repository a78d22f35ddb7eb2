#include "session/gated_ports.h"

namespace talveros {

void GatedHostUi::message(std::string_view text) {
    pass([&] { ui_.message(text); });
}

void GatedHostUi::notice(std::string_view text) {
    pass([&] { ui_.notice(text); });
}

void GatedHostUi::withdrawNotice(std::string_view text) {
    pass([&] { ui_.withdrawNotice(text); });
}

std::optional<WifiSettings> GatedHostUi::editWifi(std::string_view currentPassword) {
    return pass([&] { return ui_.editWifi(currentPassword); });
}

void GatedUploadUi::setUploadCaption(std::string_view caption) {
    pass([&] { ui_.setUploadCaption(caption); });
}

void GatedUploadUi::message(std::string_view text) {
    pass([&] { ui_.message(text); });
}

void GatedUploadUi::warning(std::string_view text) {
    pass([&] { ui_.warning(text); });
}

std::optional<std::vector<std::string>> GatedUploadUi::chooseFiles() {
    return pass([&] { return preset_ ? std::exchange(preset_, std::nullopt) : ui_.chooseFiles(); });
}

void GatedUploadUi::onProgress(std::string_view name, std::int64_t sent, std::int64_t total) {
    pass([&] { ui_.onProgress(name, sent, total); });
}

void GatedUploadUi::batchStarted(const std::vector<std::string>& files) {
    pass([&] { ui_.batchStarted(files); });
}

void GatedUploadUi::fileStarted(std::size_t index) {
    pass([&] { ui_.fileStarted(index); });
}

void GatedUploadUi::batchEnded(const UploadBatchOutcome& outcome, std::string_view text) {
    pass([&] { ui_.batchEnded(outcome, text); });
}

std::optional<std::filesystem::path> GatedDecodeUi::chooseSourceFile() {
    return pass([&] { return preset_ ? std::exchange(preset_, std::nullopt) : ui_.chooseSourceFile(); });
}

void GatedDecodeUi::editDecodeOptions(DecodeOptions& options) {
    // Closed: no mode chosen, and the job ends as cancelled.
    if (auto edited = pass([&] {
            std::optional<DecodeOptions> copy = options;
            ui_.editDecodeOptions(*copy);
            return copy;
        })) {
        options = std::move(*edited);
    }
}

void GatedDecodeUi::setDecodeButtonCaption(std::string_view caption) {
    pass([&] { ui_.setDecodeButtonCaption(caption); });
    stateShown_();
}

void GatedDecodeUi::message(std::string_view text) {
    pass([&] { ui_.message(text); });
}

void GatedDecodeUi::showPreview(const cv::Mat& canvas) {
    pass([&] { ui_.showPreview(canvas); });
}

std::vector<PreviewMouseEvent> GatedDecodeUi::takePreviewMouseEvents() {
    return pass([&] { return ui_.takePreviewMouseEvents(); });
}

void GatedDecodeUi::previewEncoding(const DeviceGeometry& geometry, std::uint8_t deviceType,
                                    ColourMode mode) {
    pass([&] { ui_.previewEncoding(geometry, deviceType, mode); });
}

void GatedDecodeUi::showFanView(const cv::Mat& frame, const Region& region) {
    pass([&] { ui_.showFanView(frame, region); });
}

void GatedDecodeUi::showProgress(const cv::Mat& keptFrame, std::int64_t framesDone,
                                 std::int64_t expectedTotal) {
    pass([&] { ui_.showProgress(keptFrame, framesDone, expectedTotal); });
}

void GatedDecodeUi::audioCompanionMissing(std::string_view reason) {
    pass([&] { ui_.audioCompanionMissing(reason); });
}

void GatedDecodeUi::videoHasNoSound() {
    pass([&] { ui_.videoHasNoSound(); });
}

void GatedDecodeUi::earlierAudioCompanionKept(const std::filesystem::path& earlier,
                                              const std::filesystem::path& keptAs) {
    pass([&] { ui_.earlierAudioCompanionKept(earlier, keptAs); });
}

void GatedDecodeUi::binReady(const std::filesystem::path& bin, std::uint8_t deviceType) {
    bin_ = bin;
    pass([&] { ui_.binReady(bin, deviceType); });
}

} // namespace talveros
