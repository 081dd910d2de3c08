#include "plugin/render/PairedColumnsKernels.h"

#ifdef PAIRED_COLUMNS_X86

#include <immintrin.h>

#include <algorithm>

// Each set of loops is compiled for its own instruction set and chosen when the processor has
// it; helpers carry the same target, as a function can only be inlined into one that has at
// least its instructions.
#define PAIRED_SSE __attribute__((target("ssse3")))
#define PAIRED_AVX2 __attribute__((target("avx2")))
#define PAIRED_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vbmi")))

namespace paired {

namespace {

// The averages of the run's lanes i .. i + 7 (Sse), 15 (Avx2) or 31 (Avx512): a lane's total
// with its pair's where the mask keeps it, doubled, times the multiplier, the high half.

PAIRED_SSE inline __m128i loadSse(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}

PAIRED_SSE inline __m128i averagesSse(__m128i total, __m128i next, const std::uint16_t* masks,
                                      const std::uint16_t* multipliers) {
    total = _mm_add_epi16(total, _mm_and_si128(next, loadSse(masks)));
    return _mm_mulhi_epu16(_mm_add_epi16(total, total), loadSse(multipliers));
}

PAIRED_AVX2 inline __m256i loadAvx2(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}

PAIRED_AVX2 inline __m256i bytesAvx2(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

PAIRED_AVX2 inline __m256i averagesAvx2(__m256i total, __m256i next, const std::uint16_t* masks,
                                        const std::uint16_t* multipliers) {
    total = _mm256_add_epi16(total, _mm256_and_si256(next, loadAvx2(masks)));
    return _mm256_mulhi_epu16(_mm256_add_epi16(total, total), loadAvx2(multipliers));
}

PAIRED_AVX2 inline void storeAvx2(std::uint8_t* to, __m256i low, __m256i high) {
    // The pack works within each half of the register: the halves are put back in order.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
}

PAIRED_AVX512 inline __m512i bytesAvx512(const std::uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
}

PAIRED_AVX512 inline void storeAvx512(std::uint8_t* to, __m512i total, __m512i next,
                                      const std::uint16_t* masks,
                                      const std::uint16_t* multipliers) {
    total = _mm512_add_epi16(total, _mm512_and_si512(next, _mm512_loadu_si512(masks)));
    const __m512i averages =
        _mm512_mulhi_epu16(_mm512_add_epi16(total, total), _mm512_loadu_si512(multipliers));
    // Every average is at most 255: the low bytes are the averages.
    _mm512_mask_cvtepi16_storeu_epi8(to, ~__mmask32{0}, averages);
}

}  // namespace

PAIRED_SSE void addSamplesSse(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n,
                              bool first) {
    const __m128i zero = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = loadSse(samples + i);
        __m128i low = _mm_unpacklo_epi8(bytes, zero);
        __m128i high = _mm_unpackhi_epi8(bytes, zero);
        auto* to = reinterpret_cast<__m128i*>(sums + i);
        if (!first) {
            low = _mm_add_epi16(low, _mm_loadu_si128(to));
            high = _mm_add_epi16(high, _mm_loadu_si128(to + 1));
        }
        _mm_storeu_si128(to, low);
        _mm_storeu_si128(to + 1, high);
    }
    addSamplesPlain(samples, sums, i, n, first);
}

PAIRED_SSE void divideSse(const PairedColumns& columns, const RunOfRows& run,
                          const std::uint16_t* multipliers, std::uint8_t* averages) {
    const auto next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    std::size_t i = 0;
    if (run.sums != nullptr) {
        // The sums and masks run to paddedLanes, past which all is zero.
        for (; i + 16 <= columns.paddedLanes; i += 16) {
            const __m128i low = averagesSse(loadSse(run.sums + i), loadSse(run.sums + i + next),
                                            masks + i, multipliers + i);
            const __m128i high =
                averagesSse(loadSse(run.sums + i + 8), loadSse(run.sums + i + 8 + next),
                            masks + i + 8, multipliers + i + 8);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(averages + i), _mm_packus_epi16(low, high));
        }
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    // Steps over the lanes whose pair lies within the row, the last one moved back to end at
    // the last of them (lanes done twice come out the same); the last pixel's lanes after.
    const std::size_t reach = columns.lanes >= 16 + next ? columns.lanes - next : 0;
    for (std::size_t at = 0; at < reach; at += 16) {
        i = std::min(at, reach - 16);
        __m128i here = loadSse(run.first + i);
        __m128i after = loadSse(run.first + i + next);
        __m128i totalLow = _mm_unpacklo_epi8(here, zero);
        __m128i totalHigh = _mm_unpackhi_epi8(here, zero);
        __m128i nextLow = _mm_unpacklo_epi8(after, zero);
        __m128i nextHigh = _mm_unpackhi_epi8(after, zero);
        if (run.second != nullptr) {
            here = loadSse(run.second + i);
            after = loadSse(run.second + i + next);
            totalLow = _mm_add_epi16(totalLow, _mm_unpacklo_epi8(here, zero));
            totalHigh = _mm_add_epi16(totalHigh, _mm_unpackhi_epi8(here, zero));
            nextLow = _mm_add_epi16(nextLow, _mm_unpacklo_epi8(after, zero));
            nextHigh = _mm_add_epi16(nextHigh, _mm_unpackhi_epi8(after, zero));
        }
        const __m128i low = averagesSse(totalLow, nextLow, masks + i, multipliers + i);
        const __m128i high = averagesSse(totalHigh, nextHigh, masks + i + 8, multipliers + i + 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(averages + i), _mm_packus_epi16(low, high));
    }
    dividePlain(columns, run, multipliers, averages, reach);
}

PAIRED_SSE void pickSse(const PairedColumns& columns, const std::uint8_t* averages,
                        std::uint8_t* out) {
    const PairedColumns::Chunks& chunks = columns.narrow;
    const auto step = static_cast<std::size_t>(chunks.pixels) * 3;
    for (std::size_t k = 0; k < chunks.firstLanes.size(); ++k) {
        const __m128i window = loadSse(averages + chunks.firstLanes[k]);
        const __m128i shuffle = loadSse(chunks.shuffles.data() + 16 * k);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + step * k),
                         _mm_shuffle_epi8(window, shuffle));
    }
    pickPlain(columns, averages, out, static_cast<int>(chunks.firstLanes.size()) * chunks.pixels);
}

PAIRED_AVX2 void addSamplesAvx2(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n,
                                bool first) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i wide = bytesAvx2(samples + i);
        auto* to = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(to, first ? wide : _mm256_add_epi16(wide, _mm256_loadu_si256(to)));
    }
    addSamplesPlain(samples, sums, i, n, first);
}

PAIRED_AVX2 void divideAvx2(const PairedColumns& columns, const RunOfRows& run,
                            const std::uint16_t* multipliers, std::uint8_t* averages) {
    const auto next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    std::size_t i = 0;
    if (run.sums != nullptr) {
        for (; i + 32 <= columns.paddedLanes; i += 32) {
            const __m256i low = averagesAvx2(loadAvx2(run.sums + i), loadAvx2(run.sums + i + next),
                                             masks + i, multipliers + i);
            const __m256i high =
                averagesAvx2(loadAvx2(run.sums + i + 16), loadAvx2(run.sums + i + 16 + next),
                             masks + i + 16, multipliers + i + 16);
            storeAvx2(averages + i, low, high);
        }
        return;
    }
    // Steps over the lanes whose pair lies within the row, the last one moved back to end at
    // the last of them (lanes done twice come out the same); the last pixel's lanes after.
    const std::size_t reach = columns.lanes >= 32 + next ? columns.lanes - next : 0;
    for (std::size_t at = 0; at < reach; at += 32) {
        i = std::min(at, reach - 32);
        __m256i totals[2];
        __m256i nexts[2];
        for (int h = 0; h < 2; ++h) {
            const std::size_t at = i + 16 * static_cast<std::size_t>(h);
            totals[h] = bytesAvx2(run.first + at);
            nexts[h] = bytesAvx2(run.first + at + next);
            if (run.second != nullptr) {
                totals[h] = _mm256_add_epi16(totals[h], bytesAvx2(run.second + at));
                nexts[h] = _mm256_add_epi16(nexts[h], bytesAvx2(run.second + at + next));
            }
            totals[h] = averagesAvx2(totals[h], nexts[h], masks + at, multipliers + at);
        }
        storeAvx2(averages + i, totals[0], totals[1]);
    }
    dividePlain(columns, run, multipliers, averages, reach);
}

PAIRED_AVX512 void divideAvx512(const PairedColumns& columns, const RunOfRows& run,
                                const std::uint16_t* multipliers, std::uint8_t* averages) {
    const auto next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    std::size_t i = 0;
    if (run.sums != nullptr) {
        for (; i + 32 <= columns.paddedLanes; i += 32) {
            storeAvx512(averages + i, _mm512_loadu_si512(run.sums + i),
                        _mm512_loadu_si512(run.sums + i + next), masks + i, multipliers + i);
        }
        return;
    }
    // Steps over the lanes whose pair lies within the row, the last one moved back to end at
    // the last of them (lanes done twice come out the same); the last pixel's lanes after.
    const std::size_t reach = columns.lanes >= 32 + next ? columns.lanes - next : 0;
    for (std::size_t at = 0; at < reach; at += 32) {
        i = std::min(at, reach - 32);
        __m512i total = bytesAvx512(run.first + i);
        __m512i after = bytesAvx512(run.first + i + next);
        if (run.second != nullptr) {
            total = _mm512_add_epi16(total, bytesAvx512(run.second + i));
            after = _mm512_add_epi16(after, bytesAvx512(run.second + i + next));
        }
        storeAvx512(averages + i, total, after, masks + i, multipliers + i);
    }
    dividePlain(columns, run, multipliers, averages, reach);
}

PAIRED_AVX512 void pickAvx512(const PairedColumns& columns, const std::uint8_t* averages,
                              std::uint8_t* out) {
    const PairedColumns::Chunks& chunks = columns.wide;
    const auto pixels = static_cast<std::size_t>(chunks.pixels);
    const auto width = static_cast<std::size_t>(columns.width);
    for (std::size_t k = 0; k < chunks.firstLanes.size(); ++k) {
        const std::uint8_t* window = averages + chunks.firstLanes[k];
        const __m512i picked = _mm512_permutex2var_epi8(
            _mm512_loadu_si512(window), _mm512_loadu_si512(chunks.shuffles.data() + 64 * k),
            _mm512_loadu_si512(window + 64));
        // The chunk's pixels only: the last chunk may be short, and nothing past the row is
        // written.
        const std::size_t x = k * pixels;
        const std::size_t bytes = 3 * std::min(pixels, width - x);
        const __mmask64 keep = bytes >= 64 ? ~__mmask64{0} : (__mmask64{1} << bytes) - 1;
        _mm512_mask_storeu_epi8(out + 3 * x, keep, picked);
    }
}

}  // namespace paired

#endif
