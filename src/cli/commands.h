#pragma once
// Entry points of talveros-cli's commands; see commands.cpp for the table.
#include "cli/cli_app.h"

namespace talveros::cli {

int runVersion(CliContext& context, const std::vector<std::string>& args);
int runTypes(CliContext& context, const std::vector<std::string>& args);
int runInspect(CliContext& context, const std::vector<std::string>& args);
int runEncodeImage(CliContext& context, const std::vector<std::string>& args);
int runDecode(CliContext& context, const std::vector<std::string>& args);

} // namespace talveros::cli
