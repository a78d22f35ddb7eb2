// The sync's plan: which folder names the fan would store alike, and what the plan does with the
// playing video, a full list and skipped files, with the exit status the run would give.
#include "cli/sync_plan.h"

#include "protocol/text_codec.h"

#include <gtest/gtest.h>

namespace talveros::cli {
namespace {

FolderFile fileNamed(const std::string& name, std::string problem = {}) {
    return {std::filesystem::path("d") / name, utf8ToCp936(name).value_or(""), std::move(problem)};
}

TEST(SyncPlan, NamesTheFanStoresAlikeCollide) {
    struct Case {
        std::string first, second;
        bool collide;
    };
    const Case cases[] = {
        {"CLIP.BIN", "clip.BIN", true},
        {"holiday video 1.BIN", "holiday video 2.BIN", true}, // both HOLIDAYV
        {"HOLIDAYV.BIN", "holiday video.BIN", true},
        {"abcdefgh1.BIN", "ABCDEFGH2.bin", true},
        {"a.BIN", "b.BIN", false},
        {"视频一.BIN", "视频二.BIN", false}, // double-byte characters are not letters to fold
        {"a b.BIN", "ab.BIN", true},         // AB both
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first + " / " + c.second);
        std::vector<FolderFile> files = {fileNamed(c.first), fileNamed(c.second)};
        markCollisions(files);
        EXPECT_TRUE(files[0].problem.empty());
        EXPECT_EQ(!files[1].problem.empty(), c.collide) << files[1].problem;
    }
}

TEST(SyncPlan, ThePlanSaysWhatTheRunDoesAndTheStatusItEndsWith) {
    struct Case {
        std::string what;
        std::vector<FolderFile> files;
        std::vector<std::string> listed;
        int playingRow;
        bool remove;
        std::vector<std::string> lines;
        int status;
    };
    std::vector<std::string> hundred;
    for (int i = 0; i < 100; ++i) {
        hundred.push_back("v" + std::to_string(100 + i));
    }
    std::vector<FolderFile> hundredFiles;
    for (const auto& name : hundred) {
        hundredFiles.push_back(fileNamed(name + ".BIN"));
    }
    auto hundredAndOne = hundredFiles;
    hundredAndOne.push_back(fileNamed("zzz.BIN"));
    const std::vector<Case> cases = {
        {"the playing video goes after play moves to one that stays",
         {fileNamed("keep.BIN")},
         {"old", "keep"},
         0,
         true,
         {"delete old (being played: play moves to keep first)"},
         0},
        {"nothing listed stays: play moves to the first upload",
         {fileNamed("new.BIN")},
         {"old"},
         0,
         true,
         {"upload d/new.BIN", "delete old (being played: play moves to new first)"},
         0},
        {"nothing stays at all: the playing video is left",
         {},
         {"a", "b"},
         0,
         true,
         {"delete b", "a is being played and no video that stays can take its place: it is left on the card"},
         3},
        {"without --delete the extra video is kept", {}, {"a"}, 0, false, {"keep a (not in the folder)"}, 0},
        {"a skipped file outweighs the playing video left",
         {fileNamed("bad.BIN", "it is empty (0 bytes), so it holds no video")},
         {"a"},
         0,
         true,
         {"skip d/bad.BIN: it is empty (0 bytes), so it holds no video",
          "a is being played and no video that stays can take its place: it is left on the card"},
         1},
        {"a full list that shows every file: nothing to do", hundredFiles, hundred, 0, false, {}, 0},
        {"a full list that lacks a file: it is not uploaded",
         hundredAndOne,
         hundred,
         0,
         false,
         {"the fan lists 100 videos, as many as its list holds: sync cannot see the rest of the card, so it "
          "uploads nothing that may already be there",
          "skip d/zzz.BIN: it may already be on the card, beyond the fan's full list"},
         4},
        {"names from the fan are shown escaped", {}, {"a\x1b[2Jb"}, 5, true, {"delete a\\x1b[2Jb"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ListView list;
        list.playingRow = c.playingRow;
        for (std::size_t r = 0; r < c.listed.size(); ++r) {
            list.videos.push_back({static_cast<int>(r), c.listed[r]});
        }
        const SyncPlan plan = planSync(c.files, list, c.remove);
        std::vector<std::string> lines;
        for (const auto& step : plan.steps) {
            lines.push_back(describe(step));
        }
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(plan.status(), c.status);
    }
}

} // namespace
} // namespace talveros::cli
