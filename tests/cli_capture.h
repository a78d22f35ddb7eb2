#pragma once
// Runs talveros-cli in-process with its output captured, for the command tests.
#include "cli/cli_app.h"

#include <sstream>
#include <string>
#include <vector>

namespace talveros::test {

struct CliRun {
    int status = 0;
    std::string out;
    std::string err;
};

inline CliRun runCliInProcess(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CliRun run;
    run.status = cli::runCli(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

} // namespace talveros::test
