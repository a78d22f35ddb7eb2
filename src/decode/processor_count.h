#pragma once
// How many processors the decode job counts on: those this process may run on, and, for the video
// reader, a cap on the count it asks for when it opens a file.
//
// OpenCV 4.6's FFmpeg reader gives the video decoder one thread per online processor, asked through
// sysconf(_SC_NPROCESSORS_ONLN) while the file is opened, and has no option to choose (the thread
// property arrived in OpenCV 4.7). A decoding thread holds about two decoded frames, 23 MB at 4K,
// so on a machine with many processors the reader alone took 540 MB for a 4K video, whatever a
// taskset or container allowed. While a ProcessorCountCap lives, this program's sysconf answers that
// one question at most the cap, on the thread that made it; every other question, and every other
// thread, gets the C library's answer.
namespace talveros {

// The processors this process may run on (a container or taskset may allow fewer than the machine
// has); at least 1.
int allowedProcessors();

class ProcessorCountCap {
public:
    explicit ProcessorCountCap(int processors); // at least 1
    ~ProcessorCountCap();
    ProcessorCountCap(const ProcessorCountCap&) = delete;
    ProcessorCountCap& operator=(const ProcessorCountCap&) = delete;

private:
    long previous_;
};

} // namespace talveros
