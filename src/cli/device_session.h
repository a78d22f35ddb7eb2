#pragma once
// One command's link to the fan: the host state, the terminal UI and the control connection, with
// the waits a command needs (at most five seconds each). Stopping closes the connection quietly.
#include "cli/cli_app.h"
#include "cli/cli_host_ui.h"
#include "host/connection_manager.h"
#include "host/host_state.h"

#include <array>
#include <chrono>
#include <string>
#include <vector>

namespace talveros::cli {

// What the window would show: the status line, the device type and the six cells of every row, in
// UTF-8.
struct DeviceView {
    std::string statusLine;
    int deviceType = noDeviceType;
    std::vector<std::array<std::string, videoListColumns>> rows;

    static DeviceView of(const HostState& state);
    bool operator==(const DeviceView&) const = default;
};

// {"statusLine": "...", "deviceType": N, "rows": [[c0, ..., c5], ...]} on one line.
std::string toJson(const DeviceView& view);
// The status line, then one line per row: number, state, name, and the Play/Delete or progress cells.
std::string toText(const DeviceView& view);

class DeviceSession {
public:
    static constexpr std::chrono::seconds waitLimit{5};

    explicit DeviceSession(CliContext& context);
    ~DeviceSession() { connection.stop(); }

    // Starts the connection and waits until it is up; false (the not-connected message shown) when
    // the fan could not be reached in time.
    bool connect();
    // After connect(): waits for the first list report; false ("Filed to get device config" shown)
    // when none came in time.
    bool awaitListReport();

    HostState state;
    CliHostUi ui;
    ConnectionManager connection;
};

} // namespace talveros::cli
