#include "decode/frame_layout.h"

#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TALVEROS_X86 1
#include <immintrin.h>
#endif

namespace talveros {
namespace {

// Chunk m of a line (channel bytes 8m to 8m + 7) fills byte planeBytes - 1 - m of every plane, so the
// kernels walk the line forwards and store their plane bytes backwards.

// Bit b of each of the 8 bytes of x, gathered into one byte (byte n of x gives bit n).
inline std::uint8_t gatherBit(std::uint64_t x, int b) {
    return static_cast<std::uint8_t>((((x >> b) & 0x0101010101010101ULL) * 0x0102040810204080ULL) >> 56);
}

inline std::uint64_t loadLittle64(const std::uint8_t* p) {
    std::uint64_t x = 0;
    for (int n = 7; n >= 0; --n) {
        x = (x << 8) | p[n];
    }
    return x;
}

void packChunkPortable(const std::uint8_t* chunk, int planeBytes, int m, std::uint8_t* slot) {
    const std::uint64_t x = loadLittle64(chunk);
    for (int plane = 0; plane < 8; ++plane) {
        slot[plane * planeBytes + planeBytes - 1 - m] = gatherBit(x, 7 - plane);
    }
}

void packLinePortable(const std::uint8_t* channels, int planeBytes, std::uint8_t* slot) {
    for (int m = 0; m < planeBytes; ++m) {
        packChunkPortable(channels + 8 * m, planeBytes, m, slot);
    }
}

#ifdef TALVEROS_X86
// movemask takes the top bit of every byte; doubling the bytes brings the next bit to the top.
inline void packTail8(const std::uint8_t* channels, int planeBytes, int m, std::uint8_t* slot) {
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(channels + 8 * m));
    for (int plane = 0; plane < 8; ++plane) {
        slot[plane * planeBytes + planeBytes - 1 - m] = static_cast<std::uint8_t>(_mm_movemask_epi8(v));
        v = _mm_add_epi8(v, v);
    }
}

inline int packPairsSse2(const std::uint8_t* channels, int planeBytes, int m, std::uint8_t* slot) {
    for (; m + 2 <= planeBytes; m += 2) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(channels + 8 * m));
        std::uint8_t* at = slot + planeBytes - 2 - m;
        for (int plane = 0; plane < 8; ++plane) {
            const auto bits = static_cast<std::uint16_t>(_mm_movemask_epi8(v));
            const std::uint16_t reversed = static_cast<std::uint16_t>((bits << 8) | (bits >> 8));
            std::memcpy(at + plane * planeBytes, &reversed, 2);
            v = _mm_add_epi8(v, v);
        }
    }
    return m;
}

void packLineSse2(const std::uint8_t* channels, int planeBytes, std::uint8_t* slot) {
    const int m = packPairsSse2(channels, planeBytes, 0, slot);
    if (m < planeBytes) {
        packTail8(channels, planeBytes, m, slot);
    }
}

__attribute__((target("avx2"))) void packLineAvx2(const std::uint8_t* channels, int planeBytes,
                                                  std::uint8_t* slot) {
    int m = 0;
    // Eight chunks at a time give one 8-byte store per plane.
    for (; m + 8 <= planeBytes; m += 8) {
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channels + 8 * m));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channels + 8 * m + 32));
        std::uint8_t* at = slot + planeBytes - 8 - m;
        for (int plane = 0; plane < 8; ++plane) {
            const auto bits =
                static_cast<std::uint32_t>(_mm256_movemask_epi8(low)) |
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32);
            const auto reversed = __builtin_bswap64(bits);
            std::memcpy(at + plane * planeBytes, &reversed, 8);
            low = _mm256_add_epi8(low, low);
            high = _mm256_add_epi8(high, high);
        }
    }
    for (; m + 4 <= planeBytes; m += 4) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(channels + 8 * m));
        std::uint8_t* at = slot + planeBytes - 4 - m;
        for (int plane = 0; plane < 8; ++plane) {
            const auto reversed = __builtin_bswap32(static_cast<std::uint32_t>(_mm256_movemask_epi8(v)));
            std::memcpy(at + plane * planeBytes, &reversed, 4);
            v = _mm256_add_epi8(v, v);
        }
    }
    m = packPairsSse2(channels, planeBytes, m, slot);
    if (m < planeBytes) {
        packTail8(channels, planeBytes, m, slot);
    }
}
#endif

// spread[v] puts bit i of v at bit 2i.
constexpr std::array<std::uint16_t, 256> makeSpread() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned s = 0;
        for (unsigned i = 0; i < 8; ++i) {
            s |= ((v >> i) & 1U) << (2 * i);
        }
        table[v] = static_cast<std::uint16_t>(s);
    }
    return table;
}
constexpr auto spread = makeSpread();

// evenBits[v]: bits 0, 2, 4, 6 of v as a nibble (bit 2i to bit i).
constexpr std::array<std::uint8_t, 256> makeEvenBits() {
    std::array<std::uint8_t, 256> table{};
    for (unsigned v = 0; v < 256; ++v) {
        unsigned e = 0;
        for (unsigned i = 0; i < 4; ++i) {
            e |= ((v >> (2 * i)) & 1U) << i;
        }
        table[v] = static_cast<std::uint8_t>(e);
    }
    return table;
}
constexpr auto evenBits = makeEvenBits();

inline std::uint8_t compactEven(std::uint8_t high, std::uint8_t low) {
    return static_cast<std::uint8_t>((evenBits[high] << 4) | evenBits[low]);
}
inline std::uint8_t compactOdd(std::uint8_t high, std::uint8_t low) {
    return compactEven(static_cast<std::uint8_t>(high >> 1), static_cast<std::uint8_t>(low >> 1));
}

} // namespace

std::span<const PackKernel> availablePackKernels() {
#ifdef TALVEROS_X86
    static const std::array<PackKernel, 3> withAvx2 = {PackKernel::Portable, PackKernel::Sse2,
                                                       PackKernel::Avx2};
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 ? std::span<const PackKernel>(withAvx2) : std::span<const PackKernel>(withAvx2).first(2);
#else
    static const std::array<PackKernel, 1> portable = {PackKernel::Portable};
    return portable;
#endif
}

PackKernel bestPackKernel() {
    return availablePackKernels().back();
}

int lineSlot(const DeviceGeometry& geometry, int line, std::int64_t frameIndex) {
    const std::int64_t lines = geometry.linesPerFrame;
    const std::int64_t advance = geometry.frameAdvance / geometry.lineBytes;
    const std::int64_t turned = (frameIndex % lines) * advance % lines;
    std::int64_t slot = (lines - 1 - line - turned) % lines;
    if (slot < 0) {
        slot += lines;
    }
    return static_cast<int>(slot);
}

int cursorAtFrame(const DeviceGeometry& geometry, int firstCursor, std::int64_t frameIndex) {
    const std::int64_t lines = geometry.linesPerFrame;
    const std::int64_t advance = geometry.frameAdvance / geometry.lineBytes;
    const std::int64_t turned = (frameIndex % lines) * advance % lines;
    std::int64_t cursor = (firstCursor - turned * geometry.lineBytes) % geometry.frameBytes;
    if (cursor < 0) {
        cursor += geometry.frameBytes;
    }
    return static_cast<int>(cursor);
}

void packLine(const std::uint8_t* channels, int planeBytes, std::uint8_t* slot, PackKernel kernel) {
    switch (kernel) {
#ifdef TALVEROS_X86
    case PackKernel::Avx2:
        packLineAvx2(channels, planeBytes, slot);
        return;
    case PackKernel::Sse2:
        packLineSse2(channels, planeBytes, slot);
        return;
#endif
    default:
        packLinePortable(channels, planeBytes, slot);
        return;
    }
}

void unpackLine(const std::uint8_t* slot, int planeBytes, std::uint8_t* channels) {
    for (int m = 0; m < planeBytes; ++m) {
        std::uint8_t* chunk = channels + 8 * m;
        std::memset(chunk, 0, 8);
        for (int plane = 0; plane < 8; ++plane) {
            const std::uint8_t bits = slot[plane * planeBytes + planeBytes - 1 - m];
            for (int n = 0; n < 8; ++n) {
                chunk[n] = static_cast<std::uint8_t>(chunk[n] | (((bits >> n) & 1U) << (7 - plane)));
            }
        }
    }
}

void interleavePairs(std::span<std::uint8_t> frame) {
    for (std::size_t i = 0; i + 4 <= frame.size(); i += 4) {
        std::uint8_t* b = frame.data() + i;
        const unsigned first = (static_cast<unsigned>(spread[b[0]]) << 1) | spread[b[2]];
        const unsigned second = (static_cast<unsigned>(spread[b[1]]) << 1) | spread[b[3]];
        b[0] = static_cast<std::uint8_t>(first >> 8);
        b[1] = static_cast<std::uint8_t>(first);
        b[2] = static_cast<std::uint8_t>(second >> 8);
        b[3] = static_cast<std::uint8_t>(second);
    }
}

void deinterleavePairs(std::span<std::uint8_t> frame) {
    for (std::size_t i = 0; i + 4 <= frame.size(); i += 4) {
        std::uint8_t* c = frame.data() + i;
        const std::uint8_t b0 = compactOdd(c[0], c[1]);
        const std::uint8_t b2 = compactEven(c[0], c[1]);
        const std::uint8_t b1 = compactOdd(c[2], c[3]);
        const std::uint8_t b3 = compactEven(c[2], c[3]);
        c[0] = b0;
        c[1] = b1;
        c[2] = b2;
        c[3] = b3;
    }
}

} // namespace talveros
