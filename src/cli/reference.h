#pragma once
// What talveros-cli tells about itself, all made from its command table (commands.cpp): the usage
// lines, --help, the man page's option and command sections, and the bash completion script.
#include "cli/cli_app.h"

#include <string>
#include <string_view>

namespace talveros::cli {

// "decode INPUT --name NAME --type T ... [--quiet]"
std::string usageLine(const CliCommand& command);
// "[--host ADDR] [--port N] ...": the global options that take effect for a command.
std::string globalUsage();

std::string programHelp();
std::string commandHelp(const CliCommand& command);

// The man page: `page` with its marker lines (".\" synopsis options", ".\" global options",
// ".\" commands") replaced by what the table says.
std::string manPage(std::string_view page);
// Plain text as troff shows it: backslashes and hyphens escaped, no line read as a request.
std::string troffText(std::string_view text);

// A bash completion script for talveros-cli.
std::string bashCompletion();

// Adds `word` to `text`, a space between them unless `text` is empty.
void appendWord(std::string& text, std::string_view word);

// `text` wrapped at `width` columns, every line indented by `indent` spaces but the first, which
// starts where the caller's line stands.
std::string wrapText(std::string_view text, std::size_t width, std::size_t indent);

} // namespace talveros::cli
