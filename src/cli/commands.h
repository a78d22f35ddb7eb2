#pragma once
// Entry points of talveros-cli's commands; see commands.cpp for the table.
#include "cli/cli_app.h"

namespace talveros::cli {

int runVersion(CliContext& context, const std::vector<std::string>& args);
int runStatus(CliContext& context, const std::vector<std::string>& args);
int runWatch(CliContext& context, const std::vector<std::string>& args);
int runSend(CliContext& context, const std::vector<std::string>& args);
extern const std::string_view sendUsage; // lists the command names
int runPlay(CliContext& context, const std::vector<std::string>& args);
int runDelete(CliContext& context, const std::vector<std::string>& args);
int runPictureTime(CliContext& context, const std::vector<std::string>& args);
int runWifi(CliContext& context, const std::vector<std::string>& args);
extern const std::string_view wifiUsage;
int runUpload(CliContext& context, const std::vector<std::string>& args);
int runTypes(CliContext& context, const std::vector<std::string>& args);
int runInspect(CliContext& context, const std::vector<std::string>& args);
int runEncodeImage(CliContext& context, const std::vector<std::string>& args);
int runDecode(CliContext& context, const std::vector<std::string>& args);
int runPreview(CliContext& context, const std::vector<std::string>& args);

} // namespace talveros::cli
