#include "sim/sim_options.h"

#include "protocol/text_codec.h"
#include "protocol/wifi_settings.h"

#include <arpa/inet.h>
#include <charconv>
#include <cstdio>

namespace talveros::sim {
namespace {

constexpr std::size_t maxWifiNameBytes = 32;

long number(const std::string& option, const std::string& text, long min, long max) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < min ||
        value > max) {
        throw SimUsageError(option + " wants a whole number from " + std::to_string(min) + " to " +
                            std::to_string(max) + ", not \"" + text + "\"");
    }
    return value;
}

std::string wireText(const std::string& option, const std::string& text, std::size_t maxBytes,
                     bool mayBeEmpty) {
    const auto cp936 = utf8ToCp936(text);
    if (!cp936) {
        throw SimUsageError(option + " holds characters the fan's code page (CP936) cannot write");
    }
    if (cp936->size() > maxBytes || (!mayBeEmpty && cp936->empty())) {
        throw SimUsageError(option + " must be " + (mayBeEmpty ? "0" : "1") + " to " +
                            std::to_string(maxBytes) + " bytes long");
    }
    return *cp936;
}

// The password in a file, so that it need not stand on the command line: its first line, without
// the line end.
std::string passwordFromFile(const std::string& option, const std::string& path) {
    // Not only regular files: --wifi-password-file /dev/stdin takes it from a pipe.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::string text;
    bool failed = file == nullptr;
    if (file != nullptr) {
        char buffer[256];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0 && text.size() < 4096) {
            text.append(buffer, n);
        }
        failed = std::ferror(file) != 0;
        std::fclose(file);
    }
    if (failed) {
        throw SimUsageError(option + ": cannot read " + path);
    }
    text.resize(std::min(text.find('\n'), text.size()));
    if (text.ends_with('\r')) {
        text.pop_back();
    }
    return text;
}

} // namespace

SimOptions parseSimOptions(const std::vector<std::string>& args) {
    SimOptions options;
    std::optional<std::string> passwordGivenBy;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string option = args[i];
        std::optional<std::string> inlineValue;
        if (const auto equals = option.find('='); option.starts_with("--") && equals != std::string::npos) {
            inlineValue = option.substr(equals + 1);
            option.resize(equals);
        }
        const auto value = [&]() -> std::string {
            if (inlineValue) {
                return *inlineValue;
            }
            if (i + 1 >= args.size()) {
                throw SimUsageError(option + " wants a value");
            }
            return args[++i];
        };
        const auto flag = [&] {
            if (inlineValue) {
                throw SimUsageError(option + " takes no value");
            }
        };
        if (option == "--help" || option == "-h") {
            flag();
            options.help = true;
        } else if (option == "--version") {
            flag();
            options.version = true;
        } else if (option == "--listen") {
            options.listen = value();
            in_addr parsed{};
            if (inet_pton(AF_INET, options.listen.c_str(), &parsed) != 1) {
                throw SimUsageError("--listen wants a dotted IPv4 address, not \"" + options.listen + "\"");
            }
        } else if (option == "--port") {
            options.port = static_cast<int>(number(option, value(), 0, 65535));
        } else if (option == "--card") {
            options.card = value();
            if (options.card->empty()) {
                throw SimUsageError("--card wants a folder");
            }
        } else if (option == "--type") {
            options.deviceType = static_cast<std::uint8_t>(number(option, value(), 0, 255));
        } else if (option == "--audio") {
            flag();
            options.audio = true;
        } else if (option == "--report-interval") {
            options.reportInterval = std::chrono::milliseconds(number(option, value(), 1, 60'000));
        } else if (option == "--wifi-name") {
            options.wifiName = wireText(option, value(), maxWifiNameBytes, false);
        } else if (option == "--wifi-password" || option == "--wifi-password-file") {
            if (passwordGivenBy) {
                throw SimUsageError(option + " comes after " + *passwordGivenBy + ": give the password once");
            }
            passwordGivenBy = option;
            const std::string text =
                option == "--wifi-password" ? value() : passwordFromFile(option, value());
            options.wifiPassword = wireText(option, text, maxWifiPasswordBytes, true);
        } else if (option == "--max-connections") {
            options.maxConnections = static_cast<std::size_t>(number(option, value(), 1, 4096));
        } else if (option == "--greeting-timeout") {
            options.greetingLimit = std::chrono::milliseconds(number(option, value(), 1, 3'600'000));
        } else if (option == "--fault") {
            const std::string fault = value();
            if (!addFault(options.faults, fault)) {
                throw SimUsageError("unknown fault \"" + fault + "\"");
            }
        } else {
            throw SimUsageError("unknown argument \"" + args[i] + "\"");
        }
    }
    return options;
}

std::string simUsage() {
    return std::string(
               "usage: talveros-sim [--listen ADDR] [--port N] [--card DIR] [--type T] [--audio]\n"
               "                    [--report-interval MS] [--wifi-name NAME]\n"
               "                    [--wifi-password PW | --wifi-password-file FILE]\n"
               "                    [--max-connections N] [--greeting-timeout MS] [--fault FAULT]...\n"
               "       talveros-sim --version | --help\n"
               "An emulator of the LED fan display: serves its control and upload connections.\n"
               "  --listen ADDR          IPv4 address to listen on (127.0.0.1)\n"
               "  --port N               TCP port (20320); 0 picks a free one\n"
               "  --card DIR             the emulated SD card: its .BIN files are the videos\n"
               "                         (default: a fresh temporary folder, removed at exit)\n"
               "  --type T               device type reported (0..255, default 0)\n"
               "  --audio                the fan plays sound: audio version 1, audio bit in replies\n"
               "  --report-interval MS   pause between list reports (500)\n"
               "  --wifi-name NAME       Wi-Fi network name (TALVEROS-SIM)\n"
               "  --wifi-password PW     Wi-Fi password (empty: the fan's default)\n"
               "  --wifi-password-file FILE  the Wi-Fi password from the first line of FILE, so it\n"
               "                         does not show in the process list\n"
               "  --max-connections N    connections served at once (64); more are closed at once\n"
               "  --greeting-timeout MS  a connection without its greeting by then is closed (10000)\n"
               "  --fault FAULT          misbehave on purpose, for tests (repeatable):\n") +
           std::string(faultHelp()) +
           "Prints \"listening on ADDR:PORT\" once ready; stops on SIGINT, SIGTERM or SIGHUP.\n";
}

} // namespace talveros::sim
