#include "cli/decode_options.h"

#include "decode/device_geometry.h"

namespace talveros::cli {

std::uint8_t listedTypeOption(const ParsedOptions& options) {
    const std::string text = requiredOption(options, "--type");
    const auto type = parseInteger(text, 0, 255);
    if (!type || deviceTypeInfo(static_cast<std::uint8_t>(*type)) == nullptr) {
        throw UsageError("unknown device type \"" + text +
                         "\": the listed types are 0 to 8 and 10 ('talveros-cli types' lists them)");
    }
    return static_cast<std::uint8_t>(*type);
}

std::string onePositional(const ParsedOptions& options, const std::string& what) {
    const auto& positionals = options.positionals();
    if (positionals.empty()) {
        throw UsageError("no " + what + " given");
    }
    if (positionals.size() > 1) {
        throw UsageError("one " + what + " only, not also \"" + positionals[1] + "\"");
    }
    return positionals.front();
}

std::string requiredOption(const ParsedOptions& options, const std::string& name) {
    const auto value = options.value(name);
    if (!value || value->empty()) {
        throw UsageError(name + " is required");
    }
    return *value;
}

} // namespace talveros::cli
