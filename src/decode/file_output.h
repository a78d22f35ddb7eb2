#pragma once
// Writing a finished file without ever leaving the user with half of one: the bytes go to a hidden
// sibling first, which then replaces the target in one rename.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace talveros {

// Writes `bytes` to `path`, replacing a file of that name only once everything is written. On failure
// returns false with `error` set; the previous file, if any, is untouched and no temporary is left.
bool writeFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        std::string& error);

} // namespace talveros
