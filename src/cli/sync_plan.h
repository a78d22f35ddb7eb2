#pragma once
// What `talveros-cli sync` does, worked out before it does any of it: the folder's .BIN files with
// the reason each one that cannot go is skipped, and the plan made from them and the fan's first list
// report. The dry run prints the plan; the real run carries it out step by step, printing the same
// lines as it begins each step, so both say the same things in the same order and end with the same
// exit status when nothing goes wrong on the way.
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace talveros::cli {

// Exit statuses of sync besides the shared ones (when several apply, the smallest is given).
namespace sync_exit {
inline constexpr int failed = 1;      // a file skipped or not on the card, a deletion that did not take
inline constexpr int playingLeft = 3; // the playing video had to go and nothing that stays could play
inline constexpr int listFull = 4;    // the fan's list is full: sync cannot see the rest of the card
} // namespace sync_exit

// The most rows a list report holds (the playing index marks rows 0 to 99 only): a list this long
// may be the first part of a larger card.
inline constexpr std::size_t fullListRows = 100;

// A .BIN of the folder.
struct FolderFile {
    std::filesystem::path path;
    std::string wireName; // its file name in CP936, as the fan gets it; empty when CP936 cannot write it
    std::string problem;  // why it is skipped; empty when it can go
};

// The folder's regular .BIN files (extension in any case) in name order, each with its problem: an
// empty file, a name the fan's code page cannot write, a name decode would refuse (control
// characters, "..", ...), or a name the fan would store like an earlier file's. Reads no file's
// contents. `error` is set when the folder cannot be read.
std::vector<FolderFile> scanFolder(const std::filesystem::path& folder, std::error_code& error);

// Marks every file whose name the fan would store alike with an earlier good one (the same name
// without extension, or the same shortened capital form, letter case aside): the earlier one goes,
// the later ones are skipped. Part of scanFolder.
void markCollisions(std::vector<FolderFile>& files);

// One row of the fan's list: its index and its name (CP936).
struct ListedVideo {
    int row = 0;
    std::string name;
};

struct ListView {
    std::vector<ListedVideo> videos;
    int playingRow = -1; // the row marked as playing, which takes no click

    bool full() const { return videos.size() >= fullListRows; }
};

// Whether the listed name is one of these files (under its name without extension or its short
// capital form, letter case aside).
bool namesFile(const std::string& listedName, const FolderFile& file);
bool namesAnyFile(const std::string& listedName, const std::vector<FolderFile>& files);

struct SyncStep {
    enum class Kind {
        skip,   // `file` cannot go: `reason`
        notice, // `reason` says something about the whole sync
        unseen, // `file` is not uploaded: it may be on the card beyond a full list
        upload, // `file` goes to the card
        keep,   // the video `name` is not in the folder and stays (no --delete)
        remove, // the video `name` is deleted (after play moved to `playFirst`, when not empty)
        leave,  // the video `name` had to go but is being played and nothing that stays can play
    };
    Kind kind = Kind::skip;
    std::filesystem::path file;
    std::string reason;
    std::string name;             // CP936, as listed
    std::string playFirst;        // remove of the playing video: the CP936 file name (upload) or listed name
    bool playFirstIsFile = false; // playFirst is a file uploaded by this sync, not a listed name

    static SyncStep forFile(Kind kind, std::filesystem::path file, std::string reason = {});
    static SyncStep forVideo(Kind kind, std::string name);
};

struct SyncPlan {
    std::vector<SyncStep> steps;
    bool blind = false; // the list is full and something may lie beyond it

    // The exit status if every step goes as planned.
    int status() const;
    std::size_t count(SyncStep::Kind kind) const;
};

// The plan for these files (scanFolder's) and the fan's first list: skips first, then uploads of
// the good files the list lacks (none that may lie beyond a full list), then with `remove` the
// deletions of the listed videos no file of the folder names, the playing one last.
SyncPlan planSync(const std::vector<FolderFile>& files, const ListView& list, bool remove);

// The line that tells a step, for the dry run and the real run alike (names escaped).
std::string describe(const SyncStep& step);

// A name from the fan (CP936), or a local path, as a terminal may show it: control characters
// escaped as `status` escapes them.
std::string shownName(const std::string& cp936);
std::string shownPath(const std::filesystem::path& path);

} // namespace talveros::cli
