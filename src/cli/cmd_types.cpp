#include "cli/commands.h"
#include "cli/options.h"
#include "decode/device_geometry.h"
#include "host/status_line.h"

#include <cstdio>
#include <ostream>

namespace talveros::cli {

int runTypes(CliContext& context, const ParsedOptions& options) {
    if (!options.positionals().empty()) {
        throw UsageError("types takes no arguments");
    }
    for (const auto& info : listedDeviceTypes()) {
        const auto geometry = *geometryForType(info.type);
        char line[160];
        std::snprintf(line, sizeof line, "%-2d  %-25s  P %3d  L %4d  A %3d  %6d bytes", info.type,
                      modelLabel(info.type).c_str(), info.pixelsPerLine, info.linesPerFrame, info.advance,
                      geometry.frameBytes);
        context.out << line << '\n';
    }
    return exit_code::ok;
}

} // namespace talveros::cli
