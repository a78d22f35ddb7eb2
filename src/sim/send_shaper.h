#pragma once
// Turns the frames a connection answers with into the sends the adapter makes, applying the faults
// that change how bytes reach the wire: split, coalesce (on control connections) and garbage.
#include "sim/fault_options.h"
#include "sim/session_output.h"

#include <random>

namespace talveros::sim {

struct Send {
    Bytes bytes;
    bool pauseAfter = false; // wait a moment before the next send (the two halves of a split frame)
};

class SendShaper {
public:
    explicit SendShaper(const Faults& faults, unsigned seed = 1);

    // `control`: the frames go to a control connection (garbage and coalescing apply there only).
    std::vector<Send> shape(const std::vector<Bytes>& frames, bool control);

private:
    void appendGarbage(Bytes& out);

    Faults faults_;
    std::minstd_rand random_;
};

} // namespace talveros::sim
