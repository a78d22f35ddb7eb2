#include "protocol/control_frame_reader.h"

#include <algorithm>
#include <cstring>

namespace talveros {

void ControlFrameReader::feed(ByteView bytes) {
    compact();
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

void ControlFrameReader::reset() {
    buffer_.clear();
    start_ = 0;
}

void ControlFrameReader::compact() {
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
}

std::optional<ControlFrame> ControlFrameReader::next() {
    const auto marker = asBytes(controlStartMarker);
    for (;;) {
        const auto begin = buffer_.begin() + static_cast<std::ptrdiff_t>(start_);
        const auto found = std::search(begin, buffer_.end(), marker.begin(), marker.end());
        if (found == buffer_.end()) {
            // Keep a tail that may be the beginning of a marker split over two reads.
            const std::size_t keep = std::min(buffer_.size() - start_, marker.size() - 1);
            start_ = buffer_.size() - keep;
            compact();
            return std::nullopt;
        }
        start_ = static_cast<std::size_t>(found - buffer_.begin());
        const std::size_t available = buffer_.size() - start_;
        if (available < 15) {
            compact();
            return std::nullopt;
        }
        const std::uint8_t* frame = buffer_.data() + start_;
        const int claimed = decodeLengthCode(frame[12], frame[13], frame[14]) - 1754;
        if (claimed < static_cast<int>(controlFrameOverhead) ||
            claimed > static_cast<int>(controlReceiveLimit)) {
            ++start_; // not a frame start (a greeting, garbage, or an oversized claim)
            continue;
        }
        const auto size = static_cast<std::size_t>(claimed);
        if (available < size) {
            compact();
            return std::nullopt; // at most controlReceiveLimit bytes wait here
        }
        auto valid = validateControlFrame(ByteView(frame, size));
        const bool wellFormed =
            std::memcmp(frame + size - endMarker.size(), endMarker.data(), endMarker.size()) == 0;
        if (!wellFormed) {
            ++start_; // the claimed end is not an end marker: resynchronise on the next start marker
            continue;
        }
        start_ += size;
        if (valid) {
            return valid;
        }
        // A well-formed frame with an empty payload carries no type letter: skip it.
    }
}

} // namespace talveros
