#include "host/device_reports.h"

#include "host/host_texts.h"
#include "host/status_line.h"
#include "link_fakes.h"
#include "protocol/list_report.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using test::RecordingUi;

Bytes reportData(std::vector<std::string> names, std::uint8_t playing = 200, std::uint8_t type = 0) {
    ListReport report;
    report.names = std::move(names);
    report.playingIndex = playing;
    report.deviceType = type;
    return encodeListReportData(report);
}

class DeviceReports : public ::testing::Test {
protected:
    void handle(const Bytes& data) { handleListReport(state, ui, data, follower(model, switches)); }
    // A record of the model as its owner keeps it: `switches` gets each type that replaced another.
    static ModelReported follower(std::uint8_t& model, std::vector<std::uint8_t>& switches) {
        return [&model, &switches](std::uint8_t type) {
            const std::uint8_t before = std::exchange(model, type);
            if (before != type) {
                switches.push_back(type);
            }
            return before;
        };
    }
    std::uint8_t model = 0;
    std::vector<std::uint8_t> switches;
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (int r = 0; r < state.videoList.rowCount(); ++r) {
            out.push_back(state.videoList.cellText(r, column::name));
        }
        return out;
    }

    HostState state;
    RecordingUi ui;
};

struct RebuildCase {
    const char* what;
    Bytes first;
    Bytes second;
    bool uploading;
    bool rebuilt;
};

TEST_F(DeviceReports, ListIsRebuiltOnlyWhenTheReportDiffersOrAnUploadRuns) {
    const RebuildCase cases[] = {
        {"same report", reportData({"a", "b"}), reportData({"a", "b"}), false, false},
        {"other name, same length", reportData({"a", "b"}), reportData({"a", "c"}), false, true},
        {"one name more", reportData({"a"}), reportData({"a", "b"}), false, true},
        {"same report during an upload", reportData({"a", "b"}), reportData({"a", "b"}), true, true},
        // An empty first name starts the data with a zero byte; the names after it still count.
        {"after an empty name", reportData({"", "b"}), reportData({"", "c"}), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostState fresh;
        handleListReport(fresh, ui, c.first);
        fresh.videoList.setCellText(0, column::number, "tampered");
        fresh.upload.uploading = c.uploading;
        handleListReport(fresh, ui, c.second);
        EXPECT_EQ(fresh.videoList.cellText(0, column::number) == "01", c.rebuilt);
    }
}

TEST_F(DeviceReports, SurplusRowsAreDeletedFromTheLastOne) {
    handle(reportData({"a", "b", "c", "d", "e"}));
    std::vector<int> removed;
    state.videoList.subscribe([&](const ListChange& change) {
        if (change.kind == ListChange::Kind::rowRemoved) {
            removed.push_back(change.row);
        }
    });
    handle(reportData({"x", "y", "z"}));
    EXPECT_EQ(removed, (std::vector<int>{4, 3}));
    EXPECT_EQ(names(), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(state.videoList.cellText(2, column::number), "03");
    handle(reportData({}));
    EXPECT_EQ(state.videoList.rowCount(), 0);
}

TEST_F(DeviceReports, PlayingMarkMovesWithThePlayingIndex) {
    handle(reportData({"a", "b", "c"}, 0));
    EXPECT_EQ(state.videoList.cellText(0, column::state), "Playing");
    EXPECT_EQ(state.videoList.rowColour(0), row_colour::playingGrey);

    handle(reportData({"a", "b", "c"}, 2));
    EXPECT_EQ(state.videoList.cellText(2, column::state), "Playing");
    EXPECT_EQ(state.videoList.rowColour(2), row_colour::playingGrey);
    EXPECT_EQ(state.videoList.cellText(0, column::state), "");
    EXPECT_EQ(state.videoList.rowColour(0), row_colour::white);
    EXPECT_EQ(state.videoList.previousPlayingRow(), 2);

    handle(reportData({"a", "b", "c"}, 100)); // nothing playing: only playingRow follows
    EXPECT_EQ(state.videoList.playingRow(), 100);
    EXPECT_EQ(state.videoList.previousPlayingRow(), 2);
    EXPECT_EQ(state.videoList.rowColour(2), row_colour::playingGrey);
}

TEST_F(DeviceReports, PlayingTheHoverRowTakesItsPlayAndDeleteAway) {
    handle(reportData({"a", "b", "c"}, 0));
    state.videoList.onMouseMove(1, true);
    ASSERT_EQ(state.videoList.cellText(1, column::play), "Play");
    handle(reportData({"a", "b", "c"}, 1));
    EXPECT_EQ(state.videoList.hoverRow(), noHoverRow);
    EXPECT_EQ(state.videoList.cellText(1, column::play), "");
    EXPECT_EQ(state.videoList.cellText(1, column::remove), "");
}

TEST_F(DeviceReports, AnotherDeviceTypeIsAdoptedWithOneMessage) {
    handle(reportData({"a"}, 0, 0));
    handle(reportData({"a"}, 0, 4));
    handle(reportData({"a"}, 0, 4));
    EXPECT_EQ(model, 4);
    EXPECT_EQ(switches, (std::vector<std::uint8_t>{4}));
    EXPECT_EQ(ui.messages(), (std::vector<std::string>{std::string(text::deviceTypeSwitched)}));

    HostState unchosen; // a front end that never asked: the first type is taken silently
    RecordingUi quiet;
    std::uint8_t unchosenModel = noDeviceType;
    std::vector<std::uint8_t> unchosenSwitches;
    handleListReport(unchosen, quiet, reportData({"a"}, 0, 7), follower(unchosenModel, unchosenSwitches));
    EXPECT_EQ(unchosenModel, 7);
    EXPECT_EQ(unchosenSwitches, (std::vector<std::uint8_t>{7}));
    EXPECT_TRUE(quiet.messages().empty());
}

TEST_F(DeviceReports, StatusLineFollowsEveryReport) {
    ListReport report;
    report.names = {"a"};
    report.audioVersion = 1;
    report.brightness = 1;
    report.paused = 1;
    handle(encodeListReportData(report));
    const std::string expected =
        modelLabel(0) + " Audio version Brightness: medium single loop paused" + std::string(17, ' ');
    EXPECT_EQ(state.statusLine(), expected);
    report.sleeping = 1;
    handle(encodeListReportData(report)); // same names: no rebuild, the status line still changes
    EXPECT_EQ(state.statusLine(), modelLabel(0) + " Audio version  Sleeping" + std::string(64, ' '));
}

struct UploadCase {
    const char* listed;
    bool audio;
    bool video;
    const char* label;
};

TEST_F(DeviceReports, TheArrivingFileGetsTheUploadRowOnEveryReport) {
    const UploadCase cases[] = {
        {"holiday video", false, true, "Video \xA1\xFC"},
        {"HOLIDAYV", false, true, "Video \xA1\xFC"},
        {"holidayv", true, false, "Audio \xA1\xFC"},
        {"Holiday Video", false, false, "File \xA1\xFC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listed);
        HostState s;
        s.upload.uploading = true;
        s.upload.uploadingAudio = c.audio;
        s.upload.uploadIsVideo = c.video;
        s.upload.setUploadFileName("holiday video.BIN");
        // Half of the file has gone: every report shows that, never 0% again.
        s.videoList.setUploadTotalBytes(10'000'000);
        s.videoList.setUploadedBytes(5'000'000);
        for (int report = 0; report < 2; ++report) {
            handleListReport(s, ui, reportData({"other", c.listed}, 0));
            EXPECT_EQ(s.videoList.uploadRow(), 1);
            EXPECT_EQ(s.videoList.uploadedBytes(), 5'000'000);
            EXPECT_EQ(s.videoList.cellText(1, column::state), c.label);
            EXPECT_EQ(s.videoList.cellText(1, column::play), "50%");
            EXPECT_EQ(s.videoList.cellText(1, column::remove), "4M");
            EXPECT_EQ(s.videoList.rowColour(1), 0xC7C7C7u);
        }
        EXPECT_EQ(s.videoList.cellText(0, column::state), "    "); // no playing mark during an upload
    }
}

TEST_F(DeviceReports, AnEmptyNameIsNotTakenForAnUploadWhileNoneRuns) {
    // No upload: the upload file name is empty, and so would be its base and short forms.
    handle(reportData({"a", ""}, 0));
    EXPECT_EQ(state.videoList.uploadRow(), noUploadRow);
    EXPECT_EQ(state.videoList.cellText(1, column::state), "    ");
    EXPECT_EQ(state.videoList.onClick(1, column::play, true), (Bytes{'B', 1}));
}

TEST(WifiPasswordReport, AppliedSettingsAreSentAndConfirmedOnlyWhenTheSendWorked) {
    struct Case {
        const char* what;
        Bytes data;
        std::optional<WifiSettings> answer;
        bool sendWorks;
        WifiExchange outcome;
        const char* shownPassword;
        bool confirmed;
    };
    const WifiSettings settings{"fan-name1", "secret-pw1"};
    const Case cases[] = {
        {"default password", {}, settings, true, WifiExchange::applied, "864213579", true},
        {"reported password", Bytes{'p', 'w', '1', '2', '3', '4', '5', '6'}, settings, true,
         WifiExchange::applied, "pw123456", true},
        {"send fails", {}, settings, false, WifiExchange::sendFailed, "864213579", false},
        {"cancelled", {}, std::nullopt, true, WifiExchange::cancelled, "864213579", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HostState state;
        test::RecordingUi ui;
        ui.answerWifi(c.answer);
        std::vector<Bytes> sent;
        const auto outcome = handleWifiPasswordReport(state, ui, c.data, [&](ByteView payload) {
            sent.emplace_back(payload.begin(), payload.end());
            return c.sendWorks;
        });
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(ui.wifiPasswordsShown(), (std::vector<std::string>{c.shownPassword}));
        EXPECT_EQ(sent.size(), c.answer ? 1u : 0u);
        if (c.answer) {
            EXPECT_EQ(sent[0], *encodeWifiSettingsPayload(settings));
        }
        EXPECT_EQ(ui.messages().size(), c.confirmed ? 1u : 0u);
        if (c.confirmed) {
            EXPECT_EQ(ui.messages()[0], text::wifiModified);
        }
    }
}

} // namespace
} // namespace talveros
