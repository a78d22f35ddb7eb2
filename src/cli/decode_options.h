#pragma once
// Options shared by the commands that make or read .BIN files.
#include "cli/options.h"
#include "decode/frame_encoder.h"

#include <cstdint>

namespace talveros::cli {

// The value of --type: a listed device type, or a UsageError that says which types there are.
std::uint8_t listedTypeOption(const ParsedOptions& options);

// The one positional argument a command takes, or a UsageError naming `what`.
std::string onePositional(const ParsedOptions& options, const std::string& what);

// The value of a required option, or a UsageError.
std::string requiredOption(const ParsedOptions& options, const std::string& name);

// The value of --region, "CX,CY,R" in source pixels with R at least 1, or a UsageError.
Region regionOption(const std::string& text);

} // namespace talveros::cli
