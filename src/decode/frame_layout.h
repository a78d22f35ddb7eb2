#pragma once
// The byte layout of one device frame: where each polar line goes, its eight bit planes, and the
// pair interleave of type 10. Shared by the encoder and the .BIN reader so both read the layout the
// same way.
#include "decode/device_geometry.h"

#include <cstdint>
#include <span>

namespace talveros {

// Which implementation packs lines. Every kernel gives the same bytes; `Portable` runs anywhere.
enum class PackKernel { Portable, Sse2, Avx2 };

// The fastest kernel this processor runs (AVX2 where present, else SSE2 on x86-64, else portable).
PackKernel bestPackKernel();

// Kernels this processor can run, portable first.
std::span<const PackKernel> availablePackKernels();

// Slot of line `line` in frame `frameIndex` of a file: (L - 1 - line - frameIndex * A) mod L.
int lineSlot(const DeviceGeometry& geometry, int line, std::int64_t frameIndex);

// writeCursor at the start of frame `frameIndex` of a job whose first frame started at `firstCursor`.
int cursorAtFrame(const DeviceGeometry& geometry, int firstCursor, std::int64_t frameIndex);

// Packs one line's 3P channel bytes (red, green, blue of pixel 0 first) into its slot of
// 8 * planeBytes bytes: plane k holds bit 7 - k of every channel byte, in reverse byte order.
void packLine(const std::uint8_t* channels, int planeBytes, std::uint8_t* slot,
              PackKernel kernel = bestPackKernel());

// The inverse of packLine.
void unpackLine(const std::uint8_t* slot, int planeBytes, std::uint8_t* channels);

// Type 10: every 4-byte group b0 b1 b2 b3 becomes c0 c1 c2 c3, with c0c1 the bitwise interleave of b0
// (odd bits) and b2, and c2c3 that of b1 (odd bits) and b3. `frame` must be a multiple of 4 bytes.
void interleavePairs(std::span<std::uint8_t> frame);
void deinterleavePairs(std::span<std::uint8_t> frame);

// True for the types whose frames get the pair interleave.
inline bool interleavesPairs(std::uint8_t deviceType) {
    return deviceType == 10;
}

} // namespace talveros
