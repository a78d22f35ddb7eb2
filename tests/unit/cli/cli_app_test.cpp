#include "cli/cli_app.h"

#include "cli_capture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace talveros::cli {
namespace {

test::CliRun run(const std::vector<std::string>& args) { return test::runCliInProcess(args); }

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

TEST(CliApp, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> bad = {
        {}, {"no-such-command"}, {"--port", "0", "version"}, {"--port", "x", "version"},
        {"--host"}, {"--bogus", "version"}, {"version", "extra"},
    };
    for (const auto& args : bad) {
        const auto result = run(args);
        EXPECT_EQ(result.status, exit_code::usage);
        EXPECT_FALSE(result.err.empty());
    }
}

TEST(CliApp, GlobalOptionsBeforeTheCommand) {
    const auto result = run({"--host", "127.0.0.1", "--port=20321", "--verbose", "version"});
    EXPECT_EQ(result.status, exit_code::ok);
    EXPECT_NE(result.out.find("talveros-cli "), std::string::npos);
}

} // namespace
} // namespace talveros::cli
