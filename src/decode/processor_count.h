#pragma once
// How many processors the decode job counts on: those this process may run on. The video reader's
// decoder threads are chosen from it (frame_source.h).
namespace talveros {

// The processors this process may run on (a container or taskset may allow fewer than the machine
// has); at least 1.
int allowedProcessors();

} // namespace talveros
