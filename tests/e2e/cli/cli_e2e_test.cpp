// talveros-cli's device commands end to end: the real program against the emulator on 127.0.0.1.
#include "e2e/cli_process.h"
#include "e2e/sim_process.h"
#include "host/host_texts.h"
#include "protocol/frame_codec.h"
#include "protocol/tcp_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <termios.h>
#include <thread>

namespace talveros {
namespace {

using test::CliProcess;
using test::runCli;
using test::SimProcess;
using test::waitUntil;

const std::string notConnected = "Not connected to the device network,unable to operate!";

class CliE2e : public ::testing::Test {
protected:
    CliE2e() { std::filesystem::create_directory(card()); }
    std::filesystem::path card() const { return dir.path() / "card"; }
    void addVideos(std::initializer_list<const char*> names) const {
        for (const char* name : names) {
            std::ofstream(card() / (std::string(name) + ".BIN")) << "frames";
        }
    }
    std::vector<std::string> simArgs(std::vector<std::string> more = {}) const {
        std::vector<std::string> args{"--card", card().string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // The emulator logs every command it took; later connections then see its effect.
    static void awaitCommand(const SimProcess& sim, char letter) {
        ASSERT_TRUE(waitUntil([&] {
            return sim.stderrText().find(std::string("command '") + letter + "'") != std::string::npos;
        })) << sim.stderrText();
    }
    static std::string json(const SimProcess& sim) {
        const auto result = runCli(sim.port(), {"status", "--json"});
        EXPECT_EQ(result.status, 0) << result.err;
        return result.out;
    }

    test::TempDir dir;
};

TEST_F(CliE2e, StatusPrintsTheListAndStatusLineOfTheFirstReport) {
    addVideos({"alpha", "say \"hi\"", "\xE4\xB8\xAD\xE6\x96\x87"}); // the last is two Chinese characters
    SimProcess sim(simArgs({"--type", "3", "--audio"}));
    const std::string statusLine =
        "85cm(33.5inch) 6 blades Audio version Brightness: high list loop playing" + std::string(18, ' ');
    const auto plain = runCli(sim.port(), {"status"});
    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.out, "85cm(33.5inch) 6 blades Audio version Brightness: high list loop playing\n"
                         "01 Playing  alpha\n"
                         "02          say \"hi\"\n"
                         "03          \xE4\xB8\xAD\xE6\x96\x87\n");
    EXPECT_EQ(json(sim), "{\"statusLine\": \"" + statusLine +
                             "\", \"deviceType\": 3, \"rows\": ["
                             "[\"\", \"Playing\", \"01\", \"alpha\", \"\", \"\"], "
                             "[\"\", \"    \", \"02\", \"say \\\"hi\\\"\", \"\", \"\"], "
                             "[\"\", \"    \", \"03\", \"\xE4\xB8\xAD\xE6\x96\x87\", \"\", \"\"]]}\n");
    EXPECT_EQ(plain.err, ""); // a CLI that has chosen no type takes the fan's without a message
}

TEST_F(CliE2e, ControlCharactersInNamesAreShownEscapedInText) {
    // Names a hostile fan could report: clear the screen, retitle the terminal, overwrite the line,
    // add a fake row.
    addVideos({"a\x1b[2Jclear", "b\x1b]0;owned\x07", "c\rover", "d\n02          fake"});
    SimProcess sim(simArgs({"--report-interval", "50"}));
    const std::string rows = "01 Playing  a\\x1b[2Jclear\n"
                             "02          b\\x1b]0;owned\\x07\n"
                             "03          c\\rover\n"
                             "04          d\\n02          fake\n";
    const auto status = runCli(sim.port(), {"status"});
    EXPECT_EQ(status.status, 0) << status.err;
    EXPECT_NE(status.out.find(rows), std::string::npos) << status.out;
    EXPECT_EQ(std::count(status.out.begin(), status.out.end(), '\n'), 5) << status.out;

    CliProcess watch(sim.port(), {"watch"});
    EXPECT_TRUE(waitUntil([&] { return watch.out().find(rows) != std::string::npos; })) << watch.out();
    watch.signal(SIGTERM);
    const auto watched = watch.finish();
    EXPECT_EQ(watched.out.find('\x1b'), std::string::npos) << watched.out;
    EXPECT_EQ(watched.out.find('\r'), std::string::npos) << watched.out;

    // JSON escapes them its own way, and stays one object a line.
    const auto text = json(sim);
    EXPECT_NE(text.find("\"a\\u001b[2Jclear\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"d\\n02          fake\""), std::string::npos) << text;
}

TEST_F(CliE2e, StatusOfAnEmptyCardHasNoRows) {
    SimProcess sim(simArgs());
    EXPECT_NE(json(sim).find("\"rows\": []}"), std::string::npos);
}

TEST_F(CliE2e, SendChangesWhatTheNextReportShows) {
    const struct {
        const char* name;
        char letter;
        const char* shows;
    } cases[] = {
        {"next", 'c', "[\"\", \"Playing\", \"02\""},
        {"prev", 'd', "[\"\", \"Playing\", \"03\""},
        {"on-off", 'a', " Sleeping"},
        {"brightness-down", 'l', "Brightness: medium"},
        {"single-loop", 'g', "single loop"},
        {"play-pause", 'e', "paused"},
    };
    addVideos({"alpha", "beta", "gamma"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimProcess sim(simArgs());
        const auto sent = runCli(sim.port(), {"send", c.name});
        EXPECT_EQ(sent.status, 0) << sent.err;
        awaitCommand(sim, c.letter);
        EXPECT_NE(json(sim).find(c.shows), std::string::npos);
    }
}

TEST_F(CliE2e, PlayAndDeleteTakeTheNumberTheListShows) {
    addVideos({"alpha", "beta", "gamma"});
    SimProcess sim(simArgs());
    EXPECT_EQ(runCli(sim.port(), {"play", "3"}).status, 0);
    awaitCommand(sim, 'B');
    EXPECT_NE(json(sim).find("[\"\", \"Playing\", \"03\", \"gamma\""), std::string::npos);

    EXPECT_EQ(runCli(sim.port(), {"delete", "1"}).status, 0);
    awaitCommand(sim, 'A');
    EXPECT_TRUE(waitUntil([&] { return !std::filesystem::exists(card() / "alpha.BIN"); }));
    EXPECT_EQ(json(sim).find("alpha"), std::string::npos);

    const auto missing = runCli(sim.port(), {"play", "9"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no video 9"), std::string::npos);
    const auto playing = runCli(sim.port(), {"delete", "2"}); // gamma, now row 2, is playing
    EXPECT_EQ(playing.status, 2);
}

TEST_F(CliE2e, PictureTimeFollowsTheApplyRules) {
    const struct {
        const char* seconds;
        int status;
        const char* message;
        const char* simLog; // what the emulator took, or nullptr when nothing may be sent
    } cases[] = {
        {"12", 0, "Succeed.", "picture time 12 s"},
        {"7s", 0, "Succeed.", "picture time 7 s"},
        {"45", 2, "5-30(S)!", nullptr},
        {"abc", 2, "5-30(S)!", nullptr},
        {"4", 2, "5-30(S)!", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        SimProcess sim(simArgs());
        const auto result = runCli(sim.port(), {"picture-time", c.seconds});
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err, std::string(c.message) + "\n");
        if (c.simLog != nullptr) {
            EXPECT_TRUE(waitUntil([&] { return sim.stderrText().find(c.simLog) != std::string::npos; }));
        } else {
            EXPECT_EQ(sim.stderrText().find("command 'C'"), std::string::npos);
        }
    }
}

TEST_F(CliE2e, WifiAppliesTheDialogChecksAndNeverShowsAPassword) {
    SimProcess sim(simArgs({"--wifi-password", "current99"}));
    const std::string modified =
        "The config of WIFI has been modified successfully. Please reconnect the device to WIFI\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string message;
    } steps[] = {
        {{"--password", "wrong-one", "--new-name", "newname1", "--new-password", "newpass12"},
         3,
         "Password mistake!\n"},
        {{"--password", "current99", "--new-name", "short", "--new-password", "newpass12"},
         3,
         "Wi-Fi name length error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "pw"},
         3,
         "Wi-Fi password length error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass12", "--confirm",
          "newpass13"},
         3,
         "Wi-Fi password confirmation error!\n"},
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass12"}, 0, modified},
        // The fan now reports the new password.
        {{"--password", "current99", "--new-name", "newname1", "--new-password", "newpass34"},
         3,
         "Password mistake!\n"},
        {{"--password", "newpass12", "--new-name", "newname2", "--new-password", "newpass34", "--confirm",
          "newpass34"},
         0,
         modified},
    };
    for (const auto& step : steps) {
        std::vector<std::string> args{"--verbose", "wifi"};
        args.insert(args.end(), step.args.begin(), step.args.end());
        const auto result = runCli(sim.port(), args);
        EXPECT_EQ(result.status, step.status) << step.message;
        EXPECT_NE(result.err.find(step.message), std::string::npos) << result.err;
        for (const char* secret : {"current99", "newpass", "6e 65 77 70 61 73 73", "63 75 72 72 65 6e 74"}) {
            EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
            EXPECT_EQ(result.out.find(secret), std::string::npos) << secret;
        }
    }
    EXPECT_EQ(sim.stderrText().find("newpass"), std::string::npos);
}

TEST_F(CliE2e, WifiTakesThePasswordsFromStandardInput) {
    // The emulator's password kept off its command line too.
    test::writeFile(dir / "fan-password", "current99\n");
    SimProcess sim(simArgs({"--wifi-password-file", (dir / "fan-password").string()}));
    const struct {
        std::string input;
        std::vector<std::string> more;
        int status;
        std::string message;
    } steps[] = {
        {"current99\nshort\n", {}, 3, "Wi-Fi password length error!\n"},
        {"wrong-one\nnewpass12\n", {}, 3, "Password mistake!\n"},
        {"current99\n", {}, 2, "--passwords-from-stdin wants two lines"},
        {"current99\nnewpass12\n", {"--password", "current99"}, 2, "takes the place of --password"},
        {"current99\r\nnewpass12\r\n", {}, 0, "The config of WIFI has been modified successfully."},
        {"newpass12\nnewpass34", {}, 0, "The config of WIFI has been modified successfully."},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.message);
        test::writeFile(dir / "passwords", step.input);
        std::vector<std::string> args{"--verbose", "wifi", "--new-name", "newname1",
                                      "--passwords-from-stdin"};
        args.insert(args.end(), step.more.begin(), step.more.end());
        const auto result = CliProcess(sim.port(), args, {.standardInput = dir / "passwords"}).finish();
        EXPECT_EQ(result.status, step.status) << result.err;
        EXPECT_NE(result.err.find(step.message), std::string::npos) << result.err;
        for (const char* secret : {"current99", "newpass", "6e 65 77 70 61 73 73"}) {
            EXPECT_EQ(result.err.find(secret), std::string::npos) << secret;
        }
    }
    // Without the passwords and without a terminal to ask on, nothing is tried.
    const auto unasked = runCli(sim.port(), {"wifi", "--new-name", "newname1"});
    EXPECT_EQ(unasked.status, 2);
    EXPECT_NE(unasked.err.find("--passwords-from-stdin"), std::string::npos) << unasked.err;
    // Two changes: the last one took its password from a line without its end.
    const std::string log = sim.stderrText();
    const std::string changed = "Wi-Fi settings: name newname1, password changed";
    const auto first = log.find(changed);
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find(changed, first + 1), std::string::npos) << log;
    EXPECT_EQ(runCli(sim.port(), {"wifi", "--password", "newpass34", "--new-name", "newname1",
                                  "--new-password", "newpass56"})
                  .status,
              0);
}

// talveros-cli on a terminal of its own (a pseudo-terminal the test types on), its stdout and
// stderr in files.
class TerminalCli {
public:
    TerminalCli(int port, const std::vector<std::string>& args, const std::filesystem::path& folder)
        : outPath_(folder / "terminal.out"), errPath_(folder / "terminal.err") {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        const std::string terminal = ::ptsname(master_);
        terminal_ = ::open(terminal.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        std::vector<std::string> all{std::string(std::getenv("TALVEROS_BIN_DIR")) + "/talveros-cli", "--host",
                                     "127.0.0.1", "--port", std::to_string(port)};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // A session leader opening a terminal makes it its controlling terminal: /dev/tty is this one.
        posix_spawn_file_actions_addopen(&actions, 0, terminal.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        if (posix_spawn(&pid_, argv[0], &actions, &attributes, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    ~TerminalCli() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(terminal_);
        ::close(master_);
    }

    // Everything the program has written on the terminal so far, once `text` is among it.
    bool waitFor(const std::string& text) {
        return waitUntil([&] {
            pollfd wait{master_, POLLIN, 0};
            char buffer[256];
            while (::poll(&wait, 1, 0) == 1) {
                const long n = ::read(master_, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                screen_.append(buffer, static_cast<std::size_t>(n));
            }
            return screen_.find(text) != std::string::npos;
        });
    }
    void type(std::string_view keys) const {
        EXPECT_EQ(::write(master_, keys.data(), keys.size()), static_cast<long>(keys.size()));
    }
    bool echoes() const {
        termios settings{};
        ::tcgetattr(terminal_, &settings);
        return (settings.c_lflag & ECHO) != 0;
    }
    const std::string& screen() const { return screen_; }
    std::string err() const { return test::readFileText(errPath_); }
    test::CliResult finish() {
        int status = 0;
        if (!waitUntil([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
                test::readFileText(outPath_), test::readFileText(errPath_)};
    }

private:
    std::filesystem::path outPath_;
    std::filesystem::path errPath_;
    int master_ = -1;
    int terminal_ = -1;
    pid_t pid_ = -1;
    std::string screen_;
};

TEST_F(CliE2e, WifiAsksForMissingPasswordsOnTheTerminalWithoutShowingThem) {
    SimProcess sim(simArgs({"--wifi-password", "current99"}));
    {
        TerminalCli cli(sim.port(), {"wifi", "--new-name", "newname1"}, dir.path());
        for (const auto& [prompt, answer] : {std::pair{"Current Wi-Fi password: ", "current99\n"},
                                             std::pair{"New Wi-Fi password: ", "newpass12\n"},
                                             std::pair{"Confirm the new password: ", "newpass12\n"}}) {
            ASSERT_TRUE(cli.waitFor(prompt)) << cli.screen();
            EXPECT_FALSE(cli.echoes()) << prompt;
            cli.type(answer);
        }
        const auto result = cli.finish();
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_NE(result.err.find("The config of WIFI has been modified successfully."), std::string::npos);
        EXPECT_TRUE(cli.echoes()) << "the terminal is as it was";
        cli.waitFor("");
        EXPECT_EQ(cli.screen().find("current99"), std::string::npos) << cli.screen();
        EXPECT_EQ(cli.screen().find("newpass12"), std::string::npos) << cli.screen();
    }
    {
        // Only the missing one is asked for; a wrong confirmation is the dialog's refusal.
        TerminalCli cli(sim.port(), {"wifi", "--new-name", "newname2", "--password", "newpass12"},
                        dir.path());
        ASSERT_TRUE(cli.waitFor("New Wi-Fi password: ")) << cli.screen();
        cli.type("newpass34\n");
        ASSERT_TRUE(cli.waitFor("Confirm the new password: ")) << cli.screen();
        cli.type("newpass43\n");
        const auto result = cli.finish();
        EXPECT_EQ(result.status, 3);
        EXPECT_NE(result.err.find("Wi-Fi password confirmation error!"), std::string::npos) << result.err;
        EXPECT_EQ(cli.screen().find("Current Wi-Fi password"), std::string::npos);
    }
    {
        // Ctrl-C at a prompt ends it with the echo back on and nothing sent.
        TerminalCli cli(sim.port(), {"wifi", "--new-name", "newname3"}, dir.path());
        ASSERT_TRUE(cli.waitFor("Current Wi-Fi password: ")) << cli.screen();
        cli.type("half");
        cli.type("\x03");
        const auto result = cli.finish();
        EXPECT_EQ(result.status, 130);
        EXPECT_TRUE(cli.echoes());
        EXPECT_EQ(sim.stderrText().find("newname3"), std::string::npos);
    }
}

// Format erases the card: asked for on a terminal as the window asks, refused without --yes where
// nobody can be asked; nothing is sent unless confirmed.
TEST_F(CliE2e, FormatIsAskedForOnATerminalAndNeedsYesElsewhere) {
    addVideos({"alpha"});
    SimProcess sim(simArgs());
    const auto formats = [&] {
        const std::string log = sim.stderrText();
        std::size_t count = 0;
        for (auto at = log.find("format disk"); at != std::string::npos;
             at = log.find("format disk", at + 1)) {
            ++count;
        }
        return count;
    };
    const auto unasked = runCli(sim.port(), {"send", "format"});
    EXPECT_EQ(unasked.status, 2);
    EXPECT_NE(unasked.err.find("--yes"), std::string::npos) << unasked.err;
    for (const auto& [answer, status] :
         {std::pair{"Cancel\n", 1}, std::pair{"no\n", 1}, std::pair{"Format\n", 0}}) {
        SCOPED_TRACE(answer);
        TerminalCli cli(sim.port(), {"send", "format"}, dir.path());
        ASSERT_TRUE(waitUntil([&] { return cli.err().find("Format or Cancel? ") != std::string::npos; }))
            << cli.err();
        EXPECT_NE(cli.err().find(text::formatQuestion), std::string::npos) << cli.err();
        cli.type(answer);
        const auto result = cli.finish();
        EXPECT_EQ(result.status, status) << result.err;
    }
    EXPECT_TRUE(waitUntil([&] { return formats() == 1; })) << sim.stderrText();
    EXPECT_EQ(runCli(sim.port(), {"send", "format", "--yes"}).status, 0);
    EXPECT_TRUE(waitUntil([&] { return formats() == 2; })) << sim.stderrText();
}

TEST_F(CliE2e, AFanThatCannotBeReachedOrNeverReportsExitsOne) {
    const test::RefusingPort gone;
    const int port = gone.port();
    SimProcess silent(simArgs({"--fault", "silent"}));
    // All at once: each waits out its five seconds.
    CliProcess status(port, {"status"});
    CliProcess send(port, {"send", "next"});
    CliProcess wifi(port, {"wifi", "--password", "a", "--new-name", "b", "--new-password", "c"});
    CliProcess asking(silent.port(), {"status"});
    for (CliProcess* process : {&status, &send, &wifi}) {
        const auto result = process->finish();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, notConnected + "\n");
    }
    const auto result = asking.finish();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "Filed to get device config\n");
}

// The messages come in the language the locale names (LC_ALL before LC_MESSAGES before LANG), from
// the catalogues of the build tree; C, POSIX and a language without a catalogue keep the program's own.
TEST(CliLanguages, TheLocaleChoosesTheLanguageOfTheMessages) {
    const test::RefusingPort gone;
    struct Case {
        std::vector<std::string> locale;
        std::string message;
    };
    const Case cases[] = {
        {{"LANG=C"}, notConnected},
        {{"LANG=POSIX"}, notConnected},
        {{"LANG=fr_FR.UTF-8"}, notConnected},
        {{"LANG=en_US.UTF-8"}, "Not connected to the fan's network: cannot do this."},
        {{"LANG=zh_CN.UTF-8"}, "未连接到设备网络，无法操作！"},
        {{"LANG=zh_CN.UTF-8", "LC_ALL=C"}, notConnected},
        {{"LANG=C", "LC_MESSAGES=zh_CN.UTF-8"}, "未连接到设备网络，无法操作！"},
    };
    // All at once: each waits out its five seconds.
    std::vector<std::unique_ptr<CliProcess>> runs;
    for (const Case& c : cases) {
        test::CliProcessOptions options;
        options.localeVariables = c.locale;
        runs.push_back(
            std::make_unique<CliProcess>(gone.port(), std::vector<std::string>{"send", "next"}, options));
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(cases[i].locale.back());
        const auto result = runs[i]->finish();
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, cases[i].message + "\n");
    }
}

// A fan on 127.0.0.1 that takes one control connection and sends `frame` again and again.
class ScriptedFan {
public:
    explicit ScriptedFan(Bytes frame) : frame_(std::move(frame)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listenFd_, 4) != 0 ||
            ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw std::runtime_error("cannot listen on 127.0.0.1");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::jthread([this](std::stop_token stop) { serve(stop); });
    }
    ~ScriptedFan() {
        thread_.request_stop();
        ::shutdown(listenFd_, SHUT_RDWR);
        thread_.join();
        ::close(listenFd_);
    }
    int port() const { return port_; }

private:
    void serve(std::stop_token stop) {
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        TcpStream stream(fd);
        std::array<std::uint8_t, controlGreetingSize> greeting{};
        std::size_t got = 0;
        while (got < greeting.size()) {
            const long n = stream.receiveFor(std::span(greeting).subspan(got), std::chrono::seconds(5));
            if (n <= 0) {
                return;
            }
            got += static_cast<std::size_t>(n);
        }
        while (!stop.stop_requested() && stream.sendAll(frame_)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    Bytes frame_;
    int listenFd_ = -1;
    int port_ = 0;
    std::jthread thread_;
};

TEST_F(CliE2e, StatusTakesARejectedListReportForNoneAndExitsOne) {
    // A list report whose data is shorter than its 16-byte status block.
    ScriptedFan fan(*encodeControlFrame(Bytes{'i', 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    const auto result = runCli(fan.port(), {"status"});
    EXPECT_EQ(result.status, 1) << result.out;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Filed to get device config\n");
}

TEST_F(CliE2e, UsageErrorsExitTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"send", "warp"}, {"send"},         {"play", "0"},     {"play", "x"},
        {"delete"},       {"picture-time"}, {"status", "now"}, {"wifi", "--password", "a"},
    };
    for (const auto& args : cases) {
        EXPECT_EQ(runCli(1, args).status, 2) << args[0];
    }
    const auto help = runCli(1, {"wifi", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--new-password"), std::string::npos);
}

TEST_F(CliE2e, WatchFollowsChangesAndLossesUntilCtrlC) {
    addVideos({"alpha", "beta"});
    auto sim = std::make_unique<SimProcess>(simArgs({"--report-interval", "50"}));
    const int port = sim->port();
    CliProcess watch(port, {"watch", "--json"});
    const auto shows = [&](const std::string& text) {
        return waitUntil([&] { return watch.out().find(text) != std::string::npos; });
    };
    ASSERT_TRUE(shows("[\"\", \"Playing\", \"01\", \"alpha\"")) << watch.out() << watch.err();

    EXPECT_EQ(runCli(port, {"send", "next"}).status, 0);
    EXPECT_TRUE(shows("[\"\", \"Playing\", \"02\", \"beta\""));

    sim->stop();
    EXPECT_TRUE(shows("Filed to get device config"));
    EXPECT_TRUE(waitUntil([&] { return watch.err().find("Lost connection!") != std::string::npos; }));

    const auto printed = watch.out().size();
    sim = std::make_unique<SimProcess>(simArgs({"--port", std::to_string(port)}));
    EXPECT_TRUE(waitUntil([&] { return watch.out().find("alpha", printed) != std::string::npos; }));

    watch.signal(SIGINT);
    const auto result = watch.finish();
    EXPECT_EQ(result.status, 0);
    // Every line is one whole JSON object.
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("{\"statusLine\": ") && line.ends_with("]}")) << line;
    }
}

} // namespace
} // namespace talveros

namespace talveros {
namespace {

// The fan is reached at the address and port the options name, and at no other.
TEST(CliGlobalOptions, HostAndPortNameTheFan) {
    test::TempDir dir;
    std::filesystem::create_directory(dir.path() / "card");
    SimProcess sim({"--card", (dir.path() / "card").string()});
    test::RefusingPort nobody;
    const auto status = [&](const std::string& host, int port) {
        return test::CliProcess({"--host", host, "--port", std::to_string(port), "status"}).finish().status;
    };
    EXPECT_EQ(status("127.0.0.1", sim.port()), 0);
    EXPECT_EQ(status("127.0.0.1", nobody.port()), 1);
    EXPECT_EQ(status("no-such-address", sim.port()), 1); // not parsed as an address: nothing is tried
}

} // namespace
} // namespace talveros
