// An output file under way follows its folder: moved during the job, the folder gets the finished
// file, or loses the temporary, wherever it went; a write the system refuses says why.
#include "decode/pending_file.h"

#include "temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace talveros {
namespace {

namespace fs = std::filesystem;

TEST(PendingFileFolder, AMovedFolderTakesTheFileWithIt) {
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "discarded");
        test::TempDir dir;
        fs::create_directory(dir / "out");
        std::string error;
        auto file = PendingFile::create(dir / "out" / "show.BIN", error);
        ASSERT_TRUE(file) << error;
        const std::vector<std::uint8_t> bytes(1000, 7);
        ASSERT_TRUE(file->append(bytes));
        fs::rename(dir / "out", dir / "moved");
        if (commit) {
            ASSERT_TRUE(file->commit(error)) << error;
        } else {
            file->discard();
        }
        EXPECT_EQ(dir.names(), std::set<std::string>{"moved"});
        if (commit) {
            EXPECT_EQ(test::sortedNames(dir / "moved"), std::vector<std::string>{"show.BIN"});
            EXPECT_EQ(test::readFile(dir / "moved" / "show.BIN"), bytes);
        } else {
            EXPECT_TRUE(test::sortedNames(dir / "moved").empty());
        }
    }
}

TEST(PendingFileFolder, ARefusedWriteTellsItsReason) {
    test::TempDir dir;
    std::string error;
    auto file = PendingFile::create(dir / "show.BIN", error);
    ASSERT_TRUE(file) << error;
    // A file size limit of 4 KiB refuses the write as a full disk would (EFBIG in place of ENOSPC).
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit limited = saved;
    limited.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    const bool written = file->append(std::vector<std::uint8_t>(8192, 1));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(file->writeError(), EFBIG);
    file->discard();
    EXPECT_TRUE(dir.names().empty());
}

} // namespace
} // namespace talveros
