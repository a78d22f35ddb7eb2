#include "sim/sd_card.h"

#include "protocol/text_codec.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace talveros::sim {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t extensionSize = 4;

bool hasBinExtension(const std::string& name) {
    if (name.size() <= extensionSize) {
        return false;
    }
    std::string extension = name.substr(name.size() - extensionSize);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return extension == ".BIN";
}

std::string stem(const std::string& fileName) {
    return fileName.substr(0, fileName.size() - extensionSize);
}

} // namespace

SdCard::SdCard(fs::path folder) : folder_(std::move(folder)) {}

std::vector<CardEntry> SdCard::videos() const {
    std::lock_guard lock(mutex_);
    return videosLocked();
}

std::vector<CardEntry> SdCard::videosLocked() const {
    std::vector<CardEntry> entries;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder_, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) {
            continue;
        }
        const std::string name = it->path().filename().string();
        if (!hasBinExtension(name)) {
            continue;
        }
        if (auto listed = utf8ToCp936(stem(name))) {
            entries.push_back({name, std::move(*listed), false});
        }
    }
    for (const auto& file : arriving_) {
        if (file.listedName.empty()) {
            continue;
        }
        const auto same = std::find_if(entries.begin(), entries.end(),
                                       [&](const CardEntry& e) { return e.fileName == file.fileName; });
        if (same != entries.end()) {
            same->listedName = file.listedName;
            same->arriving = true;
        } else {
            entries.push_back({file.fileName, file.listedName, true});
        }
    }
    std::sort(entries.begin(), entries.end(),
              [](const CardEntry& a, const CardEntry& b) { return a.fileName < b.fileName; });
    return entries;
}

std::string SdCard::deleteVideo(std::size_t row) {
    std::lock_guard lock(mutex_);
    const auto entries = videosLocked();
    if (row >= entries.size() || entries[row].arriving) {
        return {};
    }
    const std::string& name = entries[row].fileName;
    std::error_code error;
    fs::remove(folder_ / name, error);
    fs::remove(folder_ / (stem(name) + ".mp3"), error);
    return name;
}

std::size_t SdCard::format() {
    std::lock_guard lock(mutex_);
    std::vector<fs::path> doomed;
    std::error_code error;
    for (auto it = fs::directory_iterator(folder_, error); !error && it != fs::directory_iterator();
         it.increment(error)) {
        std::error_code statusError;
        if (fs::is_directory(it->symlink_status(statusError))) {
            continue;
        }
        const bool underWay = std::any_of(arriving_.begin(), arriving_.end(),
                                          [&](const Arriving& a) { return a.partPath == it->path(); });
        if (!underWay) {
            doomed.push_back(it->path());
        }
    }
    std::size_t removed = 0;
    for (const auto& path : doomed) {
        removed += fs::remove(path, error) ? 1 : 0;
    }
    return removed;
}

std::unique_ptr<CardUpload> SdCard::beginUpload(const std::string& fileName, std::string listedName) {
    std::string pattern = (folder_ / ".talveros-upload-XXXXXX").string();
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    std::lock_guard lock(mutex_);
    arriving_.push_back({fileName, std::move(listedName), fs::path(pattern)});
    return std::unique_ptr<CardUpload>(new CardUpload(*this, std::prev(arriving_.end()), fd));
}

CardUpload::CardUpload(SdCard& card, std::list<SdCard::Arriving>::iterator entry, int fd)
    : card_(card), entry_(entry), fd_(fd) {}

CardUpload::~CardUpload() {
    if (!finished_) {
        finish(false);
    }
}

bool CardUpload::write(ByteView first, ByteView second) {
    iovec parts[2] = {{const_cast<std::uint8_t*>(first.data()), first.size()},
                      {const_cast<std::uint8_t*>(second.data()), second.size()}};
    iovec* next = parts;
    int count = 2;
    std::size_t left = first.size() + second.size();
    while (left > 0) {
        const ssize_t n = ::writev(fd_, next, count);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto done = static_cast<std::size_t>(n);
        left -= done;
        written_ += done;
        while (count > 0 && done >= next->iov_len) {
            done -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<std::uint8_t*>(next->iov_base) + done;
            next->iov_len -= done;
        }
    }
    return true;
}

bool CardUpload::commit() {
    bool kept = ::fchmod(fd_, 0644) == 0;
    kept = ::close(fd_) == 0 && kept;
    fd_ = -1;
    if (kept) {
        std::error_code error;
        fs::rename(entry_->partPath, card_.folder_ / entry_->fileName, error);
        kept = !error;
    }
    finish(kept);
    return kept;
}

void CardUpload::finish(bool keep) {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    std::lock_guard lock(card_.mutex_);
    if (!keep) {
        std::error_code error;
        fs::remove(entry_->partPath, error);
    }
    card_.arriving_.erase(entry_);
    finished_ = true;
}

} // namespace talveros::sim
