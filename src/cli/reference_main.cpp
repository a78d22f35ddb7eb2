// Writes talveros-cli's man page and bash completion from its command table, for the build:
//   talveros-cli-reference man PAGE.in OUT      (PAGE.in: the page with its marker lines)
//   talveros-cli-reference completion OUT
#include "cli/reference.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace {

bool writeFile(const char* path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "talveros-cli-reference: cannot write " << path << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace talveros::cli;
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "man" && argc == 4) {
        std::ifstream in(argv[2], std::ios::binary);
        std::ostringstream page;
        page << in.rdbuf();
        if (!in) {
            std::cerr << "talveros-cli-reference: cannot read " << argv[2] << '\n';
            return 1;
        }
        return writeFile(argv[3], manPage(page.str())) ? 0 : 1;
    }
    if (what == "completion" && argc == 3) {
        return writeFile(argv[2], bashCompletion()) ? 0 : 1;
    }
    std::cerr << "usage: talveros-cli-reference man PAGE.in OUT | completion OUT\n";
    return 2;
}
