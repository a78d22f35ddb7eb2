#include "cli/commands.h"
#include "cli/options.h"
#include "talveros_version.h"

#include <ostream>

namespace talveros::cli {

int runVersion(CliContext& context, const ParsedOptions& options) {
    if (!options.positionals().empty()) {
        throw UsageError("version takes no arguments");
    }
    context.out << "talveros-cli " << versionText() << '\n';
    return exit_code::ok;
}

} // namespace talveros::cli
