#include "decode/kept_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace talveros {
namespace {

// rename() that fails with EEXIST instead of replacing `to`. Where the file system cannot refuse to
// replace (renameat2 unsupported), an existing `to` is looked for first.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
#endif
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(to, ec))) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(from.c_str(), to.c_str());
}

} // namespace

std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error) {
    constexpr int attempts = 1000;
    for (int n = 1; n <= attempts; ++n) {
        auto aside = file;
        aside += n == 1 ? std::string(".bak") : ".bak" + std::to_string(n);
        if (renameNoReplace(file, aside) == 0) {
            return aside;
        }
        if (errno != EEXIST) {
            error = file.string() + ": cannot rename it to " + aside.filename().string() + ": " +
                    std::strerror(errno);
            return std::nullopt;
        }
    }
    error = file.string() + ": " + file.filename().string() + ".bak to .bak" + std::to_string(attempts) +
            " all exist";
    return std::nullopt;
}

} // namespace talveros
