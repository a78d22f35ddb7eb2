#pragma once
// Which build's programs a signal test runs: "this_build" (TALVEROS_BIN_DIR) or "release" (the
// release build beside it, whose optimiser has hidden signal faults before). Needs
// TALVEROS_RELEASE_BIN_DIR defined by the test program's target.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace talveros::test {

// nullopt when that build is not there, or when the build under test is that one.
inline std::optional<std::filesystem::path> binDirOf(const std::string& build) {
    const char* dev = std::getenv("TALVEROS_BIN_DIR");
    if (dev == nullptr) {
        return std::nullopt;
    }
    if (build == "this_build") {
        return std::filesystem::path(dev);
    }
    const std::filesystem::path dir = TALVEROS_RELEASE_BIN_DIR;
    std::error_code error;
    if (!std::filesystem::exists(dir / "talveros-cli", error) ||
        std::filesystem::equivalent(dir, dev, error)) {
        return std::nullopt;
    }
    return dir;
}

} // namespace talveros::test
