#include "cli/upload_progress.h"

#include <gtest/gtest.h>

namespace talveros::cli {
namespace {

TEST(UploadProgress, LineShowsBytesPercentSpeedAndTimeLeft) {
    struct Case {
        std::string_view name;
        std::int64_t sent, total;
        double seconds;
        std::string expected;
    };
    const Case cases[] = {
        {"clip.BIN", 0, 10'000'000, 0,
         "clip.BIN [....................]   0%  0.0/10.0 MB  0.0 MB/s  --:-- left"},
        {"clip.BIN", 5'000'000, 10'000'000, 2,
         "clip.BIN [##########..........]  50%  5.0/10.0 MB  2.5 MB/s  0:02 left"},
        {"clip.BIN", 1'000'000, 91'000'000, 1,
         "clip.BIN [....................]   1%  1.0/91.0 MB  1.0 MB/s  1:30 left"},
        {"empty.BIN", 0, 0, 0, "empty.BIN [####################] 100%  0.0/0.0 MB  0.0 MB/s  0:00 left"},
        // Long names are cut at a character, never inside one.
        {"\xE8\xA7\x86\xE9\xA2\x91 of the whole summer holiday.BIN", 10, 10, 1,
         "\xE8\xA7\x86\xE9\xA2\x91 of the whole summer h~ [####################] 100%  0.0/0.0 MB  0.0 MB/s  "
         "0:00 left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatUploadProgress(c.name, c.sent, c.total, c.seconds), c.expected);
    }
}

// The bar's own rate is the recent one (RecentRate): none in a file's first second, and no time left
// without it.
TEST(UploadProgress, LineAtAMeasuredRate) {
    struct Case {
        std::optional<double> rate;
        std::string expected;
    };
    const Case cases[] = {
        {std::nullopt, "clip.BIN [##########..........]  50%  5.0/10.0 MB  0.0 MB/s  --:-- left"},
        {0.0, "clip.BIN [##########..........]  50%  5.0/10.0 MB  0.0 MB/s  --:-- left"},
        {2'500'000.0, "clip.BIN [##########..........]  50%  5.0/10.0 MB  2.5 MB/s  0:02 left"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatUploadProgress("clip.BIN", 5'000'000, 10'000'000, c.rate), c.expected);
    }
}

} // namespace
} // namespace talveros::cli
