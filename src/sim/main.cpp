// talveros-sim: an emulator of the LED fan display on 127.0.0.1 (or the address given), for trying
// the host and its scripts without a fan, and as the peer of the end-to-end tests.
#include "sim/fan_device.h"
#include "sim/sim_options.h"
#include "sim/sim_server.h"
#include "talveros_version.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace talveros::sim;

int stopPipe[2] = {-1, -1};

// The only work done in the handler: wake the accept loop through the self-pipe.
extern "C" void onStopSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const auto ignored = ::write(stopPipe[1], &byte, 1);
    errno = saved;
}

bool installStopHandlers() {
    if (pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return false;
    }
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    std::signal(SIGPIPE, SIG_IGN);
    // A hang-up (the terminal closed) stops the emulator like SIGTERM, its temporary card removed.
    return sigaction(SIGINT, &action, nullptr) == 0 && sigaction(SIGTERM, &action, nullptr) == 0 &&
           sigaction(SIGHUP, &action, nullptr) == 0;
}

// The card folder: the one given (created when missing), or a fresh temporary one.
std::optional<fs::path> prepareCard(const SimOptions& options, bool& temporary) {
    std::error_code error;
    if (options.card) {
        fs::create_directories(*options.card, error);
        if (!fs::is_directory(*options.card, error)) {
            std::cerr << "talveros-sim: the card folder " << *options.card << " cannot be used\n";
            return std::nullopt;
        }
        return fs::absolute(*options.card, error);
    }
    std::string pattern = (fs::temp_directory_path(error) / "talveros-sim-card-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::cerr << "talveros-sim: cannot create a temporary card folder\n";
        return std::nullopt;
    }
    temporary = true;
    return fs::path(pattern);
}

} // namespace

int main(int argc, char** argv) {
    SimOptions options;
    try {
        options = parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const SimUsageError& error) {
        std::cerr << "talveros-sim: " << error.what() << "\n" << simUsage();
        return 2;
    }
    if (options.help) {
        std::cout << simUsage();
        return 0;
    }
    if (options.version) {
        std::cout << "talveros-sim " << talveros::versionText() << '\n';
        return 0;
    }
    bool temporaryCard = false;
    const auto cardFolder = prepareCard(options, temporaryCard);
    if (!cardFolder || !installStopHandlers()) {
        return 1;
    }

    std::mutex logMutex;
    const LogSink log = [&logMutex](std::string_view line) {
        std::lock_guard lock(logMutex);
        std::cerr << "talveros-sim: " << line << std::endl;
    };
    SdCard card(*cardFolder);
    FanDevice device(
        card,
        FanConfig{options.deviceType, options.audio, options.wifiName, options.wifiPassword, options.faults},
        log);
    int status = 0;
    {
        SimServer server(device, options.reportInterval,
                         ServerLimits{options.maxConnections, options.greetingLimit});
        if (const auto error = server.listen(options.listen, options.port)) {
            std::cerr << "talveros-sim: " << *error << "\n";
            status = 1;
        } else {
            log("card " + cardFolder->string() + ", " + std::to_string(card.videos().size()) + " videos");
            std::printf("listening on %s:%d\n", server.address().c_str(), server.port());
            std::fflush(stdout);
            server.serve(stopPipe[0]);
            log("stopped");
        }
    }
    if (temporaryCard) {
        std::error_code error;
        fs::remove_all(*cardFolder, error);
    }
    return status;
}
