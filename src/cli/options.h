#pragma once
// A small option parser for talveros-cli's commands: "--name value", "--name=value", flags, and
// positional arguments; anything unknown is a usage error.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace talveros::cli {

// Thrown for a usage error; the message is shown to the user and the program exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct OptionSpec {
    std::string name; // "--type"
    bool takesValue = false;
    bool repeatable = false;
};

class ParsedOptions {
public:
    bool has(const std::string& name) const { return values_.count(name) != 0; }
    std::optional<std::string> value(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positionals() const { return positionals_; }

    // Whole decimal number within [min, max]; a UsageError naming the option otherwise.
    std::optional<long> integer(const std::string& name, long min, long max) const;

private:
    friend ParsedOptions parseOptions(const std::vector<std::string>&, const std::vector<OptionSpec>&);
    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positionals_;
};

// "--" ends the options; everything after it is positional.
ParsedOptions parseOptions(const std::vector<std::string>& args, const std::vector<OptionSpec>& known);

// Whole decimal number within [min, max], or nullopt.
std::optional<long> parseInteger(const std::string& text, long min, long max);

} // namespace talveros::cli
