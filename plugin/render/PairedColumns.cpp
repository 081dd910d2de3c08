#include "plugin/render/PairedColumns.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define PAIRED_COLUMNS_X86 1
#endif

namespace {

// 255 b (b - 1) < 2^15 for every block of b ≤ 11 pixels, which keeps the multiply-shift
// average exact (see averageOf).
constexpr int kMostBlockPixels = 11;

// The lanes of sums divided a step at most (two registers of sixteen).
constexpr std::size_t kRegisterLanes = 32;

// The pixels of a shuffled chunk: as many as fit 16 bytes of the thumbnail row while their
// image columns (at most two each) fit the 16 bytes a shuffle reads.
int chunkPixelsFor(int components) {
    return components == 1 ? 5 : 3;
}

// floor(total / b) for a block of b pixels whose samples sum to `total` ≤ 255 b, with
// multiplier m = ceil(2^15 / b): (2 total m) >> 16 = floor(total m / 2^15), which exceeds
// total / b by total (m b - 2^15) / (b 2^15) < total (b - 1) / (b 2^15); that stays below the
// 1 / b that would lift the quotient while total (b - 1) < 2^15, as 255 b (b - 1) is for b ≤ 11.
// 2 total stays below 2^16.
inline std::uint8_t averageOf(std::uint32_t total, std::uint16_t multiplier) {
    return static_cast<std::uint8_t>((2 * (total & 0xFFFF) * multiplier) >> 16);
}

// The lane of sums that byte s of a thumbnail pixel comes from, counted from its first lane.
int sourceLane(TotalsLayout layout, int s) {
    switch (layout) {
        case TotalsLayout::InOrder:
            return s;
        case TotalsLayout::Reversed:
            return 2 - s;
        case TotalsLayout::Tripled:
            return 0;
    }
    return s;
}

void divideScalar(const std::uint16_t* sums, const PairedColumns& columns,
                  const std::uint16_t* multipliers, std::uint8_t* averages, std::size_t from) {
    const auto next = static_cast<std::size_t>(columns.components);
    for (std::size_t i = from; i < columns.paddedLanes; ++i) {
        const std::uint32_t total = sums[i] + (sums[i + next] & columns.pairMasks[i]);
        averages[i] = averageOf(total, multipliers[i]);
    }
}

void pickScalar(const PairedColumns& columns, const std::uint8_t* averages, std::uint8_t* out,
                int fromColumn) {
    for (int x = fromColumn; x < columns.width; ++x) {
        const std::uint8_t* first = averages + columns.firstLanes[static_cast<std::size_t>(x)];
        std::uint8_t* to = out + static_cast<std::size_t>(x) * 3;
        for (int s = 0; s < 3; ++s) {
            to[s] = first[sourceLane(columns.layout, s)];
        }
    }
}

#ifdef PAIRED_COLUMNS_X86

// Sixteen lanes at a time: the pair's sums, doubled, times the multiplier, high halves packed.
void divideLanes(const std::uint16_t* sums, const PairedColumns& columns,
                 const std::uint16_t* multipliers, std::uint8_t* averages) {
    const std::size_t next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    auto load = [](const std::uint16_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    auto eight = [&](std::size_t i) {
        const __m128i total =
            _mm_add_epi16(load(sums + i), _mm_and_si128(load(sums + i + next), load(masks + i)));
        return _mm_mulhi_epu16(_mm_add_epi16(total, total), load(multipliers + i));
    };
    std::size_t i = 0;
    for (; i + 16 <= columns.paddedLanes; i += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(averages + i),
                         _mm_packus_epi16(eight(i), eight(i + 8)));
    }
    divideScalar(sums, columns, multipliers, averages, i);
}

// The same, sixteen lanes a register. The packs work within each half of the register, so the
// halves are put back in order after them.
__attribute__((target("avx2"))) inline __m256i loadWide(const std::uint16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

__attribute__((target("avx2"))) inline __m256i averagesWide(const std::uint16_t* sums,
                                                            const std::uint16_t* nextSums,
                                                            const std::uint16_t* masks,
                                                            const std::uint16_t* multipliers) {
    const __m256i total =
        _mm256_add_epi16(loadWide(sums), _mm256_and_si256(loadWide(nextSums), loadWide(masks)));
    return _mm256_mulhi_epu16(_mm256_add_epi16(total, total), loadWide(multipliers));
}

__attribute__((target("avx2"))) void divideLanesWide(const std::uint16_t* sums,
                                                     const PairedColumns& columns,
                                                     const std::uint16_t* multipliers,
                                                     std::uint8_t* averages) {
    const std::size_t next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    std::size_t i = 0;
    for (; i + 32 <= columns.paddedLanes; i += 32) {
        const __m256i low = averagesWide(sums + i, sums + i + next, masks + i, multipliers + i);
        const __m256i high =
            averagesWide(sums + i + 16, sums + i + 16 + next, masks + i + 16, multipliers + i + 16);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(averages + i),
                            _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8));
    }
    divideScalar(sums, columns, multipliers, averages, i);
}

__attribute__((target("avx2"))) void addSamplesWide(const std::uint8_t* samples,
                                                    std::uint16_t* sums, std::size_t n,
                                                    bool first) {
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i wide =
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i)));
        auto* to = reinterpret_cast<__m256i*>(sums + i);
        _mm256_storeu_si256(to, first ? wide : _mm256_add_epi16(wide, _mm256_loadu_si256(to)));
    }
    for (; i < n; ++i) {
        sums[i] = static_cast<std::uint16_t>((first ? 0 : sums[i]) + samples[i]);
    }
}

__attribute__((target("ssse3"))) void pickShuffled(const PairedColumns& columns,
                                                   const std::uint8_t* averages,
                                                   std::uint8_t* out) {
    const std::size_t chunks = columns.chunkLanes.size();
    const auto step = static_cast<std::size_t>(columns.chunkPixels) * 3;
    for (std::size_t k = 0; k < chunks; ++k) {
        const __m128i window =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(averages + columns.chunkLanes[k]));
        const __m128i shuffle = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(columns.chunkShuffles.data() + 16 * k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + step * k),
                         _mm_shuffle_epi8(window, shuffle));
    }
    pickScalar(columns, averages, out, static_cast<int>(chunks) * columns.chunkPixels);
}

bool hasShuffles() {
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool hasWideLanes() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

#endif

}  // namespace

bool pairedColumnsServe(int imageWidth, int thumbnailWidth, int longestRows) {
    if (thumbnailWidth < 1 || imageWidth < thumbnailWidth || longestRows < 1) {
        return false;
    }
    const int longestColumns = imageWidth == thumbnailWidth ? 1 : 2;
    return imageWidth < 2 * thumbnailWidth && longestRows <= kMostBlockPixels / longestColumns;
}

PairedColumns pairedColumns(const std::vector<int>& columnRuns, int shorterRows, int components,
                            TotalsLayout layout) {
    PairedColumns columns;
    columns.components = components;
    columns.layout = layout;
    columns.width = static_cast<int>(columnRuns.size());
    std::size_t imageWidth = 0;
    for (const int run : columnRuns) {
        imageWidth += static_cast<std::size_t>(run);
    }
    const auto c = static_cast<std::size_t>(components);
    columns.lanes = imageWidth * c;
    columns.paddedLanes = (columns.lanes + kRegisterLanes - 1) / kRegisterLanes * kRegisterLanes;
    columns.pairMasks.assign(columns.paddedLanes, 0);
    columns.firstLanes.reserve(columnRuns.size());
    for (int longer = 0; longer < 2; ++longer) {
        columns.multipliers[longer].assign(columns.paddedLanes, 0);
    }
    std::size_t lane = 0;
    for (const int run : columnRuns) {
        columns.firstLanes.push_back(static_cast<std::uint32_t>(lane));
        for (std::size_t s = 0; s < c; ++s) {
            columns.pairMasks[lane + s] = run == 2 ? 0xFFFF : 0;
            for (int longer = 0; longer < 2; ++longer) {
                const int pixels = run * (shorterRows + longer);
                columns.multipliers[longer][lane + s] =
                    static_cast<std::uint16_t>(((1u << 15) + pixels - 1) / pixels);
            }
        }
        lane += static_cast<std::size_t>(run) * c;
    }

    columns.chunkPixels = chunkPixelsFor(components);
    const std::size_t rowBytes = columnRuns.size() * 3;
    for (std::size_t x = 0;
         x + static_cast<std::size_t>(columns.chunkPixels) <= columnRuns.size() &&
         3 * x + 16 <= rowBytes;
         x += static_cast<std::size_t>(columns.chunkPixels)) {
        const std::uint32_t from = columns.firstLanes[x];
        columns.chunkLanes.push_back(from);
        for (int b = 0; b < 16; ++b) {
            const int pixel = b / 3;
            std::uint8_t source = 0x80;  // a zero: past the chunk's pixels
            if (pixel < columns.chunkPixels) {
                source = static_cast<std::uint8_t>(columns.firstLanes[x + pixel] - from +
                                                   sourceLane(layout, b % 3));
            }
            columns.chunkShuffles.push_back(source);
        }
    }
    return columns;
}

std::shared_ptr<const PairedColumns> sharedPairedColumns(const std::vector<int>& columnRuns,
                                                         int shorterRows, int components,
                                                         TotalsLayout layout) {
    // The runs follow from the widths alone, so the widths, rows, components and layout name
    // a set-up. One is kept per thread: renderers on other threads make their own.
    struct Kept {
        std::size_t imageWidth = 0;
        std::size_t width = 0;
        int shorterRows = 0;
        int components = 0;
        TotalsLayout layout = TotalsLayout::InOrder;
        std::shared_ptr<const PairedColumns> columns;
    };
    thread_local Kept kept;
    std::size_t imageWidth = 0;
    for (const int run : columnRuns) {
        imageWidth += static_cast<std::size_t>(run);
    }
    if (kept.columns == nullptr || kept.imageWidth != imageWidth ||
        kept.width != columnRuns.size() || kept.shorterRows != shorterRows ||
        kept.components != components || kept.layout != layout) {
        kept = Kept{imageWidth,
                    columnRuns.size(),
                    shorterRows,
                    components,
                    layout,
                    std::make_shared<const PairedColumns>(
                        pairedColumns(columnRuns, shorterRows, components, layout))};
    }
    return kept.columns;
}

void addSamples16(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n, bool first) {
    std::size_t i = 0;
#ifdef PAIRED_COLUMNS_X86
    if (hasWideLanes()) {
        addSamplesWide(samples, sums, n, first);
        return;
    }
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(samples + i));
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
#endif
    for (; i < n; ++i) {
        sums[i] = static_cast<std::uint16_t>((first ? 0 : sums[i]) + samples[i]);
    }
}

void putPairedRow(const PairedColumns& columns, const std::uint16_t* sums, bool longerRows,
                  std::uint8_t* averages, std::uint8_t* out) {
    const std::uint16_t* multipliers = columns.multipliers[longerRows ? 1 : 0].data();
#ifdef PAIRED_COLUMNS_X86
    if (hasWideLanes()) {
        divideLanesWide(sums, columns, multipliers, averages);
    } else {
        divideLanes(sums, columns, multipliers, averages);
    }
    if (hasShuffles()) {
        pickShuffled(columns, averages, out);
        return;
    }
#else
    divideScalar(sums, columns, multipliers, averages, 0);
#endif
    pickScalar(columns, averages, out, 0);
}
