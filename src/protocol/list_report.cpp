#include "protocol/list_report.h"

#include <algorithm>

namespace talveros {

std::optional<ListReport> parseListReport(ByteView data) {
    if (data.size() < statusBlockSize) {
        return std::nullopt;
    }
    ListReport report;
    const std::size_t nameArea = data.size() - statusBlockSize;
    std::size_t pos = 0;
    while (pos < nameArea) {
        const int k = static_cast<std::int8_t>(data[pos]);
        if (k < 0 || pos + 1 + static_cast<std::size_t>(k) > nameArea) {
            break;
        }
        const auto name = data.subspan(pos + 1, static_cast<std::size_t>(k));
        const auto limit = name.begin() + static_cast<std::ptrdiff_t>(std::min(name.size(), maxNameBytes));
        const auto end = std::find(name.begin(), limit, std::uint8_t{0});
        report.names.emplace_back(reinterpret_cast<const char*>(name.data()),
                                  static_cast<std::size_t>(end - name.begin()));
        pos += 1 + static_cast<std::size_t>(k);
    }
    const auto status = data.subspan(nameArea);
    report.playingIndex = status[0];
    report.deviceType = status[1];
    report.audioVersion = status[2];
    report.sleeping = status[3];
    report.brightness = status[4];
    report.loopMode = status[5];
    report.paused = status[6];
    return report;
}

Bytes encodeListReportData(const ListReport& report) {
    Bytes data;
    for (const auto& name : report.names) {
        const std::size_t k = std::min<std::size_t>(name.size(), 127);
        data.push_back(static_cast<std::uint8_t>(k));
        data.insert(data.end(), name.begin(), name.begin() + static_cast<std::ptrdiff_t>(k));
    }
    const std::uint8_t status[statusBlockSize] = {report.playingIndex, report.deviceType, report.audioVersion,
                                                  report.sleeping,     report.brightness, report.loopMode,
                                                  report.paused};
    data.insert(data.end(), std::begin(status), std::end(status));
    return data;
}

} // namespace talveros
