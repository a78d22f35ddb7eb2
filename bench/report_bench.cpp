// The cost of the fan's list reports on the host: one report of 100 names handled on the model
// (target: under 1 ms), from the bytes of a read to the finished list and status line.
#include "protocol/control_frame_reader.h"
#include "host/device_reports.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"

#include <benchmark/benchmark.h>

namespace talveros {
namespace {

class QuietUi : public HostUi {
public:
    void message(std::string_view) override {}
    std::optional<WifiSettings> editWifi(std::string_view) override { return std::nullopt; }
    void setCaption(ControlId, std::string_view) override {}
    void setStatusLine(std::string_view) override {}
    void deviceTypeChanged(std::uint8_t) override {}
};

Bytes reportFrame(const std::string& prefix, std::uint8_t playing) {
    ListReport report;
    for (int i = 0; i < 100; ++i) {
        report.names.push_back(prefix + " video number " + std::to_string(i));
    }
    report.playingIndex = playing;
    Bytes payload{listReportLetter};
    const Bytes data = encodeListReportData(report);
    payload.insert(payload.end(), data.begin(), data.end());
    return *encodeControlFrame(payload, maxReportPayload);
}

// Alternates two reports (or repeats one), so that every report rebuilds the list (or none does).
void handleReports(benchmark::State& run, bool rebuild) {
    const Bytes frames[2] = {reportFrame("holiday", 3), reportFrame(rebuild ? "birthday" : "holiday", 3)};
    HostState state;
    QuietUi ui;
    std::size_t changes = 0;
    state.videoList.subscribe([&](const ListChange&) { ++changes; }); // a view listening, as the window does
    ControlFrameReader reader;
    std::size_t i = 0;
    for (auto _ : run) {
        reader.feed(frames[i++ & 1]);
        while (auto frame = reader.next()) {
            handleListReport(state, ui, frame->data);
        }
    }
    benchmark::DoNotOptimize(changes);
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}

void BM_ListReport100NamesRebuilt(benchmark::State& run) {
    handleReports(run, true);
}
void BM_ListReport100NamesRepeated(benchmark::State& run) {
    handleReports(run, false);
}

BENCHMARK(BM_ListReport100NamesRebuilt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListReport100NamesRepeated)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace talveros

BENCHMARK_MAIN();
