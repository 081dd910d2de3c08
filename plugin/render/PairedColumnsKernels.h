// The loops of the paired-column averaging, one set per instruction set. Each divide function
// puts the average of every lane that begins a thumbnail column (others are don't-cares) into
// `averages`; each pick function puts the thumbnail row from them. The plain loops serve any
// processor, and finish what a vector loop leaves over.
#pragma once

#include "plugin/render/PairedColumns.h"

namespace paired {

// floor(total / b) for a block of b pixels whose samples sum to `total` ≤ 255 b, with
// multiplier m = ceil(2^15 / b): (2 total m) >> 16 = floor(total m / 2^15), which exceeds
// total / b by total (m b - 2^15) / (b 2^15) < total (b - 1) / (b 2^15); that stays below the
// 1 / b that would lift the quotient while total (b - 1) < 2^15, as 255 b (b - 1) is for b ≤ 11.
// 2 total stays below 2^16, the width of a lane.
inline std::uint8_t averageOf(std::uint32_t total, std::uint16_t multiplier) {
    return static_cast<std::uint8_t>((2 * (total & 0xFFFF) * multiplier) >> 16);
}

// sums[i] = samples[i] (first) or sums[i] += samples[i], for from ≤ i < n.
void addSamplesPlain(const std::uint8_t* samples, std::uint16_t* sums, std::size_t from,
                     std::size_t n, bool first);
void dividePlain(const PairedColumns& columns, const RunOfRows& run,
                 const std::uint16_t* multipliers, std::uint8_t* averages, std::size_t from);
void pickPlain(const PairedColumns& columns, const std::uint8_t* averages, std::uint8_t* out,
               int fromColumn);

#if defined(__x86_64__) || defined(__i386__)
#define PAIRED_COLUMNS_X86 1

void addSamplesSse(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n, bool first);
void divideSse(const PairedColumns& columns, const RunOfRows& run, const std::uint16_t* multipliers,
               std::uint8_t* averages);
void pickSse(const PairedColumns& columns, const std::uint8_t* averages, std::uint8_t* out);

void addSamplesAvx2(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n, bool first);
void divideAvx2(const PairedColumns& columns, const RunOfRows& run,
                const std::uint16_t* multipliers, std::uint8_t* averages);

void divideAvx512(const PairedColumns& columns, const RunOfRows& run,
                  const std::uint16_t* multipliers, std::uint8_t* averages);
void pickAvx512(const PairedColumns& columns, const std::uint8_t* averages, std::uint8_t* out);
#endif

}  // namespace paired
