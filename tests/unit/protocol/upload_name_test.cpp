#include "protocol/upload_name.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(UploadName, BaseAndShortForms) {
    struct Case {
        std::string file, base, shortName;
    } cases[] = {
        {"holiday video.BIN", "holiday video", "HOLIDAYV"},
        {"a+b,c.d;e=f[g]h.mp3", "a+b,c.d;e=f[g]h", "ABCDEFGH"},
        {"x.BIN", "x", "X"},
        {".BIN", "", ""},
        {"ab", "", ""},
        // CP936: the trail byte 0x61 ('a') of a double-byte character is not capitalised.
        {"\xb2\x61z.BIN", "\xb2\x61z", "\xb2\x61Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uploadBaseName(c.file), c.base) << c.file;
        EXPECT_EQ(shortUploadName(c.base), c.shortName) << c.file;
    }
}

TEST(UploadName, Matching) {
    struct Case {
        std::string listed, file;
        bool matches;
    } cases[] = {
        {"holiday video", "holiday video.BIN", true},
        {"HOLIDAY VIDEO", "holiday video.BIN", true},
        {"HOLIDAYV", "holiday video.BIN", true},
        {"holidayv", "holiday video.BIN", true},
        {"holiday", "holiday video.BIN", false},
        {"", "", true}, // no upload: only an empty name matches
        {"clip", "", false},
        {"\xb2\x41z", "\xb2\x61z.BIN", false}, // differs only in a trail byte: another character
        {"\xb2\x61Z", "\xb2\x61z.BIN", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesUploadName(c.listed, c.file), c.matches) << c.listed << " / " << c.file;
    }
}

} // namespace
} // namespace talveros
