// What talveros-cli tells about itself comes from its command table: the help, the man page's text
// and the bash completion.
#include "cli/reference.h"

#include "cli_capture.h"
#include "decode/level_curve.h"
#include "host/remote_commands.h"
#include "protocol/device_types.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>

namespace talveros::cli {
namespace {

std::set<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::set<std::string> found;
    for (std::string word; in >> word;) {
        found.insert(word);
    }
    return found;
}

std::set<std::string> optionNames(const std::vector<OptionDeclaration>& options) {
    std::set<std::string> names;
    for (const auto& option : options) {
        names.emplace(option.name);
    }
    return names;
}

TEST(CommandHelp, TellsWhatEveryOptionTakes) {
    for (const auto& command : cliCommands()) {
        SCOPED_TRACE(command.name);
        const auto help =
            test::runCliInProcess({"--host", "127.0.0.1", std::string(command.name), "--help"}).out;
        const auto list = help.find("\noptions:\n");
        ASSERT_EQ(list == std::string::npos, command.options.empty()) << help;
        for (const auto& option : command.options) {
            const auto line = help.find("\n  " + std::string(option.name) + ' ', list);
            ASSERT_NE(line, std::string::npos) << option.name << '\n' << help;
            const auto firstWords = option.help.substr(0, option.help.find(' ', 12));
            EXPECT_NE(help.substr(line, help.find('\n', line + 1) - line).find(firstWords), std::string::npos)
                << option.name << '\n'
                << help;
        }
    }
    const auto decode = test::runCliInProcess({"--host", "127.0.0.1", "decode", "--help"}).out;
    EXPECT_NE(decode.find("colorful, common or highlight"), std::string::npos) << decode;
    EXPECT_NE(decode.find("centre CX,CY and radius R"), std::string::npos) << decode;
}

TEST(CommandHelp, ProgramHelpTellsTheGlobalOptions) {
    const auto help = test::runCliInProcess({"--host", "127.0.0.1", "--help"}).out;
    for (const auto& option : globalOptions()) {
        EXPECT_NE(help.find("\n  " + std::string(option.name)), std::string::npos) << option.name << help;
    }
    EXPECT_NE(help.find("--silence-limit SECS  after this many seconds without a byte from the fan the link "
                        "counts as lost,"),
              std::string::npos)
        << help;
}

// The fan reports every 0.5 s: a limit under a second would take a fan in good health for lost.
TEST(GlobalOptions, SilenceLimitIsOneSecondOrMore) {
    const struct {
        std::string text;
        double seconds; // 0: refused
    } cases[] = {
        {"10", 10},   {"1", 1},   {"1.5", 1.5}, {"86400", 86400}, {"0.5", 0},
        {"0.999", 0}, {"0", 0},   {"-1", 0},    {"", 0},          {"abc", 0},
        {"inf", 0},   {"nan", 0}, {"1e3", 0},   {"86401", 0},     {"5s", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::ostringstream out, err;
        CliContext context{HostSettings{}, WireLog(), out, err};
        const std::vector<std::string> args = {"--host", "127.0.0.1", "--silence-limit", c.text, "status"};
        if (c.seconds == 0) {
            EXPECT_THROW(applyGlobalOptions(args, context), UsageError);
            const auto run =
                test::runCliInProcess({"--host", "127.0.0.1", "--silence-limit=" + c.text, "version"});
            EXPECT_EQ(run.status, exit_code::usage);
            EXPECT_NE(run.err.find("--silence-limit"), std::string::npos) << run.err;
            continue;
        }
        const auto end = applyGlobalOptions(args, context);
        EXPECT_EQ(end.commandIndex, 4u);
        EXPECT_DOUBLE_EQ(context.silenceLimitSeconds, c.seconds);
    }
    std::ostringstream out, err;
    CliContext context{HostSettings{}, WireLog(), out, err};
    applyGlobalOptions({"--host", "127.0.0.1", "status"}, context);
    EXPECT_DOUBLE_EQ(context.silenceLimitSeconds, 10);
}

TEST(ManPage, TroffTextEscapesWhatTroffWouldRead) {
    const struct {
        std::string_view plain;
        std::string_view troff;
    } cases[] = {
        {"on-off", "on\\-off"},
        {"no /, \\ or ..", "no /, \\e or .."},
        {".bak2 when taken", "\\&.bak2 when taken"},
        {"one\n'quoted'", "one\n\\&'quoted'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(troffText(c.plain), c.troff) << c.plain;
    }
}

TEST(ManPage, FillsItsSectionsFromTheTable) {
    const auto page =
        manPage(".TH X 1\n.SH SYNOPSIS\n.\\\" synopsis options\n.SH OPTIONS\n.\\\" global options\n"
                ".SH COMMANDS\n.\\\" commands\n.SH END\n");
    EXPECT_EQ(page.find(".\\\" "), std::string::npos) << "a marker is left";
    EXPECT_NE(page.find(".TP\n.BI \\-\\-silence\\-limit \" SECS\"\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".TP\n.BR \\-\\-help \", \" \\-h\n"), std::string::npos) << page;
    EXPECT_NE(page.find(".SH SYNOPSIS\n.RB [ \\-\\-host\n.IR ADDR ]\n"), std::string::npos) << page;
    for (const auto& command : cliCommands()) {
        EXPECT_NE(page.find(".SS \"" + troffText(usageLine(command)) + "\"\n"), std::string::npos)
            << command.name;
    }
    EXPECT_LT(page.find(".SS \"decode"), page.find(".SH END"));
}

// What bash offers with the generated completion for the words typed so far, the last being the one
// completed.
std::set<std::string> completed(const std::filesystem::path& script, const std::vector<std::string>& typed) {
    std::string command = "bash -c 'source \"$1\"; shift; COMP_WORDS=(\"$@\"); "
                          "COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _talveros_cli; printf \"%s\\n\" "
                          "\"${COMPREPLY[@]}\"' _ '" +
                          script.string() + "' talveros-cli";
    for (const auto& word : typed) {
        command += " '" + word + "'";
    }
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return words(output);
}

TEST(BashCompletion, OffersWhatTheTableDeclares) {
    test::TempDir dir;
    test::writeFile(dir / "talveros-cli", bashCompletion());
    const auto script = dir / "talveros-cli";

    std::set<std::string> commands, types, names;
    for (const auto& command : cliCommands()) {
        commands.emplace(command.name);
    }
    for (const auto& info : listedDeviceTypes()) {
        types.insert(std::to_string(info.type));
    }
    for (const auto& command : remoteCommands()) {
        names.emplace(command.name);
    }
    const auto* decode = &cliCommands()[0];
    for (const auto& command : cliCommands()) {
        if (command.name == "decode") {
            decode = &command;
        }
    }
    auto decodeOptions = optionNames(decode->options);
    decodeOptions.insert("--help");

    const struct {
        std::vector<std::string> typed;
        std::set<std::string> offered;
    } cases[] = {
        {{""}, commands},
        {{"-"}, optionNames(globalOptions())},
        {{"--port", "9", "de"}, {"decode", "delete"}},
        {{"decode", "-"}, decodeOptions},
        {{"--host", "127.0.0.1", "decode", "clip.mp4", "--type", ""}, types},
        {{"preview", "--type", "=", ""}, types}, // bash breaks words at "="
        {{"send", ""}, names},
        {{"wifi", "--new-name", ""}, {}},
        {{"decode", "--mode", ""}, {"colorful", "common", "highlight"}},
    };
    for (const auto& c : cases) {
        std::string typed;
        for (const auto& word : c.typed) {
            typed += word + ' ';
        }
        EXPECT_EQ(completed(script, c.typed), c.offered) << typed;
    }
    for (const auto& mode : completed(script, {"encode-image", "--mode", ""})) {
        EXPECT_TRUE(parseColourMode(mode)) << mode;
    }
}

} // namespace
} // namespace talveros::cli
