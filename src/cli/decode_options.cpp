#include "cli/decode_options.h"

#include "decode/device_geometry.h"

#include <sstream>
#include <vector>

namespace talveros::cli {
namespace {

constexpr long regionLimit = 1000000; // far beyond any picture, small enough for exact float maths

} // namespace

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

Region regionOption(const std::string& text) {
    const auto refuse = [&](const std::string& why) {
        return UsageError("--region takes CX,CY,R in source pixels (R at least 1), not \"" + text + "\"" +
                          why);
    };
    std::vector<std::string> parts;
    std::stringstream stream(text);
    for (std::string part; std::getline(stream, part, ',');) {
        parts.push_back(part);
    }
    if (parts.size() != 3 || text.back() == ',') {
        throw refuse("");
    }
    const auto cx = parseInteger(parts[0], -regionLimit, regionLimit);
    const auto cy = parseInteger(parts[1], -regionLimit, regionLimit);
    const auto r = parseInteger(parts[2], -regionLimit, regionLimit);
    if (!cx || !cy || !r) {
        throw refuse("");
    }
    if (*r < 1) {
        throw refuse(": the radius is below 1");
    }
    return {static_cast<int>(*cx), static_cast<int>(*cy), static_cast<int>(*r)};
}

} // namespace talveros::cli
