#pragma once
// Entry points of talveros-cli's commands; see commands.cpp for the table. Each gets its arguments
// parsed by the options its table entry declares.
#include "cli/cli_app.h"

namespace talveros::cli {

int runVersion(CliContext& context, const ParsedOptions& options);
int runStatus(CliContext& context, const ParsedOptions& options);
int runWatch(CliContext& context, const ParsedOptions& options);
int runSend(CliContext& context, const ParsedOptions& options);
int runPlay(CliContext& context, const ParsedOptions& options);
int runDelete(CliContext& context, const ParsedOptions& options);
int runPictureTime(CliContext& context, const ParsedOptions& options);
int runWifi(CliContext& context, const ParsedOptions& options);
int runUpload(CliContext& context, const ParsedOptions& options);
int runTypes(CliContext& context, const ParsedOptions& options);
int runInspect(CliContext& context, const ParsedOptions& options);
int runEncodeImage(CliContext& context, const ParsedOptions& options);
int runDecode(CliContext& context, const ParsedOptions& options);
// decode with several inputs (cmd_decode_batch.cpp).
int runDecodeBatch(CliContext& context, const ParsedOptions& options);
int runSync(CliContext& context, const ParsedOptions& options);
int runPreview(CliContext& context, const ParsedOptions& options);
int runCompose(CliContext& context, const ParsedOptions& options);

} // namespace talveros::cli
