#include "cli/commands.h"
#include "cli/options.h"

#include <ostream>

namespace talveros::cli {

int runVersion(CliContext& context, const std::vector<std::string>& args) {
    if (!parseOptions(args, {}).positionals().empty()) {
        throw UsageError("version takes no arguments");
    }
    context.out << "talveros-cli " << TALVEROS_VERSION << '\n';
    return exit_code::ok;
}

} // namespace talveros::cli
