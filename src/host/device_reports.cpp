#include "host/device_reports.h"

#include "host/host_texts.h"
#include "host/status_line.h"
#include "protocol/list_report.h"
#include "protocol/upload_name.h"

#include <algorithm>

namespace talveros {

std::string uploadRowLabel(const UploadState& upload) {
    constexpr std::string_view upArrow = "\xA1\xFC"; // U+2191 in CP936
    std::string label(upload.uploadingAudio  ? uploadLabelWords[0]
                      : upload.uploadIsVideo ? uploadLabelWords[1]
                                             : uploadLabelWords[2]);
    label += ' ';
    label += upArrow;
    return label;
}

bool handleListReport(HostState& state, HostUi& ui, ByteView data, const ModelReported& modelReported) {
    const auto report = parseListReport(data);
    if (!report) {
        return false;
    }
    VideoList& list = state.videoList;
    const bool uploading = state.upload.uploading;
    // A repeated report leaves the names alone; while an upload runs every report rebuilds the list,
    // so the arriving file's row is found and labelled again.
    const bool same = !uploading && state.lastReport.size() == data.size() &&
                      std::equal(data.begin(), data.end(), state.lastReport.begin());
    if (!same) {
        state.lastReport.assign(data.begin(), data.end());
        const std::string uploadFileName = state.upload.uploadFileName();
        const auto rows = static_cast<int>(report->names.size());
        for (int r = 0; r < rows; ++r) {
            const std::string& name = report->names[static_cast<std::size_t>(r)];
            list.writeVideoRow(r, name);
            if (uploading && matchesUploadName(name, uploadFileName)) {
                list.markUploadRow(r, uploadRowLabel(state.upload));
            }
        }
        list.trimRows(rows);
    }
    if (!uploading) {
        list.markPlayingRow(report->playingIndex);
    }
    const std::uint8_t previousType = modelReported ? modelReported(report->deviceType) : report->deviceType;
    // With no type chosen yet (a front end that does not ask) there is nothing to contradict.
    if (previousType != report->deviceType && previousType != noDeviceType) {
        ui.message(text::deviceTypeSwitched);
    }
    state.setStatusLine(statusLineText(*report));
    return true;
}

WifiExchange handleWifiPasswordReport(HostState& state, HostUi& ui, ByteView data,
                                      const std::function<bool(ByteView payload)>& sendControlFrame) {
    const std::string current = wifiPasswordFromReport(data, state.settings.defaultWifiPassword);
    const auto change = ui.editWifi(current);
    if (!change) {
        return WifiExchange::cancelled;
    }
    const auto payload = encodeWifiSettingsPayload(*change);
    if (!payload || !sendControlFrame(*payload)) {
        return WifiExchange::sendFailed;
    }
    ui.message(text::wifiModified);
    return WifiExchange::applied;
}

} // namespace talveros
