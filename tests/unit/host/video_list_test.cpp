#include "host/video_list.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

// A list of `rows` named rows, as a list report would leave it.
void fill(VideoList& list, int rows) {
    for (int r = 0; r < rows; ++r) {
        list.writeVideoRow(r, "clip" + std::to_string(r));
    }
}

struct HoverCase {
    const char* what;
    std::vector<std::pair<int, bool>> moves; // (row, on an item)
    std::uint8_t playing;                    // playing index marked before the moves
    int uploadRow;                           // marked before the moves (noUploadRow: none)
    int expectHover;
    std::vector<int> rowsWithPlayDelete;
};

TEST(VideoList, HoverShowsPlayAndDeleteOnOneOrdinaryRowOnly) {
    const HoverCase cases[] = {
        {"row 2 then row 5", {{2, true}, {5, true}}, 200, noUploadRow, 5, {5}},
        {"over the playing row", {{2, true}, {1, true}}, 1, noUploadRow, 2, {2}},
        {"over the upload row", {{2, true}, {3, true}}, 200, 3, 2, {2}},
        {"off the rows", {{2, true}, {0, false}}, 200, noUploadRow, noHoverRow, {}},
        {"onto a row that does not exist", {{2, true}, {40, true}}, 200, noUploadRow, noHoverRow, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoList list;
        fill(list, 6);
        list.markPlayingRow(c.playing);
        if (c.uploadRow != noUploadRow) {
            list.markUploadRow(c.uploadRow, "File");
        }
        for (const auto& [row, onItem] : c.moves) {
            list.onMouseMove(row, onItem);
        }
        EXPECT_EQ(list.hoverRow(), c.expectHover);
        for (int r = 0; r < 6; ++r) {
            const bool shows = list.cellText(r, column::play) == "Play";
            const bool expected = std::find(c.rowsWithPlayDelete.begin(), c.rowsWithPlayDelete.end(), r) !=
                                  c.rowsWithPlayDelete.end();
            EXPECT_EQ(shows, expected) << "row " << r;
            EXPECT_EQ(list.cellText(r, column::remove) == "Delete", expected) << "row " << r;
            if (expected) {
                EXPECT_EQ(list.rowColour(r), row_colour::hoverGrey);
            }
        }
    }
}

TEST(VideoList, MovingTheHoverGivesTheOldRowItsPlainLookBack) {
    VideoList list;
    fill(list, 6);
    list.onMouseMove(2, true);
    list.onMouseMove(5, true);
    EXPECT_EQ(list.rowColour(2), row_colour::white);
    EXPECT_EQ(list.cellText(2, column::play), "");
    EXPECT_EQ(list.rowColour(5), row_colour::hoverGrey);
}

struct ClickCase {
    const char* what;
    bool connected;
    int row;
    int column;
    std::optional<Bytes> expected;
};

TEST(VideoList, ClickSendsPlayOrDeleteForOrdinaryRowsWhileConnected) {
    VideoList list;
    fill(list, 6);
    list.markPlayingRow(1);        // previousPlayingRow = 1
    list.markUploadRow(4, "File"); // uploadRow = 4
    const ClickCase cases[] = {
        {"play row 3", true, 3, column::play, Bytes{'B', 3}},
        {"delete row 3", true, 3, column::remove, Bytes{'A', 3}},
        {"name column", true, 3, column::name, std::nullopt},
        {"not connected", false, 3, column::play, std::nullopt},
        {"playing row", true, 1, column::play, std::nullopt},
        {"upload row", true, 4, column::remove, std::nullopt},
        {"beside the rows", true, -1, column::play, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.onClick(c.row, c.column, c.connected), c.expected) << c.what;
    }
}

struct ProgressCase {
    std::int64_t total;
    std::int64_t uploaded;
    const char* percent;
    const char* megabytes;
    std::optional<RowColour> colour; // after the refresh
};

TEST(VideoList, UploadProgressShowsPercentMegabytesAndTheGreyRamp) {
    const ProgressCase cases[] = {
        {10'000'000, 5'000'000, "50%", "4M", 0xC7C7C7},
        {10'000'000, 10'000'000, "100%", "9M", 0xFFFFFF},
        {10'000'000, 0, "0%", "0M", row_colour::hoverGrey}, // same percent as the mark: colour kept
        {50, 25, "50%", "0M", row_colour::grey(144 + 55)},  // totals below 111 do not divide by zero
        {105, 105, "100%", "0M", row_colour::white},        // nor show the byte count as the percent
        {0, 0, "0%", "0M", row_colour::hoverGrey},
        {std::int64_t{3} << 31, std::int64_t{3} << 30, "50%", "3072M",
         row_colour::grey(144 + 55)}, // over 2 GiB
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " " + std::to_string(c.uploaded));
        VideoList list;
        fill(list, 3);
        list.markUploadRow(1, "Video");
        list.setUploadTotalBytes(c.total);
        list.updateUploadProgress(c.uploaded);
        EXPECT_EQ(list.cellText(1, column::play), c.percent);
        EXPECT_EQ(list.cellText(1, column::remove), c.megabytes);
        EXPECT_EQ(list.rowColour(1), c.colour);
        EXPECT_EQ(list.cellText(1, column::state), "Video");
    }
}

TEST(VideoList, MarkingTheUploadRowAgainKeepsTheProgressUntilTheNextFile) {
    VideoList list;
    fill(list, 3);
    list.markUploadRow(1, "Video");
    list.setUploadTotalBytes(10'000'000);
    list.updateUploadProgress(5'000'000);
    list.markUploadRow(2, "Video"); // a report lists the arriving file one row further down
    EXPECT_EQ(list.cellText(2, column::play), "50%");
    EXPECT_EQ(list.cellText(2, column::remove), "4M");
    EXPECT_EQ(list.rowColour(2), 0xC7C7C7u);
    list.setUploadTotalBytes(4'000'000); // the next file starts from nothing
    list.markUploadRow(2, "Audio");
    EXPECT_EQ(list.cellText(2, column::play), "0%");
    EXPECT_EQ(list.cellText(2, column::remove), "0M");
    EXPECT_EQ(list.rowColour(2), row_colour::hoverGrey);
    list.updateUploadProgress(4'000'000);
    list.endUploadRow(); // and so does the next batch
    list.markUploadRow(0, "File");
    EXPECT_EQ(list.cellText(0, column::play), "0%");
}

TEST(VideoList, TheRowIsRecolouredOnlyWhenTheWholePercentChanges) {
    VideoList list;
    fill(list, 2);
    list.markUploadRow(0, "File");
    list.setUploadTotalBytes(10'000'000);
    list.updateUploadProgress(5'000'000);
    list.setRowColour(0, 0x123456); // stands for a colour the refresh must not touch
    list.updateUploadProgress(5'050'000);
    EXPECT_EQ(list.rowColour(0), 0x123456u);
    EXPECT_EQ(list.cellText(0, column::play), "50%");
    list.updateUploadProgress(5'100'000);
    EXPECT_NE(list.rowColour(0), 0x123456u);
}

TEST(VideoList, EndingTheUploadRowBlanksItAndForgetsIt) {
    VideoList list;
    fill(list, 3);
    list.endUploadRow(); // nothing marked: no visible row changes
    for (int r = 0; r < 3; ++r) {
        EXPECT_FALSE(list.rowColour(r).has_value());
    }
    list.markUploadRow(2, "Audio");
    EXPECT_EQ(list.uploadRow(), 2);
    list.endUploadRow();
    EXPECT_EQ(list.uploadRow(), noUploadRow);
    EXPECT_EQ(list.rowColour(2), row_colour::white);
    EXPECT_EQ(list.cellText(2, column::state), "         ");
    EXPECT_EQ(list.cellText(2, column::play), " ");
    EXPECT_EQ(list.cellText(2, column::remove), " ");
    list.uploadRowDisplay(150, "File"); // a code above the rows ends the display too
    EXPECT_EQ(list.uploadRow(), noUploadRow);
}

TEST(VideoList, ColoursOutliveTheirRowsAndWritesToMissingRowsChangeNothing) {
    VideoList list;
    fill(list, 3);
    list.setRowColour(2, row_colour::playingGrey);
    list.trimRows(1);
    list.setCellText(2, column::name, "ghost");
    EXPECT_EQ(list.rowCount(), 1);
    list.writeVideoRow(1, "b");
    list.writeVideoRow(2, "c");
    EXPECT_EQ(list.rowColour(2), row_colour::playingGrey);
    EXPECT_EQ(list.cellText(2, column::name), "c");
    EXPECT_EQ(list.cellText(2, column::number), "03");
}

// What a watcher kept still matches while only colours change, and stops matching at the first
// cell that differs, a row more or a row less.
TEST(VideoList, HoldsCellsComparesEveryCellOfEveryRow) {
    VideoList list;
    fill(list, 3);
    std::vector<std::array<std::string, videoListColumns>> kept;
    for (const auto& row : list.snapshot().rows) {
        kept.push_back(row.cells);
    }
    EXPECT_TRUE(list.holdsCells(kept));
    list.setRowColour(1, row_colour::hoverGrey);
    EXPECT_TRUE(list.holdsCells(kept));
    list.setCellText(2, column::remove, "Delete");
    EXPECT_FALSE(list.holdsCells(kept));
    list.setCellText(2, column::remove, kept[2][column::remove]);
    EXPECT_TRUE(list.holdsCells(kept));
    list.writeVideoRow(3, "one more");
    EXPECT_FALSE(list.holdsCells(kept));
    list.trimRows(2);
    EXPECT_FALSE(list.holdsCells(kept));
}

} // namespace
} // namespace talveros
