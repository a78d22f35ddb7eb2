#pragma once
// The fan's list report ('i'): its video names and its playback state.
#include "protocol/bytes.h"

#include <optional>
#include <string>
#include <vector>

namespace talveros {

inline constexpr std::uint8_t listReportLetter = 'i';
inline constexpr std::size_t statusBlockSize = 16;
inline constexpr std::size_t maxNameBytes = 99;
inline constexpr std::uint8_t noPlayingIndex = 100; // this value or more: nothing is playing

struct ListReport {
    std::vector<std::string> names; // raw CP936 bytes, as the fan sent them
    std::uint8_t playingIndex = 0;
    std::uint8_t deviceType = 0;
    std::uint8_t audioVersion = 0;
    std::uint8_t sleeping = 0;
    std::uint8_t brightness = 0; // 0 high, 1 medium, anything else low
    std::uint8_t loopMode = 0;   // non-zero: list loop; 0: single loop
    std::uint8_t paused = 0;
};

// Parses the data of an 'i' frame (the bytes after the type letter). Data shorter than the status
// block gives no report. The name walk stops at a record whose length byte is negative or that runs
// into the status block; a name is cut at its first zero byte and at 99 bytes.
std::optional<ListReport> parseListReport(ByteView data);

// The data of an 'i' frame for `report` (the fan's side; names longer than 127 bytes are cut).
// The nine bytes after the known status fields are zero.
Bytes encodeListReportData(const ListReport& report);

} // namespace talveros
