#include "sim/send_shaper.h"

namespace talveros::sim {

SendShaper::SendShaper(const Faults& faults, unsigned seed) : faults_(faults), random_(seed) {}

void SendShaper::appendGarbage(Bytes& out) {
    // No 'A': garbage can then never look like the start of a control frame.
    const auto count = 1 + random_() % 16;
    for (unsigned i = 0; i < count; ++i) {
        auto byte = static_cast<std::uint8_t>(random_());
        out.push_back(byte == 'A' ? std::uint8_t{'B'} : byte);
    }
}

std::vector<Send> SendShaper::shape(const std::vector<Bytes>& frames, bool control) {
    // Coalescing joins the frames pairwise into one write.
    const std::size_t perWrite = control && faults_.coalesce ? 2 : 1;
    std::vector<Bytes> writes;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        if (i % perWrite == 0) {
            writes.emplace_back();
        }
        if (control && faults_.garbage) {
            appendGarbage(writes.back());
        }
        writes.back().insert(writes.back().end(), frames[i].begin(), frames[i].end());
    }
    std::vector<Send> sends;
    for (auto& bytes : writes) {
        if (faults_.split && bytes.size() > 1) {
            const auto half = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
            sends.push_back({Bytes(bytes.begin(), half), true});
            sends.push_back({Bytes(half, bytes.end()), false});
        } else if (!bytes.empty()) {
            sends.push_back({std::move(bytes), false});
        }
    }
    return sends;
}

} // namespace talveros::sim
