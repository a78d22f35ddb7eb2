// The options dialog's name rules: what it refuses, with which message, and what it lets through.
#include "decode/decode_options.h"
#include "decode/decode_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace talveros {
namespace {

using namespace std::string_literals;

TEST(DecodeOptions, NamesTheFanCannotStoreAreRefusedWithTheRuleTheyBreak) {
    struct Case {
        std::string name;
        std::optional<std::string_view> refusal;
    };
    const std::string chinese = "\xE4\xB8\xAD"; // U+4E2D, two bytes in code page 936
    const Case cases[] = {
        {"", decode_text::nameMissing},
        {std::string(100, 'n'), std::nullopt},
        {std::string(101, 'n'), decode_text::nameTooLong},
        {std::string(33, 'n') + chinese + std::string(64, 'n'), std::nullopt}, // 100 bytes
        {std::string(34, 'n') + chinese + std::string(64, 'n'), decode_text::nameTooLong},
        {"sub/show", decode_text::nameHasSlash},
        {"/", decode_text::nameHasSlash},
        {"sub\\show", decode_text::nameHasBackslash},
        {"\\", decode_text::nameHasBackslash},
        {".", decode_text::nameHasDots},
        {"..", decode_text::nameHasDots},
        {"a..b", decode_text::nameHasDots},
        {"show.", decode_text::nameHasDots},
        {"tab\there", decode_text::nameHasControl},
        {"line\n", decode_text::nameHasControl},
        {"nul\0byte"s, decode_text::nameHasControl},
        {"del\x7F", decode_text::nameHasControl},
        {"next\xC2\x85line", decode_text::nameHasControl},    // U+0085
        {"smile\xF0\x9F\x98\x80", decode_text::nameNotCp936}, // U+1F600
        {"broken\xFF\xFE", decode_text::nameNotCp936},        // not UTF-8
        {"half\xE4\xB8", decode_text::nameNotCp936},          // a character cut short
        {"holiday video", std::nullopt},
        {".hidden", std::nullopt},
        {"a.b", std::nullopt},
        {"-dash", std::nullopt},
        {chinese + "\xE6\x96\x87 \xCE\xA9", std::nullopt}, // Chinese and Greek are in code page 936
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(DecodeOptions::checkName(c.name), c.refusal);

        DecodeOptions dialog;
        dialog.setFileName(c.name);
        EXPECT_EQ(dialog.chooseMode(ColourMode::Highlight), c.refusal);
        EXPECT_EQ(dialog.colourMode(),
                  c.refusal ? std::nullopt : std::optional<ColourMode>(ColourMode::Highlight));
    }
}

} // namespace
} // namespace talveros
