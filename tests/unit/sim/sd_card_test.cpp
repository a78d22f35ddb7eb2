#include "protocol/text_codec.h"
#include "sim/sd_card.h"
#include "sim_test_support.h"

#include <gtest/gtest.h>

namespace talveros::sim::test {
namespace {

std::vector<std::string> listedNames(const SdCard& card) {
    std::vector<std::string> names;
    for (const auto& entry : card.videos()) {
        names.push_back(entry.listedName);
    }
    return names;
}

TEST(SdCard, ListsBinFilesInNameOrderUnderTheirCp936NamesWithoutExtension) {
    talveros::test::TempDir dir;
    for (const std::string name :
         {"b.BIN", "A.bin", "中文.Bin", "b.mp3", "readme.txt", "BIN", "\xC3\x28.BIN"}) {
        writeFile(dir.path() / name, "x");
    }
    fs::create_directory(dir.path() / "folder.BIN");
    SdCard card(dir.path());
    EXPECT_EQ(listedNames(card), (std::vector<std::string>{"A", "b", *utf8ToCp936("中文")}))
        << "folders, other files and names CP936 cannot write are not videos";
}

TEST(SdCard, ArrivingFileIsListedUntilCommittedOrDropped) {
    for (const bool commit : {true, false}) {
        talveros::test::TempDir dir;
        writeFile(dir.path() / "a.BIN", "old");
        writeFile(dir.path() / "c.BIN", "x");
        SdCard card(dir.path());
        auto upload = card.beginUpload("b.BIN", "b");
        auto replacing = card.beginUpload("a.BIN", "a");
        auto companion = card.beginUpload("b.mp3", "");
        ASSERT_TRUE(upload && replacing && companion);
        EXPECT_EQ(listedNames(card), (std::vector<std::string>{"a", "b", "c"}));
        EXPECT_TRUE(card.videos()[1].arriving);
        ASSERT_TRUE(upload->write(asBytes("hel"), asBytes("lo")));
        ASSERT_TRUE(replacing->write(asBytes("new")));
        if (commit) {
            EXPECT_TRUE(upload->commit());
            EXPECT_TRUE(replacing->commit());
            EXPECT_TRUE(companion->commit());
        }
        upload.reset();
        replacing.reset();
        companion.reset();
        EXPECT_EQ(entries(dir.path()), commit ? (std::vector<std::string>{"a.BIN", "b.BIN", "b.mp3", "c.BIN"})
                                              : (std::vector<std::string>{"a.BIN", "c.BIN"}));
        EXPECT_EQ(readFileText(dir.path() / "a.BIN"), commit ? "new" : "old");
        if (commit) {
            EXPECT_EQ(readFileText(dir.path() / "b.BIN"), "hello");
        }
        EXPECT_EQ(listedNames(card),
                  commit ? (std::vector<std::string>{"a", "b", "c"}) : (std::vector<std::string>{"a", "c"}));
    }
}

TEST(SdCard, DeleteTakesTheCompanionAndFormatSparesFoldersAndUploadsUnderWay) {
    talveros::test::TempDir dir;
    for (const std::string name : {"a.BIN", "a.mp3", "b.BIN", "b.mp3x", "notes.txt"}) {
        writeFile(dir.path() / name, "x");
    }
    fs::create_directory(dir.path() / "keep");
    writeFile(dir.path() / "keep" / "inside.BIN", "x");
    SdCard card(dir.path());
    auto arriving = card.beginUpload("z.BIN", "z");

    EXPECT_EQ(card.deleteVideo(0), "a.BIN");
    EXPECT_EQ(card.deleteVideo(1), "") << "row 1 is the file still arriving";
    EXPECT_EQ(card.deleteVideo(5), "");
    EXPECT_EQ(entries(dir.path()).size(), 5u) << "b.BIN, b.mp3x, notes.txt, keep, the upload's file";

    EXPECT_EQ(card.format(), 3u);
    ASSERT_TRUE(arriving->commit());
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"keep", "z.BIN"}));
    EXPECT_EQ(entries(dir.path() / "keep"), std::vector<std::string>{"inside.BIN"});
}

} // namespace
} // namespace talveros::sim::test
