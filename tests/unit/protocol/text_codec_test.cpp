#include "protocol/text_codec.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace talveros {
namespace {

TEST(TextCodec, RoundTrip) {
    struct Case {
        std::string utf8;
        std::string cp936;
    } cases[] = {
        {"holiday video.BIN", "holiday video.BIN"},
        {"\xe2\x86\x91", "\xa1\xfc"},                     // the upwards arrow of the upload labels
        {"\xe6\xb5\x8b\xe8\xaf\x95", "\xb2\xe2\xca\xd4"}, // two Chinese characters
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utf8ToCp936(c.utf8), c.cp936);
        EXPECT_EQ(cp936ToUtf8(c.cp936), c.utf8);
    }
}

TEST(TextCodec, InvalidBytesHaveAFallback) {
    EXPECT_EQ(cp936ToUtf8("ok\xff!"), "ok\xef\xbf\xbd!");
    EXPECT_EQ(cp936ToUtf8("\x81"), "\xef\xbf\xbd"); // a lead byte with nothing after it
    EXPECT_FALSE(utf8ToCp936("bad \xff utf-8"));
    EXPECT_FALSE(utf8ToCp936("\xf0\x9f\x98\x80")); // an emoji has no CP936 form
}

// A thread keeps its converters between texts: what a failed or cut-short text left in one must not
// reach the next, and threads must not share one.
TEST(TextCodec, EachTextStartsAfresh) {
    const auto convertAll = [] {
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(cp936ToUtf8("\xb2"), "\xef\xbf\xbd"); // a lead byte cut short
            EXPECT_EQ(cp936ToUtf8("\xca\xd4"), "\xe8\xaf\x95");
            EXPECT_FALSE(utf8ToCp936("\xe6\xb5")); // a character cut short
            EXPECT_EQ(utf8ToCp936("\x8b\xe8\xaf\x95"), std::nullopt);
            EXPECT_EQ(utf8ToCp936("\xe8\xaf\x95"), "\xca\xd4");
            EXPECT_EQ(cp936ToUtf8("a\xca\xd4"
                                  "b"),
                      "a\xe8\xaf\x95"
                      "b");
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back(convertAll);
    }
    convertAll();
    for (auto& thread : threads) {
        thread.join();
    }
}

} // namespace
} // namespace talveros
