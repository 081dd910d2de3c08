#include "plugin/render/PairedColumns.h"

#include "plugin/render/PairedColumnsKernels.h"

namespace {

// 255 b (b - 1) < 2^15 for every block of b ≤ 11 pixels, which keeps the multiply-shift
// average exact (see paired::averageOf).
constexpr int kMostBlockPixels = 11;

// The lanes of sums divided a step at most (a 512-bit register of 16-bit lanes).
constexpr std::size_t kRegisterLanes = 32;

// What the widest shuffle reads beyond a chunk's first lane.
constexpr std::size_t kWideWindow = 128;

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

// Chunks of `pixels` thumbnail pixels, each read from a window of the averages starting at its
// first pixel's lane and put by `bytes` shuffle bytes (those past the chunk's pixels `unused`).
// With `wholeOnly`, only whole chunks whose store of `bytes` bytes stays within the row.
PairedColumns::Chunks chunksOf(const std::vector<std::uint32_t>& firstLanes, TotalsLayout layout,
                               int pixels, int bytes, bool wholeOnly, std::uint8_t unused) {
    PairedColumns::Chunks chunks;
    chunks.pixels = pixels;
    const std::size_t width = firstLanes.size();
    const auto step = static_cast<std::size_t>(pixels);
    for (std::size_t x = 0; x < width; x += step) {
        if (wholeOnly &&
            (x + step > width || 3 * x + static_cast<std::size_t>(bytes) > 3 * width)) {
            break;
        }
        const std::uint32_t from = firstLanes[x];
        chunks.firstLanes.push_back(from);
        for (int b = 0; b < bytes; ++b) {
            const std::size_t pixel = x + static_cast<std::size_t>(b / 3);
            std::uint8_t source = unused;
            if (b / 3 < pixels && pixel < width) {
                source = static_cast<std::uint8_t>(
                    firstLanes[pixel] - from +
                    static_cast<std::uint32_t>(sourceLane(layout, b % 3)));
            }
            chunks.shuffles.push_back(source);
        }
    }
    return chunks;
}

PairedColumnsLevel bestLevel() {
#ifdef PAIRED_COLUMNS_X86
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512vbmi")) {
        return PairedColumnsLevel::Avx512;
    }
    if (__builtin_cpu_supports("avx2")) {
        return PairedColumnsLevel::Avx2;
    }
    if (__builtin_cpu_supports("ssse3")) {
        return PairedColumnsLevel::Sse;
    }
#endif
    return PairedColumnsLevel::Plain;
}

PairedColumnsLevel& level() {
    static PairedColumnsLevel chosen = bestLevel();
    return chosen;
}

}  // namespace

bool pairedColumnsServe(int imageWidth, int thumbnailWidth, int longestRows) {
    // The plain loops finish rows for the vector ones; on their own the general loops, which the
    // compiler vectorises, are faster.
    if (level() == PairedColumnsLevel::Plain) {
        return false;
    }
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
    // A chunk's image columns (at most two a pixel) must fit the shuffle's window: 16 bytes
    // take 3 RGB pixels or 5 gray ones, 128 take 20 or 21 (as many as 64 bytes hold).
    const bool gray = components == 1;
    columns.narrow = chunksOf(columns.firstLanes, layout, gray ? 5 : 3, 16, true, 0x80);
    columns.wide = chunksOf(columns.firstLanes, layout, gray ? 21 : 20, 64, false, 0);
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
#ifdef PAIRED_COLUMNS_X86
    switch (level()) {
        case PairedColumnsLevel::Avx512:
        case PairedColumnsLevel::Avx2:
            paired::addSamplesAvx2(samples, sums, n, first);
            return;
        case PairedColumnsLevel::Sse:
            paired::addSamplesSse(samples, sums, n, first);
            return;
        case PairedColumnsLevel::Plain:
            break;
    }
#endif
    paired::addSamplesPlain(samples, sums, 0, n, first);
}

std::size_t pairedAveragesBytes(const PairedColumns& columns) {
    return columns.paddedLanes + kWideWindow;
}

void putPairedRow(const PairedColumns& columns, const RunOfRows& run, bool longerRows,
                  std::uint8_t* averages, std::uint8_t* out) {
    const std::uint16_t* multipliers = columns.multipliers[longerRows ? 1 : 0].data();
#ifdef PAIRED_COLUMNS_X86
    switch (level()) {
        case PairedColumnsLevel::Avx512:
            paired::divideAvx512(columns, run, multipliers, averages);
            paired::pickAvx512(columns, averages, out);
            return;
        case PairedColumnsLevel::Avx2:
            paired::divideAvx2(columns, run, multipliers, averages);
            paired::pickSse(columns, averages, out);
            return;
        case PairedColumnsLevel::Sse:
            paired::divideSse(columns, run, multipliers, averages);
            paired::pickSse(columns, averages, out);
            return;
        case PairedColumnsLevel::Plain:
            break;
    }
#endif
    paired::dividePlain(columns, run, multipliers, averages, 0);
    paired::pickPlain(columns, averages, out, 0);
}

std::vector<PairedColumnsLevel> availablePairedColumnsLevels() {
    std::vector<PairedColumnsLevel> levels;
    for (int l = 0; l <= static_cast<int>(bestLevel()); ++l) {
        levels.push_back(static_cast<PairedColumnsLevel>(l));
    }
    return levels;
}

void setPairedColumnsLevelForTesting(std::optional<PairedColumnsLevel> chosen) {
    level() = chosen.value_or(bestLevel());
}

namespace paired {

void addSamplesPlain(const std::uint8_t* samples, std::uint16_t* sums, std::size_t from,
                     std::size_t n, bool first) {
    for (std::size_t i = from; i < n; ++i) {
        sums[i] = static_cast<std::uint16_t>((first ? 0 : sums[i]) + samples[i]);
    }
}

void dividePlain(const PairedColumns& columns, const RunOfRows& run,
                 const std::uint16_t* multipliers, std::uint8_t* averages, std::size_t from) {
    const auto next = static_cast<std::size_t>(columns.components);
    const std::uint16_t* masks = columns.pairMasks.data();
    for (std::size_t i = from; i < columns.lanes; ++i) {
        std::uint32_t total = 0;
        if (run.sums != nullptr) {
            total = run.sums[i] + (run.sums[i + next] & masks[i]);
        } else {
            // The last pixel never begins a pair, so its lanes read nothing past the row.
            const bool pair = masks[i] != 0;
            total = run.first[i] + (pair ? run.first[i + next] : 0);
            if (run.second != nullptr) {
                total += run.second[i] + (pair ? run.second[i + next] : 0);
            }
        }
        averages[i] = averageOf(total, multipliers[i]);
    }
}

void pickPlain(const PairedColumns& columns, const std::uint8_t* averages, std::uint8_t* out,
               int fromColumn) {
    for (int x = fromColumn; x < columns.width; ++x) {
        const std::uint8_t* first = averages + columns.firstLanes[static_cast<std::size_t>(x)];
        std::uint8_t* to = out + static_cast<std::size_t>(x) * 3;
        for (int s = 0; s < 3; ++s) {
            to[s] = first[sourceLane(columns.layout, s)];
        }
    }
}

}  // namespace paired
