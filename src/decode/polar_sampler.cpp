#include "decode/polar_sampler.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define TALVEROS_X86 1
#include <immintrin.h>
#endif

namespace talveros {
namespace {

constexpr int tableBits = 5; // sampling points are rounded to 1/32 pixel
constexpr int tableSize = 1 << tableBits;
constexpr int weightBits = 15;
constexpr int weightScale = 1 << weightBits;

// The bicubic kernel (a = -0.75) at offset x, in single precision and this order of operations.
void cubicCoefficients(float x, float* c) {
    const float a = -0.75f;
    c[0] = ((a * (x + 1) - 5 * a) * (x + 1) + 8 * a) * (x + 1) - 4 * a;
    c[1] = ((a + 2) * x - (a + 3)) * x * x + 1;
    c[2] = ((a + 2) * (1 - x) - (a + 3)) * (1 - x) * (1 - x) + 1;
    c[3] = 1.f - c[0] - c[1] - c[2];
}

// 16 weights per fraction (row-major over the 4 x 4 neighbours), and for the AVX2 kernel the same
// weights laid out for its three multiply-adds.
struct WeightTable {
    std::array<std::array<std::int16_t, 16>, tableSize * tableSize> weights;
    alignas(32) std::array<std::array<std::int16_t, 48>, tableSize * tableSize> vector;
};

WeightTable makeWeightTable() {
    WeightTable table{};
    std::array<float, 4 * tableSize> oneD{};
    for (int i = 0; i < tableSize; ++i) {
        cubicCoefficients(static_cast<float>(i) * (1.f / tableSize), &oneD[4 * i]);
    }
    for (int fy = 0; fy < tableSize; ++fy) {
        for (int fx = 0; fx < tableSize; ++fx) {
            auto& w = table.weights[fy * tableSize + fx];
            int sum = 0;
            for (int r = 0; r < 4; ++r) {
                for (int c = 0; c < 4; ++c) {
                    const float v = oneD[4 * fy + r] * oneD[4 * fx + c];
                    w[4 * r + c] = cv::saturate_cast<std::int16_t>(v * weightScale);
                    sum += w[4 * r + c];
                }
            }
            // Rounding each weight can leave the sum off by a little; the difference goes to the
            // smallest (sum too large) or largest (too small) of the four weights at rows and
            // columns 2 and 3, scanned in this order.
            if (sum != weightScale) {
                const int diff = sum - weightScale;
                int minR = 2, minC = 2, maxR = 2, maxC = 2;
                for (int r = 2; r < 4; ++r) {
                    for (int c = 2; c < 4; ++c) {
                        if (w[4 * r + c] < w[4 * minR + minC]) {
                            minR = r, minC = c;
                        } else if (w[4 * r + c] > w[4 * maxR + maxC]) {
                            maxR = r, maxC = c;
                        }
                    }
                }
                if (diff < 0) {
                    w[4 * maxR + maxC] = static_cast<std::int16_t>(w[4 * maxR + maxC] - diff);
                } else {
                    w[4 * minR + minC] = static_cast<std::int16_t>(w[4 * minR + minC] - diff);
                }
            }
            // Vector layout: lane 0 serves rows 0 and 2, lane 1 rows 1 and 3 (see sampleAvx2).
            auto& v = table.vector[fy * tableSize + fx];
            for (int i = 0; i < 4; ++i) {
                v[i] = v[4 + i] = w[i];            // row 0, blue and green
                v[8 + i] = v[12 + i] = w[4 + i];   // row 1
                v[16 + i] = v[20 + i] = w[8 + i];  // row 2
                v[24 + i] = v[28 + i] = w[12 + i]; // row 3
                v[32 + i] = w[i];                  // red of rows 0 and 2
                v[36 + i] = w[8 + i];
                v[40 + i] = w[4 + i]; // red of rows 1 and 3
                v[44 + i] = w[12 + i];
            }
        }
    }
    return table;
}

const WeightTable& weightTable() {
    static const WeightTable table = makeWeightTable();
    return table;
}

inline std::uint8_t roundWeighted(int sum) {
    return cv::saturate_cast<std::uint8_t>((sum + (1 << (weightBits - 1))) >> weightBits);
}

// One interior point, channel by channel: the reference the vector kernel must equal.
inline std::uint32_t samplePortable(const std::uint8_t* s, std::size_t step, const std::int16_t* w) {
    std::uint32_t bgr = 0;
    for (int ch = 0; ch < 3; ++ch) {
        int sum = 0;
        for (int r = 0; r < 4; ++r) {
            const std::uint8_t* row = s + r * step + ch;
            sum += row[0] * w[4 * r] + row[3] * w[4 * r + 1] + row[6] * w[4 * r + 2] + row[9] * w[4 * r + 3];
        }
        bgr |= static_cast<std::uint32_t>(roundWeighted(sum)) << (8 * ch);
    }
    return bgr;
}

inline void storeLevelled(std::uint8_t* d, std::uint8_t b, std::uint8_t g, std::uint8_t r,
                          const LevelCurve& curve) {
    d[0] = curve[r];
    d[1] = curve[g];
    d[2] = curve[b];
}

#ifdef TALVEROS_X86
// The AVX2 kernel samples four points at a time. For each point, rows 0 and 1 of its neighbourhood
// share one register and rows 2 and 3 another (one row per 128-bit lane). Rows 2 and 3 are loaded one
// byte early, so that their red bytes sit beside the red bytes of rows 0 and 1 and one byte blend
// gathers all four rows' reds. Byte shuffles spread the channel bytes to 16-bit lanes, multiply-adds
// with the weight layout of WeightTable::vector give partial sums, and horizontal additions (exact
// in 32 bits) combine them. The rounding is cv::remap's: add 2^14, shift right by 15, saturate.
struct Partials {
    __m256i blueGreen; // per lane [B, B, G, G] partial sums, lane 0 rows 0 and 2, lane 1 rows 1 and 3
    __m256i red;       // per lane [R, R, R, R] partial sums
};

__attribute__((target("avx2"))) inline Partials partialsAvx2(const std::uint8_t* s, std::size_t step,
                                                             const std::int16_t* wv) {
    const __m256i blueGreen01 = _mm256_setr_epi8(0, -1, 3, -1, 6, -1, 9, -1, 1, -1, 4, -1, 7, -1, 10, -1, 0,
                                                 -1, 3, -1, 6, -1, 9, -1, 1, -1, 4, -1, 7, -1, 10, -1);
    const __m256i blueGreen23 = _mm256_setr_epi8(1, -1, 4, -1, 7, -1, 10, -1, 2, -1, 5, -1, 8, -1, 11, -1, 1,
                                                 -1, 4, -1, 7, -1, 10, -1, 2, -1, 5, -1, 8, -1, 11, -1);
    // Bytes 2, 5, 8, 11 from rows 0 and 1 (their reds), bytes 3, 6, 9, 12 from rows 2 and 3 (theirs).
    const __m256i takeRows23 = _mm256_setr_epi8(0, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, 0, 0,
                                                -1, 0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, 0);
    const __m256i reds = _mm256_setr_epi8(2, -1, 5, -1, 8, -1, 11, -1, 3, -1, 6, -1, 9, -1, 12, -1, 2, -1, 5,
                                          -1, 8, -1, 11, -1, 3, -1, 6, -1, 9, -1, 12, -1);
    const __m256i rows01 =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s))),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + step)), 1);
    const __m256i rows23 = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * step - 1))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * step - 1)), 1);
    const __m256i* w = reinterpret_cast<const __m256i*>(wv);
    const __m256i mixedReds = _mm256_blendv_epi8(rows01, rows23, takeRows23);
    return {_mm256_add_epi32(
                _mm256_madd_epi16(_mm256_shuffle_epi8(rows01, blueGreen01), _mm256_load_si256(w)),
                _mm256_madd_epi16(_mm256_shuffle_epi8(rows23, blueGreen23), _mm256_load_si256(w + 1))),
            _mm256_madd_epi16(_mm256_shuffle_epi8(mixedReds, reds), _mm256_load_si256(w + 2))};
}

// Four points' partial sums to their blue, green and red bytes: out[4 * p + c] for point p, channel c.
__attribute__((target("avx2"))) inline void finishFourAvx2(const Partials* p, std::uint8_t* out) {
    const __m256i ab = _mm256_hadd_epi32(p[0].blueGreen, p[1].blueGreen); // [aB aG bB bG] per lane
    const __m256i cd = _mm256_hadd_epi32(p[2].blueGreen, p[3].blueGreen);
    const __m256i redsAb = _mm256_hadd_epi32(p[0].red, p[1].red);
    const __m256i redsCd = _mm256_hadd_epi32(p[2].red, p[3].red);
    const __m256i redsAll = _mm256_hadd_epi32(redsAb, redsCd); // [aR bR cR dR] per lane
    const __m256i blueGreen =
        _mm256_add_epi32(_mm256_permute2x128_si256(ab, cd, 0x20), _mm256_permute2x128_si256(ab, cd, 0x31));
    const __m128i red = _mm_add_epi32(_mm256_castsi256_si128(redsAll), _mm256_extracti128_si256(redsAll, 1));
    const __m256i half = _mm256_set1_epi32(1 << (weightBits - 1));
    const __m256i bg = _mm256_srai_epi32(_mm256_add_epi32(blueGreen, half), weightBits);
    const __m128i r = _mm_srai_epi32(_mm_add_epi32(red, _mm256_castsi256_si128(half)), weightBits);
    // [aB aG bB bG cB cG dB dG] and [aR bR cR dR] as bytes, then in point order.
    const __m128i bgWords = _mm_packs_epi32(_mm256_castsi256_si128(bg), _mm256_extracti128_si256(bg, 1));
    const __m128i bytes = _mm_packus_epi16(bgWords, _mm_packs_epi32(r, r));
    const __m128i ordered =
        _mm_shuffle_epi8(bytes, _mm_setr_epi8(0, 1, 8, -1, 2, 3, 9, -1, 4, 5, 10, -1, 6, 7, 11, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), ordered);
}
#endif

template <bool Vector>
[[gnu::always_inline]] inline void sampleInterior(const cv::Mat& src, const cv::Mat& points,
                                                  const cv::Mat& fractions, const int* order, cv::Mat& polar,
                                                  const LevelCurve& curve, std::vector<int>& edges) {
    const WeightTable& table = weightTable();
    const int width = src.cols, height = src.rows;
    const auto innerWidth = static_cast<unsigned>(std::max(width - 3, 0));
    const auto innerHeight = static_cast<unsigned>(std::max(height - 3, 0));
    const std::size_t step = src.step;
    const std::uint8_t* base = src.data;
    // A 16-byte load starting at the neighbourhood's left column must end inside the image.
    const auto imageEnd = static_cast<std::int64_t>(step) * (height - 1) + 3LL * width;
    const auto* xy = points.ptr<std::int16_t>();
    const auto* fraction = fractions.ptr<std::uint16_t>();
    const int count = polar.rows * polar.cols;
    // Points go in blocks: first the samples of the block (independent work the processor overlaps),
    // then the levels and stores.
    constexpr int block = 256;
    enum : std::uint8_t { sampled, kept, onEdge };
    alignas(16) std::uint8_t values[4 * block + 16]; // blue, green, red, unused per point
    std::uint8_t kinds[block];
    int vectorPoints[block + 3];
    std::size_t vectorOffsets[block + 3];
    for (int start = 0; start < count; start += block) {
        const int n = std::min(block, count - start);
        int vectorCount = 0;
        for (int j = 0; j < n; ++j) {
            const int i = start + j;
            const int x = xy[2 * i], y = xy[2 * i + 1];
            const auto sx = static_cast<unsigned>(x - 1), sy = static_cast<unsigned>(y - 1);
            if (sx < innerWidth && sy < innerHeight) {
                const std::size_t offset = sy * step + 3u * sx;
                kinds[j] = sampled;
                if (Vector && static_cast<std::int64_t>(offset + 3 * step) + 15 <= imageEnd) {
                    vectorPoints[vectorCount] = j;
                    vectorOffsets[vectorCount++] = offset;
                    continue;
                }
                const std::uint32_t v =
                    samplePortable(base + offset, step, table.weights[fraction[i]].data());
                std::memcpy(values + 4 * j, &v, 4);
            } else if (static_cast<unsigned>(x) >= static_cast<unsigned>(width) ||
                       static_cast<unsigned>(y) >= static_cast<unsigned>(height)) {
                kinds[j] = kept; // nothing to sample: the pixel keeps its value
            } else {
                kinds[j] = onEdge;
            }
        }
#ifdef TALVEROS_X86
        if constexpr (Vector) {
            // Pad the last group by repeating its last point; the repeats write the same bytes again.
            for (int pad = vectorCount; vectorCount > 0 && pad % 4 != 0; ++pad) {
                vectorPoints[pad] = vectorPoints[vectorCount - 1];
                vectorOffsets[pad] = vectorOffsets[vectorCount - 1];
            }
            for (int g = 0; g < vectorCount; g += 4) {
                Partials partials[4];
                for (int q = 0; q < 4; ++q) {
                    const int j = vectorPoints[g + q];
                    partials[q] = partialsAvx2(base + vectorOffsets[g + q], step,
                                               table.vector[fraction[start + j]].data());
                }
                alignas(16) std::uint8_t four[16];
                finishFourAvx2(partials, four);
                for (int q = 0; q < 4; ++q) {
                    std::memcpy(values + 4 * vectorPoints[g + q], four + 4 * q, 4);
                }
            }
        }
#endif
        for (int j = 0; j < n; ++j) {
            std::uint8_t* d = polar.data + 3 * static_cast<std::size_t>(order[start + j]);
            switch (kinds[j]) {
            case sampled:
                storeLevelled(d, values[4 * j], values[4 * j + 1], values[4 * j + 2], curve);
                break;
            case kept:
                storeLevelled(d, d[0], d[1], d[2], curve);
                break;
            default:
                edges.push_back(order[start + j]);
                break;
            }
        }
    }
}

void sampleInteriorPortable(const cv::Mat& src, const cv::Mat& points, const cv::Mat& fractions,
                            const int* order, cv::Mat& polar, const LevelCurve& curve,
                            std::vector<int>& edges) {
    sampleInterior<false>(src, points, fractions, order, polar, curve, edges);
}

#ifdef TALVEROS_X86
__attribute__((target("avx2"))) void sampleInteriorAvx2(const cv::Mat& src, const cv::Mat& points,
                                                        const cv::Mat& fractions, const int* order,
                                                        cv::Mat& polar, const LevelCurve& curve,
                                                        std::vector<int>& edges) {
    sampleInterior<true>(src, points, fractions, order, polar, curve, edges);
}
#endif

// The indexes of `count` points (x, y pairs) ordered by y, then x, then index: two stable counting
// sorts over the 65536 values of a coordinate, column first. Linear in the points, where a
// comparison sort of a type 4 frame's 261120 points made building the sampler slow.
std::vector<int> sortedByRowThenColumn(const std::int16_t* xy, int count) {
    std::vector<int> byColumn(static_cast<std::size_t>(count));
    std::vector<int> order(static_cast<std::size_t>(count));
    std::vector<int> starts(65537);
    const auto pass = [&](int coordinate, const auto& input, std::vector<int>& output) {
        std::fill(starts.begin(), starts.end(), 0);
        const auto key = [&](int point) { return xy[2 * point + coordinate] + 32768; };
        for (int i = 0; i < count; ++i) {
            ++starts[static_cast<std::size_t>(key(input(i))) + 1];
        }
        for (std::size_t v = 1; v < starts.size(); ++v) {
            starts[v] += starts[v - 1];
        }
        for (int i = 0; i < count; ++i) {
            const int point = input(i);
            output[static_cast<std::size_t>(starts[static_cast<std::size_t>(key(point))]++)] = point;
        }
    };
    pass(
        0, [](int i) { return i; }, byColumn);
    pass(
        1, [&](int i) { return byColumn[static_cast<std::size_t>(i)]; }, order);
    return order;
}

} // namespace

PolarSampler::PolarSampler(const cv::Mat& mapX, const cv::Mat& mapY)
    : mapX_(mapX), mapY_(mapY), kernel_(bestKernel()) {
    CV_Assert(mapX.type() == CV_32FC1 && mapY.type() == CV_32FC1 && mapX.size() == mapY.size());
    cv::Mat points, fractions;
    cv::convertMaps(mapX, mapY, points, fractions, CV_16SC2, false);
    // Visit the points in the source's row order rather than the polar image's: neighbouring rays
    // share most of their source rows, so the frame is read about once, front to back, instead of
    // once per ray. Each point's value depends only on the point, so the bytes stay the same.
    const int count = static_cast<int>(mapX.total());
    const auto* xy = points.ptr<std::int16_t>();
    order_ = sortedByRowThenColumn(xy, count);
    points_.create(1, count, CV_16SC2);
    fractions_.create(1, count, CV_16UC1);
    auto* sortedXY = points_.ptr<std::int16_t>();
    auto* sortedFraction = fractions_.ptr<std::uint16_t>();
    const auto* fraction = fractions.ptr<std::uint16_t>();
    for (int v = 0; v < count; ++v) {
        const int i = order_[static_cast<std::size_t>(v)];
        sortedXY[2 * v] = xy[2 * i];
        sortedXY[2 * v + 1] = xy[2 * i + 1];
        sortedFraction[v] = fraction[i];
    }
    weightTable();
}

SamplerKernel PolarSampler::bestKernel() {
#ifdef TALVEROS_X86
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    return hasAvx2 ? SamplerKernel::Avx2 : SamplerKernel::Portable;
#else
    return SamplerKernel::Portable;
#endif
}

void PolarSampler::sampleAndLevel(const cv::Mat& sourceBgr, cv::Mat& polar, const LevelCurve& curve) const {
    CV_Assert(sourceBgr.type() == CV_8UC3 && sourceBgr.cols <= maxRemapSide &&
              sourceBgr.rows <= maxRemapSide && polar.type() == CV_8UC3 && polar.size() == mapX_.size() &&
              polar.isContinuous());
    thread_local std::vector<int> edges;
    edges.clear();
#ifdef TALVEROS_X86
    if (kernel_ == SamplerKernel::Avx2 && bestKernel() == SamplerKernel::Avx2) {
        sampleInteriorAvx2(sourceBgr, points_, fractions_, order_.data(), polar, curve, edges);
    } else
#endif
    {
        sampleInteriorPortable(sourceBgr, points_, fractions_, order_.data(), polar, curve, edges);
    }
    if (edges.empty()) {
        return;
    }
    // Points whose neighbourhood crosses the edge: cv::remap itself, on just those points. cv::remap
    // takes no image of 32767 pixels or more a side, and on a small picture or a small circle at an
    // edge nearly every point is an edge point, so they go in rows of at most maxRemapSide; the last
    // row is padded with copies of the last point. Each point's value depends only on the point, so
    // the layout changes no byte.
    thread_local cv::Mat edgeX, edgeY, edgeOut;
    const int n = static_cast<int>(edges.size());
    const int width = std::min(n, maxRemapSide);
    const int rows = (n + width - 1) / width;
    edgeX.create(rows, width, CV_32FC1);
    edgeY.create(rows, width, CV_32FC1);
    edgeOut.create(rows, width, CV_8UC3);
    auto* edgeXs = edgeX.ptr<float>();
    auto* edgeYs = edgeY.ptr<float>();
    const int cols = mapX_.cols;
    for (int e = 0; e < rows * width; ++e) {
        const int i = edges[static_cast<std::size_t>(std::min(e, n - 1))];
        edgeXs[e] = mapX_.ptr<float>(i / cols)[i % cols];
        edgeYs[e] = mapY_.ptr<float>(i / cols)[i % cols];
    }
    cv::remap(sourceBgr, edgeOut, edgeX, edgeY, cv::INTER_CUBIC, cv::BORDER_TRANSPARENT);
    const std::uint8_t* sampled = edgeOut.ptr<std::uint8_t>();
    for (int e = 0; e < n; ++e) {
        std::uint8_t* d = polar.data + 3 * static_cast<std::size_t>(edges[e]);
        storeLevelled(d, sampled[3 * e], sampled[3 * e + 1], sampled[3 * e + 2], curve);
    }
}

} // namespace talveros
