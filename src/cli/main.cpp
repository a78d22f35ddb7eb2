#include "cli/cli_app.h"
#include "decode/heap_arenas.h"
#include "i18n/terminal_text.h"

#include <csignal>
#include <iostream>

int main(int argc, char** argv) {
    talveros::limitHeapArenas();
    std::signal(SIGPIPE, SIG_IGN); // a closed connection shows up as a failed send, not a dead process
    // A file size limit (ulimit -f) shows up as a failed write with its message, not a killed process.
    std::signal(SIGXFSZ, SIG_IGN);
    // Messages in the language of the locale, from the same catalogues as the window.
    talveros::i18n::loadTerminalCatalogue();
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = talveros::cli::runCli(args, std::cout, std::cerr);
    std::cout.flush();
    return status;
}
