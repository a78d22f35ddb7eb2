// talveros-cli sync against the emulator: what the card lacks is uploaded, what the folder lacks goes
// only with --delete (the playing video after play has moved on), a dry run changes nothing, and a
// long name the fan lists in its short capital form counts as there.
#include "cli/cli_app.h"

#include "cli_capture.h"
#include "e2e/sim_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

TEST(CliSync, TheCardIsMadeToHoldTheFolder) {
    struct Case {
        std::string what;
        std::vector<std::string> card;   // files on the card before
        std::vector<std::string> folder; // files in DIR
        std::vector<std::string> options;
        int status;
        std::set<std::string> after; // the card's files after
        std::vector<std::string> says;
    };
    const std::vector<Case> cases = {
        {"missing uploaded, extra kept",
         {"keep.BIN", "old.BIN"},
         {"keep.BIN", "new.BIN", "new.mp3", "notes.txt"},
         {},
         0,
         {"keep.BIN", "old.BIN", "new.BIN", "new.mp3"},
         {"1 uploaded, 0 deleted"}},
        {"extra deleted with --delete, the playing one after play moved on",
         {"aaa.BIN", "aaa.mp3", "keep.BIN", "old.BIN"},
         {"keep.BIN", "new.BIN"},
         {"--delete"},
         0,
         {"keep.BIN", "new.BIN"},
         {"deleted aaa", "deleted old", "1 uploaded, 2 deleted"}},
        {"a dry run changes nothing",
         {"keep.BIN", "old.BIN"},
         {"keep.BIN", "new.BIN"},
         {"--delete", "--dry-run"},
         0,
         {"keep.BIN", "old.BIN"},
         {"new.BIN\n", "delete old\n", "1 to upload, 1 to delete"}},
        {"a long name listed in its short form is there",
         {"HOLIDAYV.BIN"},
         {"holiday video.BIN"},
         {"--delete"},
         0,
         {"HOLIDAYV.BIN"},
         {"0 uploaded, 0 deleted"}},
        {"the playing video stays when nothing else does",
         {"aaa.BIN"},
         {"readme.txt"},
         {"--delete"},
         3,
         {"aaa.BIN"},
         {"aaa is being played"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto card = dir.path() / "card";
        const auto folder = dir.path() / "folder";
        fs::create_directories(card);
        fs::create_directories(folder);
        for (const auto& name : c.card) {
            writeFile(card / name, "on the card: " + name);
        }
        for (const auto& name : c.folder) {
            writeFile(folder / name, "in the folder: " + name);
        }
        SimProcess sim({"--card", card.string(), "--report-interval", "50", "--audio"});
        std::vector<std::string> args = {"--host", "127.0.0.1",     "--port", std::to_string(sim.port()),
                                         "sync",   folder.string(), "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const auto run = runCliInProcess(args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        for (const auto& text : c.says) {
            EXPECT_NE((run.out + run.err).find(text), std::string::npos) << text << "\n"
                                                                         << run.out << run.err;
        }
        std::set<std::string> after;
        for (const auto& entry : fs::directory_iterator(card)) {
            after.insert(entry.path().filename().string());
        }
        EXPECT_EQ(after, c.after);
        for (const auto& name : c.after) {
            const bool uploaded = std::find(c.card.begin(), c.card.end(), name) == c.card.end();
            EXPECT_EQ(readFileText(card / name), (uploaded ? "in the folder: " : "on the card: ") + name);
        }
    }
}

TEST(CliSync, AFolderThatIsNotThereIsAUsageErrorAndAnAbsentFanIsOne) {
    TempDir dir;
    EXPECT_EQ(runCliInProcess({"--host", "127.0.0.1", "--port", "1", "sync", (dir / "gone").string()}).status,
              2);
    RefusingPort closed;
    const auto run = runCliInProcess(
        {"--host", "127.0.0.1", "--port", std::to_string(closed.port()), "sync", dir.path().string()});
    EXPECT_EQ(run.status, 1) << run.err;
}

} // namespace
} // namespace talveros
