#include "plugin/render/AveragingKernels.h"

#include <bit>
#include <cstring>

namespace {

// Loops of a fixed block length: the optimiser's cheapest cost model vectorises only loops
// whose trip count it knows, so the body runs in blocks and the tail one element at a time.
constexpr std::size_t kBlock = 16;

template <int Components>
void sumRunsOf(TotalsLayout layout, const std::uint32_t* __restrict sums, const ColumnRuns& runs,
               std::uint64_t* __restrict totals) {
    const std::size_t width = runs.starts.size();
    const auto base = static_cast<std::size_t>(runs.base);
    const std::uint32_t* starts = runs.starts.data();
    const std::uint32_t* extra = runs.extra.data();
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint32_t* from = sums + std::size_t{starts[x]} * Components;
        std::uint64_t total[Components] = {};
        for (std::size_t p = 0; p < base; ++p) {
            for (int c = 0; c < Components; ++c) {
                total[c] += from[p * Components + c];
            }
        }
        // The column after the run is always there (the sums have one more, of zeros), so the
        // longer runs take it by a mask instead of a branch the alternation would mispredict.
        for (int c = 0; c < Components; ++c) {
            total[c] += from[base * Components + c] & extra[x];
        }
        if (layout == TotalsLayout::Tripled) {
            for (int s = 0; s < 3; ++s) {
                totals[3 * x + s] = total[0];
            }
        } else if (layout == TotalsLayout::Reversed) {
            for (int c = 0; c < Components; ++c) {
                totals[x * Components + c] = total[Components - 1 - c];
            }
        } else {
            for (int c = 0; c < Components; ++c) {
                totals[x * Components + c] = total[c];
            }
        }
    }
}

}  // namespace

void addSamples(const std::uint8_t* __restrict samples, std::uint32_t* __restrict sums,
                std::size_t n) {
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            sums[i + j] += samples[i + j];
        }
    }
    for (; i < n; ++i) {
        sums[i] += samples[i];
    }
}

void addHighBytes(const std::uint8_t* __restrict high, std::uint32_t* __restrict sums,
                  std::size_t n) {
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            sums[i + j] += high[2 * (i + j)];
        }
    }
    for (; i < n; ++i) {
        sums[i] += high[2 * i];
    }
}

template <int Entry>
void addEntries(const std::uint8_t* __restrict samples, const std::uint8_t* __restrict table,
                std::uint32_t* __restrict sums, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* entry = table + std::size_t{samples[i]} * 4;
        for (int c = 0; c < Entry; ++c) {
            sums[i * Entry + c] += entry[c];
        }
    }
}

template void addEntries<3>(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, std::size_t);
template void addEntries<4>(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, std::size_t);

void sumColumnRuns(int components, TotalsLayout layout, const std::uint32_t* sums,
                   const ColumnRuns& runs, std::uint64_t* totals) {
    switch (components) {
        case 1:
            sumRunsOf<1>(layout, sums, runs, totals);
            break;
        case 3:
            sumRunsOf<3>(layout, sums, runs, totals);
            break;
        case 4:
            sumRunsOf<4>(layout, sums, runs, totals);
            break;
        default:
            break;  // no path sums another count
    }
}

// Column x's count is the count of 1 bits before its end less that before its start; the
// count before bit e is that of the whole words before it and of the leading bits of its word.
// Built twice, and chosen when the library loads: with the processor's popcount instruction
// where it has one, and for the baseline the build targets, where the count is a library call.
__attribute__((target_clones("popcnt", "default"))) void countColumnBits(
    const std::uint8_t* packed, std::size_t packedBytes, const std::vector<int>& columns,
    std::uint64_t* words, std::uint64_t* before, std::uint64_t* counts) {
    const std::size_t wordCount = packedBytes / 8;
    for (std::size_t w = 0; w < wordCount; ++w) {
        std::uint64_t word;
        std::memcpy(&word, packed + 8 * w, sizeof word);
        words[w] = __builtin_bswap64(word);
    }
    std::size_t used = wordCount;
    if (const std::size_t tail = packedBytes % 8; tail != 0) {
        std::uint64_t word = 0;
        for (std::size_t b = 0; b < tail; ++b) {
            word |= std::uint64_t{packed[8 * wordCount + b]} << (56 - 8 * b);
        }
        words[used++] = word;
    }
    words[used] = 0;
    std::uint64_t running = 0;
    for (std::size_t w = 0; w <= used; ++w) {
        before[w] = running;
        running += static_cast<std::uint64_t>(std::popcount(words[w]));
    }
    std::size_t end = 0;
    std::uint64_t previous = 0;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        end += static_cast<std::size_t>(columns[x]);
        const std::size_t word = end >> 6;
        const unsigned leading = end & 63;
        // The leading `leading` bits; none when the end falls on a word's first bit.
        const std::uint64_t mask = (~std::uint64_t{0} << (63 - leading)) << 1;
        const std::uint64_t through =
            before[word] + static_cast<std::uint64_t>(std::popcount(words[word] & mask));
        counts[x] += through - previous;
        previous = through;
    }
}

ExactDivisors exactDivisors(std::vector<std::uint64_t> divisors, std::uint64_t maxDivisor) {
    // With n at most 255 d and 2^shift at least 256 maxDivisor², the multiplier
    // ceil(2^shift / d) is off from 2^shift / d by less than n can carry into the quotient.
    ExactDivisors by;
    by.divisors = std::move(divisors);
    const auto bits = static_cast<unsigned>(std::bit_width(maxDivisor));
    if (bits > 24) {
        return by;
    }
    by.shift = 8 + 2 * bits;
    std::vector<std::uint32_t> multipliers(by.divisors.size());
    for (std::size_t i = 0; i < by.divisors.size(); ++i) {
        const std::uint64_t m = ((std::uint64_t{1} << by.shift) - 1) / by.divisors[i] + 1;
        if (m > 0xFFFFFFFFu) {
            return by;
        }
        multipliers[i] = static_cast<std::uint32_t>(m);
    }
    by.multipliers = std::move(multipliers);
    return by;
}

void divideTotals(const std::uint64_t* __restrict totals, std::uint32_t scale,
                  const ExactDivisors& by, std::uint8_t* __restrict out, std::size_t n) {
    if (by.multipliers.empty()) {
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = static_cast<std::uint8_t>(totals[i] * scale / by.divisors[i]);
        }
        return;
    }
    // Every total and its scaled value fit 32 bits here (at most 255 × 2^20), and so does each
    // multiplier: one widening multiply an element.
    const std::uint32_t* __restrict m = by.multipliers.data();
    const unsigned shift = by.shift;
    auto quotient = [&](std::size_t i) {
        const std::uint32_t v = static_cast<std::uint32_t>(totals[i]) * scale;
        return static_cast<std::uint8_t>((std::uint64_t{v} * m[i]) >> shift);
    };
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            out[i + j] = quotient(i + j);
        }
    }
    for (; i < n; ++i) {
        out[i] = quotient(i);
    }
}
