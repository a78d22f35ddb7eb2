#pragma once
// The desktop program's command line: where the fan is (--host, --port), when a silent fan counts as
// lost (--silence-limit), the fan model (--type,
// which skips the type dialog), the wire dump (--verbose), --help and --version. Parsed before any
// window exists, so --help works without a display.
#include "host/host_settings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace talveros::app {

struct AppOptions {
    HostSettings settings = HostSettings::fromEnvironment();
    std::optional<std::uint8_t> deviceType;
    bool verbose = false;
};

struct ParsedCommandLine {
    enum class Action { run, help, version, usageError };
    Action action = Action::run;
    AppOptions options;
    QString error; // for usageError
};

// `arguments` as main() got them, the program's name first.
ParsedCommandLine parseCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();

} // namespace talveros::app
