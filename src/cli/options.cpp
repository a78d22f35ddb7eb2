#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace talveros::cli {

void ParsedOptions::checkDeclared(const std::string& name) const {
    if (std::find(declared_.begin(), declared_.end(), name) == declared_.end()) {
        throw std::logic_error("the option " + name + " is read but not declared");
    }
}

bool ParsedOptions::has(const std::string& name) const {
    checkDeclared(name);
    return values_.count(name) != 0;
}

std::optional<std::string> ParsedOptions::value(const std::string& name) const {
    checkDeclared(name);
    const auto it = values_.find(name);
    if (it == values_.end() || it->second.empty()) {
        return std::nullopt;
    }
    return it->second.back();
}

std::vector<std::string> ParsedOptions::values(const std::string& name) const {
    checkDeclared(name);
    const auto it = values_.find(name);
    return it == values_.end() ? std::vector<std::string>{} : it->second;
}

std::optional<long> ParsedOptions::integer(const std::string& name, long min, long max) const {
    const auto text = value(name);
    if (!text) {
        return std::nullopt;
    }
    const auto number = parseInteger(*text, min, max);
    if (!number) {
        throw UsageError(name + " takes a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + *text + "\"");
    }
    return number;
}

ParsedOptions parseOptions(const std::vector<std::string>& args,
                           const std::vector<OptionDeclaration>& known) {
    ParsedOptions parsed;
    for (const auto& option : known) {
        parsed.declared_.emplace_back(option.name);
    }
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || arg == "-") {
            parsed.positionals_.push_back(arg);
            parsed.inOrder_.push_back({{}, arg});
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const auto eq = arg.find('=');
        const std::string given = arg.substr(0, eq);
        const OptionDeclaration* option = &findOption(known, given);
        const std::string name(option->name);
        if (!option->repeatable && parsed.values_.count(name) != 0) {
            throw UsageError(name + " given twice");
        }
        auto& slot = parsed.values_[name];
        if (!option->takesValue()) {
            if (eq != std::string::npos) {
                throw UsageError(name + " takes no value");
            }
            slot.emplace_back();
            parsed.inOrder_.push_back({name, {}});
            continue;
        }
        if (eq != std::string::npos) {
            slot.push_back(arg.substr(eq + 1));
        } else if (i + 1 < args.size()) {
            slot.push_back(args[++i]);
        } else {
            throw UsageError(name + " needs a value");
        }
        parsed.inOrder_.push_back({name, slot.back()});
    }
    return parsed;
}

const OptionDeclaration& findOption(const std::vector<OptionDeclaration>& known, const std::string& given) {
    const auto option = std::find_if(known.begin(), known.end(), [&](const OptionDeclaration& o) {
        return o.name == given || (!o.shortName.empty() && o.shortName == given);
    });
    if (option == known.end()) {
        throw UsageError("unknown option " + given);
    }
    return *option;
}

std::optional<long> parseInteger(const std::string& text, long min, long max) {
    if (text.empty() || text.size() > 18) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || value < min || value > max ||
        std::isspace(static_cast<unsigned char>(text[0]))) {
        return std::nullopt;
    }
    return value;
}

} // namespace talveros::cli
