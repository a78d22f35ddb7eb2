#pragma once
// Flushes a file that is being written to disk on a thread of its own, so that the flush which must
// come before the file is put under its name finds little left to write, and can overlap other work.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace talveros {

class DiskFlusher {
public:
    // Flushes the file's data each time `step` bytes more than at the last flush were written
    // (never when `step` is 0). The descriptor must stay open while the flusher lives.
    DiskFlusher(int fd, std::uintmax_t step);
    // Joins the thread; a whole flush that finish() asked for is waited for, none is started.
    ~DiskFlusher();
    DiskFlusher(const DiskFlusher&) = delete;
    DiskFlusher& operator=(const DiskFlusher&) = delete;

    // The file now holds `bytes` bytes.
    void wrote(std::uintmax_t bytes);
    // No more bytes come: the flush of the whole file, its data and its size, starts now.
    void finish();
    // Waits for finish()'s flush (asking for it if nobody did). 0 when every flush succeeded,
    // otherwise the error number of the first that failed: a write error the disk reports to an early
    // flush is reported only once, so it must not be lost before the final one.
    int wait();

private:
    void run(std::stop_token stop);

    const int fd_;
    const std::uintmax_t step_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::uintmax_t written_ = 0;
    std::uintmax_t flushed_ = 0;
    bool finishing_ = false;
    bool finished_ = false;
    int error_ = 0;
    std::jthread thread_; // last: it starts once everything it uses is there
};

} // namespace talveros
