// talveros-sim end to end: the real program on 127.0.0.1, driven by a raw client.
#include "e2e/sim/sim_client.h"
#include "e2e/sim_process.h"
#include "protocol/text_codec.h"
#include "protocol/wifi_settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <thread>

namespace talveros::test {
namespace {

namespace fs = std::filesystem;

using test::readFile;
using test::writeFile;

std::vector<std::string> entries(const fs::path& folder) {
    return test::sortedNames(folder);
}

Bytes randomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

bool listed(const ListReport& report, const std::string& name) {
    return std::find(report.names.begin(), report.names.end(), name) != report.names.end();
}

// A card folder inside a temporary root, so a test can see that nothing lands beside the card.
struct Card {
    TempDir root;
    fs::path folder = root.path() / "card";
    Card() { fs::create_directory(folder); }
    std::vector<std::string> args(std::vector<std::string> more = {}) const {
        more.insert(more.begin(), {"--card", folder.string(), "--report-interval", "50"});
        return more;
    }
};

TEST(SimE2e, GreetingIsAnsweredWithTheCardsVideosAndStateAndSignalsEndItCleanly) {
    for (const int signal : {SIGTERM, SIGINT}) {
        Card card;
        for (const std::string name : {"b.BIN", "a.bin", "中文.BIN", "a.mp3", "notes.txt"}) {
            writeFile(card.folder / name, {1, 2, 3});
        }
        fs::create_directory(card.folder / "folder.BIN");
        SimProcess sim(card.args({"--type", "3", "--audio", "--report-interval", "500"}));
        ControlClient client(sim.port());
        const auto first = client.rawRead();
        const auto frame = validateControlFrame(first);
        ASSERT_TRUE(frame) << "the first report arrives in one piece";
        const auto report = parseListReport(frame->data);
        ASSERT_TRUE(report);
        EXPECT_EQ(report->names, (std::vector<std::string>{"a", "b", *utf8ToCp936("中文")}));
        EXPECT_EQ(report->playingIndex, 0);
        EXPECT_EQ(report->deviceType, 3);
        EXPECT_EQ(report->audioVersion, 1);
        EXPECT_EQ(report->sleeping, 0);
        EXPECT_EQ(report->loopMode, 1);
        EXPECT_EQ(report->paused, 0);
        EXPECT_NE(sim.stderrText().find("control connection"), std::string::npos);
        EXPECT_EQ(sim.stop(signal), 0);
    }
}

TEST(SimE2e, EachCommandShowsInTheNextReports) {
    Card card;
    for (const std::string name : {"a.BIN", "a.mp3", "b.BIN", "c.BIN"}) {
        writeFile(card.folder / name, {7});
    }
    SimProcess sim(card.args());
    ControlClient client(sim.port());

    struct Expected {
        std::vector<std::string> names{"a", "b", "c"};
        std::uint8_t playing = 0, sleeping = 0, brightness = 0, loop = 1, paused = 0;
    } state;
    struct Step {
        std::string what;
        std::vector<Bytes> payloads;
        std::function<void(Expected&)> change;
    };
    const std::vector<Step> steps = {
        {"next", {payload("c")}, [](Expected& s) { s.playing = 1; }},
        {"previous twice wraps", {payload("d"), payload("d")}, [](Expected& s) { s.playing = 2; }},
        {"next wraps", {payload("c")}, [](Expected& s) { s.playing = 0; }},
        {"play row 2", {Bytes{'B', 2}}, [](Expected& s) { s.playing = 2; }},
        {"pause", {payload("e")}, [](Expected& s) { s.paused = 1; }},
        {"play row 1 plays", {Bytes{'B', 1}}, [](Expected& s) { s.playing = 1, s.paused = 0; }},
        {"off", {payload("a")}, [](Expected& s) { s.sleeping = 1; }},
        {"on", {payload("a")}, [](Expected& s) { s.sleeping = 0; }},
        {"single loop", {payload("g")}, [](Expected& s) { s.loop = 0; }},
        {"list loop", {payload("h")}, [](Expected& s) { s.loop = 1; }},
        {"dimmer to the end",
         {payload("l"), payload("l"), payload("l")},
         [](Expected& s) { s.brightness = 2; }},
        {"brighter", {payload("m")}, [](Expected& s) { s.brightness = 1; }},
        {"accepted without visible state",
         {payload("p"), payload("q"), payload("k"), Bytes{'C', 12}},
         [](Expected&) {}},
        {"delete row 0",
         {Bytes{'A', 0}},
         [](Expected& s) {
             s.names = {"b", "c"}, s.playing = 0;
         }},
        {"format", {payload("j")}, [](Expected& s) { s.names = {}, s.playing = noPlayingIndex; }},
    };
    std::size_t commands = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        for (const auto& p : step.payloads) {
            client.send(p);
        }
        commands += step.payloads.size();
        step.change(state);
        const auto report = client.reportWhere([&](const ListReport& r) {
            return r.names == state.names && r.playingIndex == state.playing &&
                   r.sleeping == state.sleeping && r.brightness == state.brightness &&
                   r.loopMode == state.loop && r.paused == state.paused;
        });
        EXPECT_TRUE(report);
    }
    EXPECT_TRUE(entries(card.folder).empty());
    const std::string log = sim.stderrText();
    std::size_t logged = 0;
    for (auto at = log.find(" command "); at != std::string::npos; at = log.find(" command ", at + 1)) {
        ++logged;
    }
    EXPECT_EQ(logged, commands) << log;
}

TEST(SimE2e, WifiPasswordIsReportedAndChangedAcrossConnectionsButNeverLogged) {
    SimProcess plain({"--report-interval", "50"});
    ControlClient first(plain.port());
    first.send(payload("r"));
    const auto defaultReport = first.nextOf(wifiPasswordLetter);
    ASSERT_TRUE(defaultReport);
    EXPECT_TRUE(defaultReport->data.empty()) << "an empty password stands for the default";

    SimProcess sim({"--report-interval", "50", "--wifi-password", "first-secret"});
    {
        ControlClient client(sim.port());
        client.send(payload("r"));
        const auto report = client.nextOf(wifiPasswordLetter);
        ASSERT_TRUE(report);
        EXPECT_EQ(asText(report->data), "first-secret");
        client.send(*encodeWifiSettingsPayload({"NEWFAN01", "second-secret"}));
        // Asked on the same connection, so the change has been made before the next one asks.
        client.send(payload("r"));
        const auto same = client.nextOf(wifiPasswordLetter);
        ASSERT_TRUE(same);
        EXPECT_EQ(asText(same->data), "second-secret");
    }
    ControlClient next(sim.port());
    next.send(payload("r"));
    const auto changed = next.nextOf(wifiPasswordLetter);
    ASSERT_TRUE(changed);
    EXPECT_EQ(asText(changed->data), "second-secret");
    const std::string log = sim.stderrText();
    EXPECT_NE(log.find("NEWFAN01"), std::string::npos);
    EXPECT_EQ(log.find("first-secret"), std::string::npos);
    EXPECT_EQ(log.find("second-secret"), std::string::npos);
}

TEST(SimE2e, UploadIsListedWhileItArrivesAndStoredByteExact) {
    struct Case {
        std::string name; // UTF-8
        std::size_t size;
        std::vector<std::string> extra;
        std::string listedWhileArriving; // UTF-8; empty: must not be listed
        bool audioBit;
    };
    const Case cases[] = {
        {"holiday video.BIN", (3 << 20) + 7, {}, "holiday video", false},
        {"holiday video.BIN", 5000, {"--fault", "short-name", "--audio"}, "HOLIDAYV", true},
        {"风扇.BIN", 0, {}, "风扇", false},
        {"clip.mp3", 1000, {"--audio"}, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Card card;
        SimProcess sim(card.args(c.extra));
        ControlClient control(sim.port());
        ASSERT_TRUE(control.nextReport());

        // The file holds the closing greeting inside it: only the last one ends the upload.
        Bytes data = randomBytes(c.size, static_cast<unsigned>(c.size));
        if (data.size() > 100) {
            std::copy(uploadGreeting().begin(), uploadGreeting().end(), data.begin() + 50);
        }
        UploadClient upload(sim.port(), *utf8ToCp936(c.name));
        const auto check = checkUploadReply(upload.reply());
        ASSERT_EQ(check.result, upload_result::ok);
        EXPECT_EQ(check.deviceTakesAudio, c.audioBit);
        ASSERT_TRUE(upload.send(ByteView(data).first(data.size() / 2)));
        if (!c.listedWhileArriving.empty()) {
            const auto wire = *utf8ToCp936(c.listedWhileArriving);
            EXPECT_TRUE(control.reportWhere([&](const ListReport& r) { return listed(r, wire); }));
        } else {
            for (int i = 0; i < 4; ++i) {
                const auto report = control.nextReport();
                ASSERT_TRUE(report);
                EXPECT_TRUE(report->names.empty());
            }
        }
        ASSERT_TRUE(upload.send(ByteView(data).subspan(data.size() / 2)));
        upload.finish();
        EXPECT_EQ(entries(card.folder), std::vector<std::string>{c.name});
        EXPECT_TRUE(readFile(card.folder / c.name) == data);
        EXPECT_NE(sim.stderrText().find("upload connection"), std::string::npos);
    }
}

TEST(SimE2e, InterruptedUploadLeavesNothing) {
    struct Case {
        std::string what;
        std::function<void(UploadClient&)> interrupt;
    };
    const Case cases[] = {
        {"closed without the closing greeting", [](UploadClient& u) { u.close(); }},
        {"reset after the closing greeting", [](UploadClient& u) { u.send(uploadGreeting()), u.reset(); }},
        {"reset mid-file", [](UploadClient& u) { u.reset(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Card card;
        writeFile(card.folder / "keep.BIN", {1});
        SimProcess sim(card.args());
        UploadClient upload(sim.port(), "new.BIN");
        ASSERT_EQ(checkUploadReply(upload.reply()).result, upload_result::ok);
        upload.send(randomBytes(100000, 1));
        c.interrupt(upload);
        EXPECT_TRUE(waitUntil([&] { return sim.stderrText().find("nothing kept") != std::string::npos; }));
        EXPECT_EQ(entries(card.folder), std::vector<std::string>{"keep.BIN"});
    }
}

TEST(SimE2e, UnsafeUploadNamesAreRefusedAndNothingIsWritten) {
    const std::string names[] = {"../escape.BIN",           "a/b.BIN", "/abs.BIN", "a\\b.BIN", "..", "",
                                 std::string("a\0b.BIN", 7)};
    Card card;
    SimProcess sim(card.args());
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        UploadClient upload(sim.port(), name);
        const Bytes reply = upload.reply();
        ASSERT_EQ(reply.size(), uploadReplySize);
        EXPECT_EQ(reply[11], 0) << "status byte";
        EXPECT_EQ(reply[12], 1) << "response code";
        upload.send(randomBytes(1000, 2));
        EXPECT_TRUE(upload.waitForClose());
    }
    EXPECT_EQ(entries(card.root.path()), std::vector<std::string>{"card"});
    EXPECT_TRUE(entries(card.folder).empty());
}

TEST(SimE2e, RefusingFaultsAnswerTheNameFrameAsTheySay) {
    const std::pair<std::string, std::uint8_t> cases[] = {
        {"sd-error", upload_result::sdCardError}, {"other-uploading", upload_result::otherDeviceUploading},
        {"rights", upload_result::refused},       {"busy", upload_result::busy},
        {"bad-reply", upload_result::badReply},
    };
    for (const auto& [fault, result] : cases) {
        SCOPED_TRACE(fault);
        Card card;
        SimProcess sim(card.args({"--fault", fault}));
        UploadClient upload(sim.port(), "clip.BIN");
        EXPECT_EQ(checkUploadReply(upload.reply()).result, result);
        EXPECT_TRUE(upload.waitForClose());
        EXPECT_TRUE(entries(card.folder).empty());
    }
}

TEST(SimE2e, UploadFaultsNoReplyAndDropStoreNothing) {
    {
        Card card;
        SimProcess sim(card.args({"--fault", "no-reply"}));
        UploadClient upload(sim.port(), "clip.BIN");
        EXPECT_TRUE(upload.reply(1s).empty());
        upload.close();
        EXPECT_TRUE(waitUntil([&] { return sim.stderrText().find("no-reply") != std::string::npos; }));
        EXPECT_TRUE(entries(card.folder).empty());
    }
    {
        Card card;
        SimProcess sim(card.args({"--fault", "drop-upload-after=1000"}));
        UploadClient upload(sim.port(), "clip.BIN");
        ASSERT_EQ(checkUploadReply(upload.reply()).result, upload_result::ok);
        upload.send(randomBytes(1 << 20, 3)); // may fail part-way: the fan has hung up
        EXPECT_TRUE(upload.waitForClose());
        EXPECT_TRUE(
            waitUntil([&] { return sim.stderrText().find("dropped after 1000") != std::string::npos; }));
        EXPECT_TRUE(entries(card.folder).empty());
    }
}

TEST(SimE2e, ControlFaultsShapeTheReportsAsTheySay) {
    struct Case {
        std::string fault;
        std::function<void(ControlClient&)> check;
    };
    const Case cases[] = {
        {"split",
         [](ControlClient& c) {
             // Each frame comes in two sends with a pause: reads that end inside a frame show it.
             bool partial = false;
             for (int i = 0; i < 10 && !partial; ++i) {
                 const Bytes read = c.rawRead();
                 ASSERT_FALSE(read.empty());
                 partial = !validateControlFrame(read) && read.size() < 40;
             }
             EXPECT_TRUE(partial);
         }},
        {"coalesce",
         [](ControlClient& c) {
             ControlFrameReader reader;
             reader.feed(c.rawRead());
             EXPECT_TRUE(reader.next());
             EXPECT_TRUE(reader.next()) << "two reports in the first send";
         }},
        {"garbage",
         [](ControlClient& c) {
             const Bytes read = c.rawRead();
             EXPECT_FALSE(asText(read).starts_with(controlStartMarker));
             ControlFrameReader reader;
             reader.feed(read);
             const auto frame = reader.next();
             ASSERT_TRUE(frame);
             EXPECT_EQ(frame->typeLetter, listReportLetter);
         }},
        {"silent",
         [](ControlClient& c) {
             c.send(payload("r"));
             EXPECT_TRUE(c.rawRead(1s).empty());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Card card;
        writeFile(card.folder / "a.BIN", {1});
        SimProcess sim(card.args({"--fault", c.fault}));
        ControlClient client(sim.port());
        c.check(client);
    }
}

// A connection that never sends anything, held open until the object goes.
struct IdleConnection {
    std::unique_ptr<TcpStream> stream;
    explicit IdleConnection(int port) : stream(connectTo(port)) {}
};

// Whether the emulator served a connection: a greeting gets a list report, or nothing when it was
// closed at once.
bool served(int port) {
    ControlClient client(port);
    return client.nextFrame(5s).has_value();
}

TEST(SimE2e, ConnectionsBeyondTheCapAreClosedAtOnce) {
    Card card;
    // A greeting limit well beyond the test, so only the cap closes anything.
    SimProcess sim(card.args({"--greeting-timeout", "120000"}));
    std::vector<std::unique_ptr<IdleConnection>> held;
    for (int i = 0; i < 63; ++i) {
        held.push_back(std::make_unique<IdleConnection>(sim.port()));
    }
    ControlClient last(sim.port()); // the 64th: served
    ASSERT_TRUE(last.nextFrame());
    EXPECT_FALSE(served(sim.port()));
    EXPECT_TRUE(waitUntil([&] {
        return sim.stderrText().find("64 connections already") != std::string::npos;
    })) << sim.stderrText();

    held.pop_back(); // one ends: there is room again
    EXPECT_TRUE(waitUntil([&] { return served(sim.port()); }));
    EXPECT_TRUE(last.nextFrame()) << "the connections within the cap are still served";
    EXPECT_EQ(sim.stop(), 0);
}

// True when the fan ends the connection within a few seconds (nothing else arrives first).
bool closedByTheFan(ControlClient& client) {
    pollfd wait{client.fd(), POLLIN, 0};
    std::uint8_t byte = 0;
    return ::poll(&wait, 1, 5000) == 1 && ::recv(client.fd(), &byte, 1, 0) <= 0;
}

TEST(SimE2e, AConnectionWithoutItsGreetingInTimeIsClosed) {
    Card card;
    SimProcess sim(card.args({"--greeting-timeout", "300"}));
    ControlClient silent(sim.port(), false);
    ControlClient partial(sim.port(), false);
    partial.sendRaw(ByteView(controlGreeting()).first(10));
    ControlClient greeted(sim.port());
    for (ControlClient* client : {&silent, &partial}) {
        EXPECT_TRUE(closedByTheFan(*client));
    }
    EXPECT_TRUE(waitUntil([&] {
        const auto log = sim.stderrText();
        const std::string line = "sent no greeting within 300 ms, closed";
        const auto first = log.find(line);
        return first != std::string::npos && log.find(line, first + 1) != std::string::npos;
    })) << sim.stderrText();
    // A connection that greeted in time stays, long past the limit.
    std::this_thread::sleep_for(600ms);
    EXPECT_TRUE(greeted.nextFrame());
    EXPECT_TRUE(greeted.nextFrame());
}

// The emulator's processor time so far, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15) { // utime, stime
            ticks += std::stol(field);
        }
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

TEST(SimE2e, OutOfFileDescriptorsItWaitsInsteadOfSpinning) {
    Card card;
    SimProcess sim(card.args({"--report-interval", "500"}));
    // Room for about two connections, each a socket and the wake descriptor of its stream. The limit
    // bounds descriptor numbers, so it goes just past the fourth number not in use. How many
    // connections it really takes depends on the moment: the folder the emulator reads for a report
    // holds a descriptor too, and a stream that finds no room for its wake descriptor goes on
    // without one. So connections are opened until one waits in the listen queue, accept failing.
    std::set<int> used;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(sim.pid()) + "/fd")) {
        used.insert(std::stoi(entry.path().filename().string()));
    }
    int free = 0;
    rlim_t bound = 0;
    for (int fd = 0; free < 4; ++fd) {
        if (!used.contains(fd)) {
            ++free;
            bound = static_cast<rlim_t>(fd) + 1;
        }
    }
    const rlimit limit{bound, bound};
    ASSERT_EQ(::prlimit(sim.pid(), RLIMIT_NOFILE, &limit, nullptr), 0) << std::strerror(errno);
    const auto refused = [&] {
        return sim.stderrText().find("cannot take a connection") != std::string::npos;
    };
    const auto taken = [&] {
        std::size_t count = 0;
        for (std::size_t at = sim.stderrText().find("control connection from"); at != std::string::npos;
             at = sim.stderrText().find("control connection from", at + 1)) {
            ++count;
        }
        return count;
    };
    std::vector<std::unique_ptr<ControlClient>> served;
    std::unique_ptr<ControlClient> waiting;
    for (int attempt = 0; attempt < 5 && !waiting; ++attempt) {
        auto client = std::make_unique<ControlClient>(sim.port());
        ASSERT_TRUE(waitUntil([&] { return refused() || taken() > served.size(); })) << sim.stderrText();
        if (refused()) {
            waiting = std::move(client);
        } else {
            ASSERT_TRUE(client->nextFrame());
            served.push_back(std::move(client));
        }
    }
    ASSERT_TRUE(waiting) << sim.stderrText();
    ASSERT_GE(served.size(), 2u);
    // Spinning on the ready listener would take a whole processor.
    const double before = cpuSeconds(sim.pid());
    std::this_thread::sleep_for(2s);
    EXPECT_LT(cpuSeconds(sim.pid()) - before, 0.5);

    served.front().reset(); // a descriptor is free again: the waiting connection is taken
    EXPECT_TRUE(waiting->nextFrame());
    EXPECT_TRUE(served.back()->nextFrame());
}

TEST(SimE2e, DeafFanReportsButTheHostsSendsBlockOnceTheBuffersFill) {
    Card card;
    writeFile(card.folder / "a.BIN", {1});
    SimProcess sim(card.args({"--fault", "deaf"}));
    ControlClient client(sim.port());
    ASSERT_TRUE(client.nextReport());
    client.send(payload("c")); // not read, so not obeyed
    // Send without blocking until the socket buffers are full.
    const int fd = client.fd();
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const Bytes chunk(64 << 10, 0x55);
    std::size_t sent = 0;
    bool blocked = false;
    while (!blocked && sent < (std::size_t(256) << 20)) {
        const long n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Full for now; the fan is not reading, so it stays full.
            pollfd wait{fd, POLLOUT, 0};
            blocked = ::poll(&wait, 1, 1000) == 0;
            continue;
        }
        FAIL() << "send failed: " << std::strerror(errno);
    }
    EXPECT_TRUE(blocked) << sent << " bytes went without blocking";
    const auto report = client.nextReport();
    ASSERT_TRUE(report) << "reports still come";
    EXPECT_EQ(report->playingIndex, 0);
    EXPECT_NE(sim.stderrText().find("deaf"), std::string::npos);
    EXPECT_EQ(sim.stderrText().find("command 'c'"), std::string::npos);
}

} // namespace
} // namespace talveros::test
