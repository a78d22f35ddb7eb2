#pragma once
// What a connection handler gives back for the adapter to do.
#include "protocol/bytes.h"

#include <vector>

namespace talveros::sim {

struct SessionOutput {
    std::vector<Bytes> frames; // whole frames, each written as one send (the faults may reshape them)
    bool close = false;        // the fan ends the connection once they are sent
    bool stopReading = false;  // the fan reads nothing more but leaves the connection open (and reports)

    void append(SessionOutput&& more) {
        for (auto& frame : more.frames) {
            frames.push_back(std::move(frame));
        }
        close = close || more.close;
        stopReading = stopReading || more.stopReading;
    }
};

} // namespace talveros::sim
