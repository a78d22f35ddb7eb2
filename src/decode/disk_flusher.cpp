#include "decode/disk_flusher.h"

#include <cerrno>
#include <unistd.h>

namespace talveros {

DiskFlusher::DiskFlusher(int fd, std::uintmax_t step)
    : fd_(fd), step_(step), thread_([this](std::stop_token stop) { run(stop); }) {}

DiskFlusher::~DiskFlusher() = default;

void DiskFlusher::wrote(std::uintmax_t bytes) {
    std::lock_guard lock(mutex_);
    written_ = bytes;
    if (step_ > 0 && written_ - flushed_ >= step_) {
        changed_.notify_all();
    }
}

void DiskFlusher::finish() {
    std::lock_guard lock(mutex_);
    finishing_ = true;
    changed_.notify_all();
}

int DiskFlusher::wait() {
    finish();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_; });
    return error_;
}

void DiskFlusher::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    for (;;) {
        const bool asked = changed_.wait(
            lock, stop, [&] { return finishing_ || (step_ > 0 && written_ - flushed_ >= step_); });
        if (!asked) {
            return; // stopped without a final flush: the file is being discarded
        }
        if (finishing_) {
            break;
        }
        const std::uintmax_t target = written_;
        lock.unlock();
        // Data only: the size and the rest wait for the whole flush at the end.
        const int result = ::fdatasync(fd_);
        const int why = errno;
        lock.lock();
        if (result != 0 && error_ == 0) {
            error_ = why;
        }
        flushed_ = target;
    }
    lock.unlock();
    const int result = ::fsync(fd_);
    const int why = errno;
    lock.lock();
    if (result != 0 && error_ == 0) {
        error_ = why;
    }
    finished_ = true;
    changed_.notify_all();
}

} // namespace talveros
