#include "cli/cli_app.h"

#include "cli_capture.h"
#include "talveros_version.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace talveros::cli {
namespace {

test::CliRun run(const std::vector<std::string>& args) {
    return test::runCliInProcess(args);
}

TEST(CliApp, HelpListsEveryCommand) {
    const auto result = run({"--help"});
    EXPECT_EQ(result.status, exit_code::ok);
    for (const auto& command : cliCommands()) {
        EXPECT_NE(result.out.find(command.name), std::string::npos) << command.name;
    }
}

TEST(CliApp, EveryCommandHasHelp) {
    for (const auto& command : cliCommands()) {
        const auto result = run({std::string(command.name), "--help"});
        EXPECT_EQ(result.status, exit_code::ok) << command.name;
        EXPECT_NE(result.out.find("usage: talveros-cli"), std::string::npos) << command.name;
    }
}

TEST(CliApp, EveryCommandsHelpSaysWhatItsExitStatusesMean) {
    // These never talk to the fan: none of their failures is about reaching it.
    const std::set<std::string_view> offline = {"version", "types", "inspect", "encode-image", "decode"};
    for (const auto& command : cliCommands()) {
        SCOPED_TRACE(command.name);
        const auto help = run({std::string(command.name), "--help"}).out;
        const auto exits = help.find("\nexit status:\n");
        ASSERT_NE(exits, std::string::npos) << help;
        EXPECT_NE(help.find("\n  0 ", exits), std::string::npos) << help;
        EXPECT_NE(help.find("\n  2 ", exits), std::string::npos) << help;
        if (offline.contains(command.name)) {
            EXPECT_EQ(help.find("reached"), std::string::npos) << help;
        }
    }
}

TEST(CliApp, OfflineFailuresExitWithAStatusTheirHelpExplains) {
    test::TempDir dir;
    test::writeFile(dir / "notes.txt", "not a video");
    const auto missing = (dir / "missing.BIN").string();
    const auto notes = (dir / "notes.txt").string();
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"inspect", missing, "--type", "0", "--png", (dir / "out.png").string()}, 2},
        {{"inspect", notes, "--type", "0", "--png", (dir / "out.png").string()}, 2},
        {{"encode-image", missing, "--type", "0", "--mode", "common", "-o", (dir / "out.BIN").string()}, 2},
        {{"decode", notes, "--name", "show", "--type", "0", "--mode", "common", "--no-audio", "--quiet"}, 1},
        {{"decode", notes, "--name", "a/b", "--type", "0", "--mode", "common"}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        const auto result = run(c.args);
        EXPECT_EQ(result.status, c.status) << result.err;
        const auto help = run({c.args[0], "--help"}).out;
        EXPECT_NE(help.find("\n  " + std::to_string(c.status) + " ", help.find("exit status:")),
                  std::string::npos)
            << help;
    }
}

TEST(CliApp, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"no-such-command"},
        {"--port", "0", "version"},
        {"--port", "x", "version"},
        {"--host"},
        {"--bogus", "version"},
        {"version", "extra"},
        {"--silence-limit", "0", "version"},
        {"--silence-limit", "-1", "version"},
        {"--silence-limit", "1e3", "version"},
        {"--silence-limit", "86401", "version"},
    };
    for (const auto& args : bad) {
        const auto result = run(args);
        EXPECT_EQ(result.status, exit_code::usage);
        EXPECT_FALSE(result.err.empty());
    }
}

TEST(CliApp, GlobalOptionsBeforeTheCommand) {
    const auto result =
        run({"--host", "127.0.0.1", "--port=20321", "--silence-limit", "2.5", "--verbose", "version"});
    EXPECT_EQ(result.status, exit_code::ok);
    EXPECT_NE(result.out.find("talveros-cli "), std::string::npos);
}

TEST(CliApp, VersionOptionAndCommandPrintTheBuildsVersion) {
    const auto option = run({"--version"});
    const auto command = run({"version"});
    EXPECT_EQ(option.status, exit_code::ok);
    EXPECT_EQ(command.status, exit_code::ok);
    EXPECT_EQ(option.out, "talveros-cli " + versionText() + "\n");
    EXPECT_EQ(command.out, option.out);
    // What a bug report quotes: the release number, and the commit when built from git.
    const std::string number(versionNumber);
    EXPECT_EQ(std::count(number.begin(), number.end(), '.'), 2) << number;
    EXPECT_EQ(number.find_first_not_of("0123456789."), std::string::npos) << number;
    std::string commit(versionCommit);
    if (commit.ends_with("-dirty")) {
        commit.resize(commit.size() - 6);
    }
    EXPECT_TRUE(commit.empty() ||
                (commit.size() >= 7 && commit.find_first_not_of("0123456789abcdef") == std::string::npos))
        << versionCommit;
}

} // namespace
} // namespace talveros::cli
