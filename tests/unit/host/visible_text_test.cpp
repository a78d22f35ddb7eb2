#include "host/visible_text.h"

#include <gtest/gtest.h>

namespace talveros {
namespace {

TEST(VisibleText, EveryControlCharacterIsShownEscaped) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {std::string("\0", 1), "\\x00"},
        {"\x01", "\\x01"},
        {"\a", "\\x07"},
        {"\b", "\\x08"},
        {"\t", "\\t"},
        {"\n", "\\n"},
        {"\v", "\\x0b"},
        {"\f", "\\x0c"},
        {"\r", "\\r"},
        {"\x1b", "\\x1b"},
        {"\x1f", "\\x1f"},
        {"\x7f", "\\x7f"},
        {"\xC2\x80", "\\u0080"},
        {"\xC2\x85", "\\u0085"}, // next line
        {"\xC2\x9B", "\\u009b"}, // the one-byte CSI
        {"\xC2\x9F", "\\u009f"},
        // What a hostile name would do: clear the screen, retitle the window, overwrite or add a line.
        {"a\x1b[2J\x1b[Hb", "a\\x1b[2J\\x1b[Hb"},
        {"\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"real\rfake", "real\\rfake"},
        {"one\n02          two", "one\\n02          two"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
    }
}

TEST(VisibleText, PrintableTextStaysAsItIs) {
    const std::string kept[] = {
        "",
        " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~",
        "\xC2\xA0\xC2\xA9",                         // U+00A0 and U+00A9, just above the C1 range
        "\xE4\xB8\xAD\xE6\x96\x87",                 // two Chinese characters
        "Video \xE2\x86\x91",                       // the upload arrow
        "\xEF\xBF\xBD\xF0\x9F\x8E\x86",             // U+FFFD and an emoji
        "\xED\x9F\xBF\xEE\x80\x80\xF4\x8F\xBF\xBF", // U+D7FF, U+E000, U+10FFFF
    };
    for (const auto& text : kept) {
        EXPECT_EQ(visibleText(text), text) << text;
    }
}

TEST(VisibleText, BytesOutsideValidUtf8AreShownAsHex) {
    const struct {
        std::string text;
        std::string shown;
    } cases[] = {
        {"\x9B", "\\x9b"},                            // a lone C1 byte, CSI for an 8-bit terminal
        {"a\x80z", "a\\x80z"},                        // a stray continuation byte
        {"\xC0\x80", "\\xc0\\x80"},                   // overlong NUL
        {"\xC1\xBF", "\\xc1\\xbf"},                   // overlong DEL
        {"\xE0\x80\x9B", "\\xe0\\x80\\x9b"},          // overlong CSI
        {"\xED\xA0\x80", "\\xed\\xa0\\x80"},          // a surrogate
        {"\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"}, // above U+10FFFF
        {"\xF5\xFF", "\\xf5\\xff"},
        {"\xE4\xB8", "\\xe4\\xb8"},   // cut short at the end
        {"\xE4\xB8z", "\\xe4\\xb8z"}, // cut short before a letter
    };
    for (const auto& c : cases) {
        EXPECT_EQ(visibleText(c.text), c.shown) << c.shown;
    }
}

} // namespace
} // namespace talveros
