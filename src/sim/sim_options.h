#pragma once
// talveros-sim's command line.
#include "sim/fault_options.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talveros::sim {

struct SimOptions {
    std::string listen = "127.0.0.1";
    int port = 20320;
    std::optional<std::filesystem::path> card; // none: a fresh temporary folder, removed at exit
    std::uint8_t deviceType = 0;
    bool audio = false;
    std::chrono::milliseconds reportInterval{500};
    std::string wifiName = "TALVEROS-SIM"; // CP936 bytes
    std::string wifiPassword;              // CP936 bytes; empty: the fan's default password
    std::size_t maxConnections = 64;       // at once; further ones are closed at once
    std::chrono::milliseconds greetingLimit{10'000};
    Faults faults;
    bool help = false;
    bool version = false;
};

// Thrown for a usage error; the program prints it with the usage and exits 2.
struct SimUsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses the arguments after the program name ("--name value" or "--name=value").
SimOptions parseSimOptions(const std::vector<std::string>& args);

std::string simUsage();

} // namespace talveros::sim
