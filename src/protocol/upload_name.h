#pragma once
// The names under which a fan lists a file while it arrives: the file name without its extension,
// or a shortened capital form of it (at most 8 bytes). Both work on CP936 bytes: the second byte of a
// double-byte character is never taken for an ASCII letter.
#include <string>
#include <string_view>

namespace talveros {

// The upload file name less its last four characters (its extension, ".BIN" or ".mp3").
std::string uploadBaseName(std::string_view uploadFileName);

// `base` without " +,.;=[]", ASCII letters in capitals, cut to its first 8 bytes.
std::string shortUploadName(std::string_view base);

// True when a name in a list report is the file being uploaded: it equals the base name or its short
// form, ignoring the case of ASCII letters.
bool matchesUploadName(std::string_view listedName, std::string_view uploadFileName);

} // namespace talveros
