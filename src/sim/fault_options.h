#pragma once
// Misbehaviours the emulator can be told to show (one `--fault` value each), so that tests can check
// how the host copes with a fan that splits, joins or garbles its frames, or refuses an upload.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talveros::sim {

struct Faults {
    bool split = false;    // every frame written in two sends with a short pause between them
    bool coalesce = false; // two list reports in one send
    bool garbage = false;  // random bytes before every control frame
    bool silent = false;   // control: accepts the connection, never reports anything
    bool deaf = false;     // control: reports as usual but reads nothing after the greeting
    bool noReply = false;  // upload: never answers the name frame
    std::optional<std::uint64_t> dropUploadAfter;  // upload: closed after this many data bytes
    std::optional<std::uint64_t> stallUploadAfter; // upload: no more bytes read after this many
    std::optional<std::uint64_t> uploadRate;       // upload: read at this many bytes a second (> 0)
    bool sdError = false;                          // upload reply: response code 1
    bool otherUploading = false;                   // upload reply: response code 2
    bool rights = false;                           // upload reply: response code 4
    bool busy = false;                             // upload reply: status byte 0x40
    bool shortName = false;                        // an arriving file is listed under its short capital form
    bool badReply = false;                         // upload reply that fails validation
    std::vector<std::string> refusedNames;         // uploads of these names (UTF-8) get response code 2
    std::string
        addBeforeDelete; // a video (UTF-8 name, no extension) another client adds as the first Delete comes
};

// Adds one `--fault` value ("split", "drop-upload-after=N", ...); false when it is not a fault.
bool addFault(Faults& faults, std::string_view value);

// The fault values, one per line with what each does, for --help.
std::string_view faultHelp();

} // namespace talveros::sim
