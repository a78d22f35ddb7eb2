#include "cli/options.h"

#include <gtest/gtest.h>

namespace talveros::cli {
namespace {

const std::vector<OptionDeclaration> known = {
    {"--type", "T"}, {"--json"}, {"--fault", "FAULT", "", false, true}};

TEST(Options, ParsesValuesFlagsAndPositionals) {
    const auto parsed = parseOptions(
        {"in.mp4", "--type", "4", "--json", "--fault=split", "--fault", "silent", "--", "--not-an-option"},
        known);
    EXPECT_EQ(parsed.value("--type"), "4");
    EXPECT_TRUE(parsed.has("--json"));
    EXPECT_EQ(parsed.values("--fault"), (std::vector<std::string>{"split", "silent"}));
    EXPECT_EQ(parsed.positionals(), (std::vector<std::string>{"in.mp4", "--not-an-option"}));
    EXPECT_EQ(parsed.integer("--type", 0, 10), 4);
}

TEST(Options, UsageErrors) {
    const std::vector<std::vector<std::string>> bad = {
        {"--unknown"},
        {"--type"},
        {"--type", "1", "--type", "2"},
        {"--json=yes"},
    };
    for (const auto& args : bad) {
        EXPECT_THROW(parseOptions(args, known), UsageError) << args[0];
    }
    EXPECT_THROW(parseOptions({"--type", "4x"}, known).integer("--type", 0, 10), UsageError);
    // Reading an option the command does not declare is the program's fault, not the user's.
    EXPECT_THROW(parseOptions({}, known).has("--quiet"), std::logic_error);
    EXPECT_THROW(parseOptions({}, known).value("--quiet"), std::logic_error);
    EXPECT_THROW(parseOptions({"--type", "11"}, known).integer("--type", 0, 10), UsageError);
}

TEST(Options, ParseInteger) {
    EXPECT_EQ(parseInteger("0", 0, 5), 0);
    EXPECT_EQ(parseInteger("-3", -5, 5), -3);
    for (const char* text : {"", " 1", "1 ", "1.0", "abc", "99999999999999999999", "6"}) {
        EXPECT_FALSE(parseInteger(text, 0, 5)) << text;
    }
}

} // namespace
} // namespace talveros::cli
