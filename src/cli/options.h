#pragma once
// A small option parser for talveros-cli's commands: "--name value", "--name=value", flags, and
// positional arguments; anything unknown is a usage error.
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace talveros::cli {

// Thrown for a usage error; the message is shown to the user and the program exits 2.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// What the shell offers for an option's value or a command's operands.
enum class ValueCompletion {
    files,       // any file name
    directories, // folder names
    nothing,     // free text: a name, a number, a password
    deviceTypes, // the listed fan types
    colourModes, // colorful, common, highlight
    remoteNames, // the remote-control command names of send
};

// One option a command accepts: how it is written, what it takes, and what it does. The parser,
// the usage line, --help, the man page and the bash completion are all made from these.
struct OptionDeclaration {
    OptionDeclaration(std::string_view name, std::string_view value = {}, std::string_view help = {},
                      bool required = false, bool repeatable = false, std::string_view shortName = {},
                      ValueCompletion completion = ValueCompletion::nothing)
        : name(name), value(value), help(help), required(required), repeatable(repeatable),
          shortName(shortName), completion(completion) {}

    std::string_view name;      // "--type"
    std::string_view value;     // the value as the usage line shows it ("T"); empty for a flag
    std::string_view help;      // one line: what the option does and what it takes
    bool required;              // shown without brackets in the usage line
    bool repeatable;            // may be given more than once
    std::string_view shortName; // "-h" beside "--help"; empty for none
    ValueCompletion completion;

    bool takesValue() const { return !value.empty(); }
};

// One argument as given: an option under its long name with its value (empty for a flag), or a
// positional argument (empty name).
struct GivenArgument {
    std::string name;
    std::string value;
};

// The options as given. Asking for an option the command did not declare is a fault of the program
// (std::logic_error), never an option that silently stays unset.
class ParsedOptions {
public:
    bool has(const std::string& name) const;
    std::optional<std::string> value(const std::string& name) const;
    std::vector<std::string> values(const std::string& name) const;
    const std::vector<std::string>& positionals() const { return positionals_; }
    // Every option and positional argument in the order given, for a command whose options modify
    // the argument before them.
    const std::vector<GivenArgument>& inOrder() const { return inOrder_; }

    // Whole decimal number within [min, max]; a UsageError naming the option otherwise.
    std::optional<long> integer(const std::string& name, long min, long max) const;

private:
    friend ParsedOptions parseOptions(const std::vector<std::string>&, const std::vector<OptionDeclaration>&);
    void checkDeclared(const std::string& name) const;

    std::map<std::string, std::vector<std::string>> values_;
    std::vector<std::string> positionals_;
    std::vector<GivenArgument> inOrder_;
    std::vector<std::string> declared_;
};

// "--" ends the options; everything after it is positional. An option given by its short name is
// stored under its long one.
ParsedOptions parseOptions(const std::vector<std::string>& args, const std::vector<OptionDeclaration>& known);

// The declaration an argument names ("--type", "--type=2", "-h"); a UsageError for an unknown one.
const OptionDeclaration& findOption(const std::vector<OptionDeclaration>& known, const std::string& given);

// Whole decimal number within [min, max], or nullopt.
std::optional<long> parseInteger(const std::string& text, long min, long max);

} // namespace talveros::cli
