#pragma once
// An output file written under a temporary name in its final folder and renamed over the final
// name only by commit(), so a job that is cancelled or fails never destroys the user's earlier file.
// A large file goes to disk while it grows, on a thread of its own, so that commit() waits little.
// The folder is held open from the start: the temporary is made, renamed and removed relative to it,
// so a folder moved (or renamed) during the job takes the job's file with it and nothing is left
// behind in it.
#include "decode/disk_flusher.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace talveros {

// A folder held open, so that the files one job makes in it all land in the same folder, the one
// that was there when the job began, wherever it has gone since.
class OutputFolder {
public:
    // nullopt, with the reason in `error`, when `folder` cannot be opened as a folder.
    static std::optional<OutputFolder> open(const std::filesystem::path& folder, std::string& error);

    OutputFolder(OutputFolder&& other) noexcept;
    OutputFolder& operator=(OutputFolder&& other) noexcept;
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;
    ~OutputFolder();

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

private:
    OutputFolder(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::filesystem::path path_;
};

class PendingFile {
public:
    // Creates an empty temporary file (".NAME.part-XXXXXX") beside `finalPath`. On failure returns
    // nullopt and says why in `error`.
    static std::optional<PendingFile> create(const std::filesystem::path& finalPath, std::string& error);
    // The same for the file `fileName` in a folder already open.
    static std::optional<PendingFile> create(const OutputFolder& folder, const std::string& fileName,
                                             std::string& error);

    PendingFile(PendingFile&& other) noexcept;
    PendingFile& operator=(PendingFile&& other) noexcept;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile(); // discards the temporary file unless it was committed

    const std::filesystem::path& temporaryPath() const { return temporaryPath_; }
    const std::filesystem::path& finalPath() const { return finalPath_; }

    // Appends all of `bytes`; false on any write error (a full disk, for instance), which
    // writeError() then tells.
    bool append(std::span<const std::uint8_t> bytes);
    // The errno of the failed append(), or of commit()'s flush (ENOSPC for a full disk); 0 when none
    // failed.
    int writeError() const { return writeError_; }
    // Bytes in the temporary file now (another program may have written it).
    std::optional<std::uintmax_t> size() const;
    // The file is complete: its flush to disk starts now, on a thread of its own, so that it overlaps
    // whatever the caller does before commit(). append() refuses bytes from then on.
    void startFlush();
    // Flushes the file to disk (waiting for startFlush()'s flush) and renames it over the final name;
    // false (and `error` set) if any step fails, in which case the temporary file is removed and the
    // final name left as it was.
    bool commit(std::string& error);
    // Removes the temporary file now.
    void discard();

private:
    PendingFile(int folderFd, int fd, std::filesystem::path temporaryPath, std::filesystem::path finalPath);
    void closeFile();

    int folderFd_ = -1; // the final folder, wherever it has gone since
    int fd_ = -1;
    int writeError_ = 0;
    bool done_ = false;          // committed or discarded
    std::uintmax_t written_ = 0; // bytes append() wrote
    bool flushing_ = false;      // startFlush() was called
    std::unique_ptr<DiskFlusher> flusher_;
    std::filesystem::path temporaryPath_;
    std::filesystem::path finalPath_;
};

} // namespace talveros
