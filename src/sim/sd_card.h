#pragma once
// The emulated SD card: a folder whose `.BIN` files are the fan's videos. File names on the card are
// UTF-8; the names the fan lists are CP936. Files arrive through a temporary name and appear under
// their own name only when complete, so an interrupted upload leaves nothing behind.
#include "protocol/bytes.h"

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace talveros::sim {

struct CardEntry {
    std::string fileName;   // UTF-8 name on the card (for an arriving file: the name it will get)
    std::string listedName; // CP936, as the list report carries it
    bool arriving = false;  // still being uploaded
};

class CardUpload;

class SdCard {
public:
    explicit SdCard(std::filesystem::path folder);
    SdCard(const SdCard&) = delete;
    SdCard& operator=(const SdCard&) = delete;

    const std::filesystem::path& folder() const { return folder_; }

    // The video list in name order: the card's `.BIN` files (extension in any case) under their names
    // without extension, plus the files arriving that ask to be listed. Files whose names CP936
    // cannot write are left out, since the fan could not name them.
    std::vector<CardEntry> videos() const;

    // Deletes the file of list row `row` and its `.mp3` companion; the name deleted, or empty when
    // the row holds no file on the card.
    std::string deleteVideo(std::size_t row);

    // Deletes every file in the card folder (folders inside it stay, and so do the files of uploads
    // under way); how many were deleted.
    std::size_t format();

    // Starts storing `fileName` (a single UTF-8 file name, checked by the caller) under a temporary
    // name. `listedName` (CP936) is shown in the list while it arrives; empty: not listed. Null when
    // the temporary file cannot be created.
    std::unique_ptr<CardUpload> beginUpload(const std::string& fileName, std::string listedName);

private:
    friend class CardUpload;
    struct Arriving {
        std::string fileName;
        std::string listedName;
        std::filesystem::path partPath;
    };

    std::vector<CardEntry> videosLocked() const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
    std::list<Arriving> arriving_;
};

// One file arriving on the card. Destroying it without commit() removes what was written.
class CardUpload {
public:
    ~CardUpload();
    CardUpload(const CardUpload&) = delete;
    CardUpload& operator=(const CardUpload&) = delete;

    // Appends `first` then `second` in one system call where it can; false when the card is full or
    // failing.
    bool write(ByteView first, ByteView second = {});
    std::uint64_t bytesWritten() const { return written_; }

    // Gives the file its own name (replacing a file of that name); false when that fails, and then
    // nothing is kept.
    bool commit();

private:
    friend class SdCard;
    CardUpload(SdCard& card, std::list<SdCard::Arriving>::iterator entry, int fd);
    void finish(bool keep);

    SdCard& card_;
    std::list<SdCard::Arriving>::iterator entry_;
    int fd_;
    std::uint64_t written_ = 0;
    bool finished_ = false;
};

} // namespace talveros::sim
