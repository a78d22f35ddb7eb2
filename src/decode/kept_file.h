#pragma once
// Moving an earlier file out of the way without deleting it: it is renamed within its folder to a
// name nothing else uses, so the user still has it and nothing takes it for the file it stood for.
#include <filesystem>
#include <optional>
#include <string>

namespace talveros {

// Renames `file` to the first of FILE.bak, FILE.bak2, FILE.bak3, ... that does not exist, never
// replacing a file. Returns the new path; nullopt with `error` set when `file` could not be renamed.
std::optional<std::filesystem::path> moveAside(const std::filesystem::path& file, std::string& error);

} // namespace talveros
