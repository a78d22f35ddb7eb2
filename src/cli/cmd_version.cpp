#include "cli/commands.h"
#include "cli/options.h"
#include "talveros_version.h"

#include <ostream>

namespace talveros::cli {

int runVersion(CliContext& context, const std::vector<std::string>& args) {
    if (!parseOptions(args, {}).positionals().empty()) {
        throw UsageError("version takes no arguments");
    }
    context.out << "talveros-cli " << versionText() << '\n';
    return exit_code::ok;
}

} // namespace talveros::cli
