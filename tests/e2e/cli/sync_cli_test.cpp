// talveros-cli sync against the emulator: what the card lacks is uploaded, what the folder lacks goes
// only with --delete (the playing video after play has moved on), a dry run changes nothing and
// tells what the run does, and a long name the fan lists in its short capital form counts as there.
// A click that lands on another video, a bad or colliding file, a refused sound and a full list
// each leave the card as the folder wants it, or say why not.
#include "cli/cli_app.h"

#include "cli_capture.h"
#include "e2e/sim_process.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <utility>

namespace talveros {
namespace {

using namespace talveros::test;
namespace fs = std::filesystem;

// A card and a folder in `dir` with the named files, each file holding a text of its own.
std::pair<fs::path, fs::path> cardAndFolder(const TempDir& dir, const std::vector<std::string>& onCard,
                                            const std::vector<std::string>& inFolder) {
    const auto card = dir.path() / "card";
    const auto folder = dir.path() / "folder";
    fs::create_directories(card);
    fs::create_directories(folder);
    for (const auto& name : onCard) {
        writeFile(card / name, "on the card: " + name);
    }
    for (const auto& name : inFolder) {
        writeFile(folder / name, "in the folder: " + name);
    }
    return {card, folder};
}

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
        const auto [card, folder] = cardAndFolder(dir, c.card, c.folder);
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

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Whether `part` appears in `whole` in the same order (other lines may come between).
bool inOrderWithin(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    auto at = whole.begin();
    for (const auto& line : part) {
        at = std::find(at, whole.end(), line);
        if (at == whole.end()) {
            return false;
        }
        ++at;
    }
    return true;
}

// Each case is run twice against one emulator: the dry run first (it changes nothing, and every
// line of its plan comes again, in order, in the real run's output), then the real run.
TEST(CliSync, TheDryRunTellsTheRunAndNoFileOrClickSpoilsIt) {
    struct Case {
        std::string what;
        std::vector<std::string> card;   // files on the card before ("on the card: NAME")
        std::vector<std::string> folder; // files in DIR ("in the folder: NAME")
        std::vector<std::string> empty;  // 0-byte files in DIR
        std::vector<std::string> faults;
        std::vector<std::string> options;
        int dryStatus;
        int status;
        std::set<std::string> after;      // the card's files after the real run
        std::set<std::string> fromFolder; // those of them with the folder's bytes
        std::vector<std::string> says;
        std::vector<std::string> neverSays;
    };
    std::vector<std::string> many;
    for (int i = 0; i < 120; ++i) {
        many.push_back("v" + std::to_string(1000 + i) + ".BIN");
    }
    const std::string esc = "esc\x1b]0;owned\x07.BIN";
    const std::vector<Case> cases = {
        {"the list moves between the report and the click: the kept video that went comes back",
         {"keep1.BIN", "old1.BIN"},
         {"keep1.BIN"},
         {},
         {"add-before-delete=aaa"},
         {"--delete"},
         0,
         0,
         {"aaa.BIN", "keep1.BIN"},
         {"keep1.BIN"},
         {"keep1 went in place of old1", "deleted old1\n", "0 uploaded, 1 deleted, 1 uploaded again"},
         {}},
        {"bad files are skipped with their reason, the good one goes",
         {},
         {"good.BIN", "smile\xF0\x9F\x98\x80.BIN", esc},
         {"empty.BIN"},
         {},
         {},
         1,
         1,
         {"good.BIN"},
         {"good.BIN"},
         {"empty.BIN: it is empty (0 bytes)", ".BIN: its name has characters the fan's code page CP936 lacks",
          "esc\\x1b]0;owned\\x07.BIN: The file name must not contain control characters!",
          "1 uploaded, 0 deleted, 3 skipped"},
         {"\x1b"}},
        {"an emptied folder: the playing video stays, in the plan as in the run",
         {"aaa.BIN", "bbb.BIN"},
         {},
         {},
         {},
         {"--delete"},
         3,
         3,
         {"aaa.BIN"},
         {},
         {"delete bbb\n", "aaa is being played and no video that stays can take its place"},
         {"delete aaa"}},
        {"a refused sound: said so, and the half video is deleted again",
         {"keep.BIN"},
         {"keep.BIN", "song.BIN", "song.mp3"},
         {},
         {"refuse-name=song.mp3"},
         {},
         0,
         1,
         {"keep.BIN"},
         {},
         {"(song.mp3) did not go: the fan refused it (code 2): Other device is uploading",
          "delete song again", "deleted song\n"},
         {"Network disconnected"}},
        {"names the fan stores alike: the first goes, the others are told",
         {},
         {"CLIP.BIN", "clip.BIN", "holiday video 1.BIN", "holiday video 2.BIN"},
         {},
         {},
         {},
         1,
         1,
         {"CLIP.BIN", "holiday video 1.BIN"},
         {"CLIP.BIN", "holiday video 1.BIN"},
         {"clip.BIN: the fan would store it under the same name as",
          "holiday video 2.BIN: the fan would store it", "2 uploaded, 0 deleted, 2 skipped"},
         {}},
        {"a full list: nothing that may lie beyond it is uploaded",
         many,
         many,
         {},
         {},
         {},
         4,
         4,
         {many.begin(), many.end()},
         {},
         {"the fan lists 100 videos, as many as its list holds",
          "v1119.BIN: it may already be on the card, beyond the fan's full list", "0 uploaded, 0 deleted"},
         {"upload "}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto [card, folder] = cardAndFolder(dir, c.card, c.folder);
        for (const auto& name : c.empty) {
            writeFile(folder / name, "");
        }
        std::vector<std::string> simArgs = {"--card", card.string(), "--report-interval", "50", "--audio"};
        for (const auto& fault : c.faults) {
            simArgs.insert(simArgs.end(), {"--fault", fault});
        }
        SimProcess sim(simArgs);
        std::vector<std::string> args = {"--host", "127.0.0.1",     "--port", std::to_string(sim.port()),
                                         "sync",   folder.string(), "--quiet"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        auto dryArgs = args;
        dryArgs.push_back("--dry-run");
        const auto dry = runCliInProcess(dryArgs);
        EXPECT_EQ(dry.status, c.dryStatus) << dry.out << dry.err;
        EXPECT_EQ(sortedNames(card).size(), c.card.size()) << "the dry run changed the card";

        const auto run = runCliInProcess(args);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        auto plan = linesOf(dry.out);
        ASSERT_FALSE(plan.empty());
        plan.pop_back(); // the summary
        EXPECT_TRUE(inOrderWithin(plan, linesOf(run.out))) << "plan:\n" << dry.out << "run:\n" << run.out;
        const std::string said = run.out + run.err;
        for (const auto& text : c.says) {
            EXPECT_NE(said.find(text), std::string::npos) << text << "\n" << said;
        }
        for (const auto& text : c.neverSays) {
            EXPECT_EQ(said.find(text), std::string::npos) << text << "\n" << said;
            EXPECT_EQ(dry.out.find(text), std::string::npos) << text << "\n" << dry.out;
        }
        const auto names = sortedNames(card);
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.after);
        for (const auto& name : c.fromFolder) {
            EXPECT_EQ(readFileText(card / name), "in the folder: " + name);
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
