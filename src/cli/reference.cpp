#include "cli/reference.h"

#include "host/remote_commands.h"
#include "protocol/device_types.h"

#include <algorithm>
#include <map>
#include <sstream>

namespace talveros::cli {
namespace {

constexpr std::size_t helpWidth = 100;

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const auto end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) {
            return parts;
        }
        start = end + separator.size();
    }
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) {
        appendWord(text, word);
    }
    return text;
}

// "--type T", "--help, -h", "--quiet": an option as a list of options shows it.
std::string optionLabel(const OptionDeclaration& option) {
    std::string label(option.name);
    if (!option.shortName.empty()) {
        label += ", " + std::string(option.shortName);
    }
    if (option.takesValue()) {
        appendWord(label, option.value);
    }
    return label;
}

std::string usageOf(const OptionDeclaration& option) {
    std::string usage(option.name);
    if (option.takesValue()) {
        appendWord(usage, option.value);
    }
    return option.required ? usage : "[" + usage + "]";
}

bool actsAtOnce(const OptionDeclaration& option) {
    return option.name == "--help" || option.name == "--version";
}

void printOptions(std::ostream& out, const std::vector<OptionDeclaration>& options) {
    std::size_t width = 0;
    for (const auto& option : options) {
        width = std::max(width, optionLabel(option).size());
    }
    const std::size_t column = 2 + width + 2;
    for (const auto& option : options) {
        const std::string label = optionLabel(option);
        out << "  " << label << std::string(column - 2 - label.size(), ' ')
            << wrapText(option.help, helpWidth, column) << '\n';
    }
}

// A paragraph that opens with "WORD: " hangs its further lines under the text after it.
void printParagraphs(std::ostream& out, std::string_view text) {
    for (const auto paragraph : split(text, "\n\n")) {
        const auto colon = paragraph.find(": ");
        const bool hangs =
            colon != std::string_view::npos && colon > 0 &&
            std::all_of(paragraph.begin(), paragraph.begin() + static_cast<std::ptrdiff_t>(colon),
                        [](char c) { return c >= 'A' && c <= 'Z'; });
        out << wrapText(paragraph, helpWidth, hangs ? colon + 2 : 0) << "\n\n";
    }
}

std::string troffQuoted(std::string_view text) {
    std::string quoted;
    for (const char c : troffText(text)) {
        quoted += c == '"' ? std::string("\\(dq") : std::string(1, c);
    }
    return "\"" + quoted + "\"";
}

// One option as a man page's tagged paragraph.
std::string manOption(const OptionDeclaration& option) {
    std::string tag;
    if (option.takesValue()) {
        tag = ".BI " + troffText(option.name) + " " + troffQuoted(" " + std::string(option.value));
    } else if (!option.shortName.empty()) {
        tag = ".BR " + troffText(option.name) + " \", \" " + troffText(option.shortName);
    } else {
        tag = ".B " + troffText(option.name);
    }
    return ".TP\n" + tag + "\n" + troffText(option.help) + "\n";
}

std::string manCommand(const CliCommand& command) {
    std::string section = ".SS " + troffQuoted(usageLine(command)) + "\n";
    bool first = true;
    for (const auto paragraph : split(command.details, "\n\n")) {
        section += (first ? "" : ".PP\n") + troffText(paragraph) + "\n";
        first = false;
    }
    for (const auto& option : command.options) {
        section += manOption(option);
    }
    section += ".PP\nExit status:\n.RS\n.PD 0\n";
    for (const auto& exit : command.exits) {
        section += ".TP 5\n.B " + std::to_string(exit.code) + "\n" + troffText(exit.meaning) + "\n";
    }
    return section + ".PD\n.RE\n";
}

std::vector<std::string> completionWords(const OptionDeclaration& option) {
    std::vector<std::string> words;
    for (const auto word : split(option.value, "|")) {
        words.emplace_back(word);
    }
    return words;
}

std::vector<std::string> remoteNames() {
    std::vector<std::string> names;
    for (const auto& command : remoteCommands()) {
        names.emplace_back(command.name);
    }
    return names;
}

std::vector<std::string> deviceTypeNumbers() {
    std::vector<std::string> numbers;
    for (const auto& info : listedDeviceTypes()) {
        numbers.push_back(std::to_string(info.type));
    }
    return numbers;
}

// What bash does to offer a value of this kind, `cur` being the word typed so far.
std::string completionAction(ValueCompletion kind, const std::vector<std::string>& words) {
    switch (kind) {
    case ValueCompletion::files:
        return "# bash's own file names (complete -o default)";
    case ValueCompletion::directories:
        return "COMPREPLY=($(compgen -d -- \"$cur\"))";
    case ValueCompletion::nothing:
        return "compopt +o default 2>/dev/null";
    case ValueCompletion::deviceTypes:
        return "COMPREPLY=($(compgen -W \"" + joined(deviceTypeNumbers()) + "\" -- \"$cur\"))";
    case ValueCompletion::colourModes:
        return "COMPREPLY=($(compgen -W \"" + joined(words) + "\" -- \"$cur\"))";
    case ValueCompletion::remoteNames:
        return "COMPREPLY=($(compgen -W \"" + joined(remoteNames()) + "\" -- \"$cur\"))";
    }
    return ":";
}

constexpr std::string_view completionTemplate =
    R"(# bash completion for talveros-cli, made from the program's own command table when it was built:
# its commands, their options, and the values those options take.

_talveros_cli() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()
    # "--type=3" reaches here as "--type" "=" "3", since "=" breaks words.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD - 2]}
    fi

    # The command is the first word that is neither a global option nor the value of one.
    local i command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        case ${COMP_WORDS[i]} in
            @GLOBAL_VALUE_OPTIONS@) [[ ${COMP_WORDS[i + 1]} == = ]] && ((i += 2)) || ((i++)) ;;
            -*) ;;
            *)
                command=${COMP_WORDS[i]}
                break
                ;;
        esac
    done

    if [[ -z $command ]]; then
        case $prev in
            @GLOBAL_VALUE_OPTIONS@)
                compopt +o default 2>/dev/null
                return 0
                ;;
        esac
        if [[ $cur == -* ]]; then
            COMPREPLY=($(compgen -W "@GLOBAL_OPTIONS@" -- "$cur"))
        else
            COMPREPLY=($(compgen -W "@COMMANDS@" -- "$cur"))
        fi
        return 0
    fi

    local options
    case $command in
@OPTION_CASES@        *) return 0 ;;
    esac

    case "$command $prev" in
@VALUE_CASES@    esac

    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W "$options --help" -- "$cur"))
        return 0
    fi
    # The operands; a command's name is followed by its first.
    case $command in
@OPERAND_CASES@    esac
    return 0
}
complete -o default -F _talveros_cli talveros-cli
)";

void replaceAll(std::string& text, std::string_view marker, const std::string& with) {
    for (auto at = text.find(marker); at != std::string::npos; at = text.find(marker, at + with.size())) {
        text.replace(at, marker.size(), with);
    }
}

} // namespace

void appendWord(std::string& text, std::string_view word) {
    if (!text.empty()) {
        text += ' ';
    }
    text += word;
}

std::string wrapText(std::string_view text, std::size_t width, std::size_t indent) {
    const std::size_t room = width > indent + 20 ? width - indent : 20;
    std::string wrapped;
    std::size_t lineLength = 0;
    for (const auto word : split(text, " ")) {
        if (word.empty()) {
            continue;
        }
        if (lineLength > 0 && lineLength + 1 + word.size() > room) {
            wrapped += '\n';
            wrapped.append(indent, ' ');
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}

std::string usageLine(const CliCommand& command) {
    std::string line(command.name);
    if (!command.operands.empty()) {
        appendWord(line, command.operands);
    }
    for (const auto& option : command.options) {
        appendWord(line, usageOf(option));
    }
    return line;
}

std::string globalUsage() {
    std::string usage;
    for (const auto& option : globalOptions()) {
        if (!actsAtOnce(option)) {
            appendWord(usage, usageOf(option));
        }
    }
    return usage;
}

std::string programHelp() {
    std::ostringstream out;
    out << "usage: talveros-cli " << globalUsage() << " COMMAND ...\n"
        << "       talveros-cli --version | --help\n\n"
        << wrapText("Talks to a rotating LED fan display over its Wi-Fi network, converts videos into its "
                    "frame format and uploads them.",
                    helpWidth, 0)
        << "\n\noptions (before the command):\n";
    printOptions(out, globalOptions());
    out << "\ncommands:\n";
    std::size_t width = 0;
    for (const auto& command : cliCommands()) {
        width = std::max(width, command.name.size());
    }
    for (const auto& command : cliCommands()) {
        out << "  " << command.name << std::string(width + 2 - command.name.size(), ' ') << command.summary
            << '\n';
    }
    out << "\n'talveros-cli COMMAND --help' shows a command's options and exit statuses.\n";
    return out.str();
}

std::string commandHelp(const CliCommand& command) {
    std::ostringstream out;
    out << "usage: talveros-cli " << globalUsage() << ' ' << usageLine(command) << "\n\n";
    printParagraphs(out, command.details);
    if (!command.options.empty()) {
        out << "options:\n";
        printOptions(out, command.options);
        out << '\n';
    }
    out << "exit status:\n";
    for (const auto& exit : command.exits) {
        const std::string code = std::to_string(exit.code);
        out << "  " << code << std::string(code.size() < 5 ? 5 - code.size() : 1, ' ')
            << wrapText(exit.meaning, helpWidth, 7) << '\n';
    }
    return out.str();
}

std::string troffText(std::string_view text) {
    std::string escaped;
    bool lineStart = true;
    for (const char c : text) {
        if (lineStart && (c == '.' || c == '\'')) {
            escaped += "\\&";
        }
        if (c == '\\') {
            escaped += "\\e";
        } else if (c == '-') {
            escaped += "\\-";
        } else {
            escaped += c;
        }
        lineStart = c == '\n';
    }
    return escaped;
}

std::string manPage(std::string_view page) {
    std::string options;
    for (const auto& option : globalOptions()) {
        options += manOption(option);
    }
    std::string commands;
    for (const auto& command : cliCommands()) {
        commands += manCommand(command);
    }
    std::string synopsis;
    for (const auto& option : globalOptions()) {
        if (actsAtOnce(option)) {
            continue;
        }
        if (option.takesValue()) {
            synopsis += ".RB [ " + troffText(option.name) + "\n.IR " + troffText(option.value) + " ]\n";
        } else {
            synopsis += ".RB [ " + troffText(option.name) + " ]\n";
        }
    }
    std::string text(page);
    replaceAll(text, ".\\\" synopsis options\n", synopsis);
    replaceAll(text, ".\\\" global options\n", options);
    replaceAll(text, ".\\\" commands\n", commands);
    return text;
}

std::string bashCompletion() {
    std::vector<std::string> globalNames, globalValueNames, commandNames;
    for (const auto& option : globalOptions()) {
        globalNames.emplace_back(option.name);
        if (option.takesValue()) {
            globalValueNames.emplace_back(option.name);
        }
    }
    std::string optionCases, operandCases;
    // Each action on an option's value, with the "command option" pairs that take it.
    std::map<std::string, std::vector<std::string>> valueActions;
    for (const auto& command : cliCommands()) {
        const std::string name(command.name);
        commandNames.push_back(name);
        std::vector<std::string> names;
        for (const auto& option : command.options) {
            names.emplace_back(option.name);
            if (option.takesValue()) {
                valueActions[completionAction(option.completion, completionWords(option))].push_back(
                    "\"" + name + " " + std::string(option.name) + "\"");
            }
        }
        optionCases += "        " + name + ") options=\"" + joined(names) + "\" ;;\n";
        switch (command.operandCompletion) {
        case ValueCompletion::files:
            break;
        case ValueCompletion::nothing:
            operandCases += "        " + name + ") compopt +o default 2>/dev/null ;;\n";
            break;
        default:
            operandCases += "        " + name + ")\n            [[ $prev == " + name + " ]] && " +
                            completionAction(command.operandCompletion, {}) +
                            "\n            compopt +o default 2>/dev/null\n            ;;\n";
            break;
        }
    }
    std::string valueCases;
    for (const auto& [action, pairs] : valueActions) {
        std::string patterns;
        for (const auto& pair : pairs) {
            patterns += (patterns.empty() ? "" : " | ") + pair;
        }
        valueCases +=
            "        " + patterns + ")\n            " + action + "\n            return 0\n            ;;\n";
    }
    std::string script(completionTemplate);
    std::string valueOptionPattern;
    for (const auto& name : globalValueNames) {
        valueOptionPattern += (valueOptionPattern.empty() ? "" : " | ") + name;
    }
    replaceAll(script, "@GLOBAL_VALUE_OPTIONS@", valueOptionPattern);
    replaceAll(script, "@GLOBAL_OPTIONS@", joined(globalNames));
    replaceAll(script, "@COMMANDS@", joined(commandNames));
    replaceAll(script, "@OPTION_CASES@", optionCases);
    replaceAll(script, "@VALUE_CASES@", valueCases);
    replaceAll(script, "@OPERAND_CASES@", operandCases);
    return script;
}

} // namespace talveros::cli
