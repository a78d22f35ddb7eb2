// The cost of the fan's list reports on the host: one report of 100 names handled on the model, from
// the bytes of a read to the finished list and status line (target: under 1 ms), against the floor
// measured in the same run: the same bytes framed and parsed alone, which any host must do to know
// the list. The last line gives each case as a ratio to that floor: how many times the parse alone
// the whole handling costs (the model's rows, their change notices and the status line on top).
#include "host/device_reports.h"
#include "protocol/control_frame_reader.h"
#include "protocol/frame_codec.h"
#include "protocol/list_report.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <unistd.h>

namespace talveros {
namespace {

class QuietUi : public HostUi {
public:
    void message(std::string_view) override {}
    std::optional<WifiSettings> editWifi(std::string_view) override { return std::nullopt; }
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

// The floor: the same two reports framed and parsed, the names copied out, nothing kept.
void BM_ListReport100NamesParsedAlone(benchmark::State& run) {
    const Bytes frames[2] = {reportFrame("holiday", 3), reportFrame("birthday", 3)};
    ControlFrameReader reader;
    std::size_t i = 0;
    for (auto _ : run) {
        reader.feed(frames[i++ & 1]);
        while (auto frame = reader.next()) {
            auto report = parseListReport(frame->data);
            benchmark::DoNotOptimize(report);
        }
    }
    run.SetItemsProcessed(static_cast<std::int64_t>(run.iterations()));
}
void BM_ListReport100NamesRebuilt(benchmark::State& run) {
    handleReports(run, true);
}
void BM_ListReport100NamesRepeated(benchmark::State& run) {
    handleReports(run, false);
}

BENCHMARK(BM_ListReport100NamesParsedAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListReport100NamesRebuilt)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListReport100NamesRepeated)->Unit(benchmark::kMicrosecond);

// The console's table, and each benchmark's time per report kept for the summary: the median of
// its repetitions when it was repeated (--benchmark_repetitions), else its one run.
class SummingReporter final : public benchmark::ConsoleReporter {
public:
    SummingReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {
    } // colours on a terminal only

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (!median && run.run_type != Run::RT_Iteration)) {
                continue;
            }
            const std::string name = run.run_name.str();
            if (median || !medians_.contains(name)) {
                microseconds[name] = run.GetAdjustedRealTime() *
                                     benchmark::GetTimeUnitMultiplier(benchmark::kMicrosecond) /
                                     benchmark::GetTimeUnitMultiplier(run.time_unit);
            }
            if (median) {
                medians_.insert(name);
            }
        }
    }
    std::map<std::string, double> microseconds;

private:
    std::set<std::string> medians_;
};

} // namespace
} // namespace talveros

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    talveros::SummingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto& times = reporter.microseconds;
    const auto floor = times.find("BM_ListReport100NamesParsedAlone");
    const auto rebuilt = times.find("BM_ListReport100NamesRebuilt");
    const auto repeated = times.find("BM_ListReport100NamesRepeated");
    if (floor == times.end() || rebuilt == times.end() || repeated == times.end() || floor->second <= 0) {
        return 0; // a filter left some out: the table above is all there is
    }
    std::printf("one report of 100 names: parsed alone %.2f us (the floor); handled on the model: rebuilt "
                "%.2f us = %.2fx the floor, repeated %.2f us = %.2fx the floor (target under 1000 us)\n",
                floor->second, rebuilt->second, rebuilt->second / floor->second, repeated->second,
                repeated->second / floor->second);
    return 0;
}
