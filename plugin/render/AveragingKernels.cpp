#include "plugin/render/AveragingKernels.h"

#include <bit>
#include <cstring>

namespace {

// Loops of a fixed block length: the optimiser's cheapest cost model vectorises only loops
// whose trip count it knows, so the body runs in blocks and the tail one element at a time.
constexpr std::size_t kBlock = 16;

// Base is the run length every column has (one more where extra says so); OneColumn when
// that is 1, as it is for images less than twice the thumbnail's width, whose runs are too
// short for a loop.
template <int Components, TotalsLayout Layout, bool OneColumn, typename Sum, typename Total>
void sumRunsOf(const Sum* __restrict sums, const ColumnRuns& runs, Total* __restrict totals) {
    constexpr int kSlots = Layout == TotalsLayout::Tripled ? 3 : Components;
    const std::size_t width = runs.starts.size();
    const std::size_t base = OneColumn ? 1 : static_cast<std::size_t>(runs.base);
    const std::uint32_t* __restrict starts = runs.starts.data();
    const std::uint32_t* __restrict extra = runs.extra.data();
    for (std::size_t x = 0; x < width; ++x) {
        const Sum* from = sums + std::size_t{starts[x]} * Components;
        // The column after the run is always there (the sums have one more, of zeros), so the
        // longer runs take it by a mask instead of a branch the alternation would mispredict.
        Total total[Components];
#pragma GCC unroll 4
        for (int c = 0; c < Components; ++c) {
            total[c] = Total{from[base * Components + c]} & extra[x];
        }
        if constexpr (OneColumn) {
#pragma GCC unroll 4
            for (int c = 0; c < Components; ++c) {
                total[c] += from[c];
            }
        } else {
            for (std::size_t p = 0; p < base; ++p) {
#pragma GCC unroll 4
                for (int c = 0; c < Components; ++c) {
                    total[c] += from[p * Components + c];
                }
            }
        }
        Total* to = totals + x * kSlots;
#pragma GCC unroll 4
        for (int s = 0; s < kSlots; ++s) {
            to[s] = Layout == TotalsLayout::Tripled    ? total[0]
                    : Layout == TotalsLayout::Reversed ? total[Components - 1 - s]
                                                       : total[s];
        }
    }
}

template <int Components, TotalsLayout Layout, typename Sum, typename Total>
void sumRunsWith(const Sum* sums, const ColumnRuns& runs, Total* totals) {
    if (runs.base == 1) {
        sumRunsOf<Components, Layout, true>(sums, runs, totals);
    } else {
        sumRunsOf<Components, Layout, false>(sums, runs, totals);
    }
}

template <int Components, typename Sum, typename Total>
void sumRunsIn(TotalsLayout layout, const Sum* sums, const ColumnRuns& runs, Total* totals) {
    switch (layout) {
        case TotalsLayout::InOrder:
            sumRunsWith<Components, TotalsLayout::InOrder>(sums, runs, totals);
            break;
        case TotalsLayout::Reversed:
            sumRunsWith<Components, TotalsLayout::Reversed>(sums, runs, totals);
            break;
        case TotalsLayout::Tripled:
            sumRunsWith<Components, TotalsLayout::Tripled>(sums, runs, totals);
            break;
    }
}

// sums[i] = value(i), or sums[i] += value(i), for i < n, in blocks.
template <bool First, typename Value>
void accumulate(std::uint32_t* __restrict sums, std::size_t n, Value value) {
    auto step = [&](std::size_t i) {
        if constexpr (First) {
            sums[i] = value(i);
        } else {
            sums[i] += value(i);
        }
    };
    std::size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        for (std::size_t j = 0; j < kBlock; ++j) {
            step(i + j);
        }
    }
    for (; i < n; ++i) {
        step(i);
    }
}

template <int Entry, bool First>
void accumulateEntries(const std::uint8_t* __restrict samples, const std::uint8_t* __restrict table,
                       std::uint32_t* __restrict sums, std::size_t pixels) {
    for (std::size_t i = 0; i < pixels; ++i) {
        const std::uint8_t* entry = table + std::size_t{samples[i]} * 4;
#pragma GCC unroll 4
        for (int c = 0; c < Entry; ++c) {
            if constexpr (First) {
                sums[i * Entry + c] = entry[c];
            } else {
                sums[i * Entry + c] += entry[c];
            }
        }
    }
}

}  // namespace

void addSamples(const std::uint8_t* __restrict samples, std::uint32_t* sums, std::size_t n,
                bool first) {
    auto value = [samples](std::size_t i) { return std::uint32_t{samples[i]}; };
    if (first) {
        accumulate<true>(sums, n, value);
    } else {
        accumulate<false>(sums, n, value);
    }
}

void addHighBytes(const std::uint8_t* __restrict high, std::uint32_t* sums, std::size_t n,
                  bool first) {
    auto value = [high](std::size_t i) { return std::uint32_t{high[2 * i]}; };
    if (first) {
        accumulate<true>(sums, n, value);
    } else {
        accumulate<false>(sums, n, value);
    }
}

template <int Entry>
void addEntries(const std::uint8_t* samples, const std::uint8_t* table, std::uint32_t* sums,
                std::size_t pixels, bool first) {
    if (first) {
        accumulateEntries<Entry, true>(samples, table, sums, pixels);
    } else {
        accumulateEntries<Entry, false>(samples, table, sums, pixels);
    }
}

template void addEntries<3>(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, std::size_t,
                            bool);
template void addEntries<4>(const std::uint8_t*, const std::uint8_t*, std::uint32_t*, std::size_t,
                            bool);

namespace {

template <typename Sum, typename Total>
void sumRunsFor(int components, TotalsLayout layout, const Sum* sums, const ColumnRuns& runs,
                Total* totals) {
    switch (components) {
        case 1:
            sumRunsIn<1>(layout, sums, runs, totals);
            break;
        case 3:
            sumRunsIn<3>(layout, sums, runs, totals);
            break;
        case 4:
            sumRunsIn<4>(layout, sums, runs, totals);
            break;
        default:
            break;  // no path sums another count
    }
}

}  // namespace

void sumColumnRuns(int components, TotalsLayout layout, const std::uint32_t* sums,
                   const ColumnRuns& runs, std::uint32_t* totals) {
    sumRunsFor(components, layout, sums, runs, totals);
}

void sumColumnRuns(int components, TotalsLayout layout, const std::uint32_t* sums,
                   const ColumnRuns& runs, std::uint64_t* totals) {
    sumRunsFor(components, layout, sums, runs, totals);
}

void sumColumnRuns(int components, TotalsLayout layout, const std::uint16_t* sums,
                   const ColumnRuns& runs, std::uint32_t* totals) {
    sumRunsFor(components, layout, sums, runs, totals);
}

void sumColumnRuns(int components, TotalsLayout layout, const std::uint16_t* sums,
                   const ColumnRuns& runs, std::uint64_t* totals) {
    sumRunsFor(components, layout, sums, runs, totals);
}

BitColumnEnds bitColumnEnds(const std::vector<int>& columns) {
    BitColumnEnds ends;
    ends.words.reserve(columns.size());
    ends.masks.reserve(columns.size());
    std::size_t end = 0;
    for (const int pixels : columns) {
        end += static_cast<std::size_t>(pixels);
        const unsigned bits = end & 63;
        // A little-endian word holds the row's bytes in order, low byte first, and each
        // byte's pixels from its high bit down: the whole bytes before the end, then the
        // high bits of the byte the end falls in.
        const unsigned bytes = bits / 8;
        const unsigned rest = bits % 8;
        const std::uint64_t wholeBytes = bytes == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * bytes);
        const std::uint64_t highBits = std::uint64_t{(0xFF00u >> rest) & 0xFFu} << (8 * bytes);
        ends.words.push_back(static_cast<std::uint32_t>(end >> 6));
        ends.masks.push_back(wholeBytes | highBits);
    }
    return ends;
}

// Column x's count is the count of 1 bits before its end less that before its start; the
// count before an end is that of the whole words before it and of the masked bits of its
// word. The row's words are counted once each, as the ends pass them.
// Built twice, and chosen when the library loads: with the processor's popcount instruction
// where it has one, and for the baseline the build targets, where the count is a library call.
// Clang 14 emits the chooser only where a caller sees the clones, not beside the definition, so
// its builds (the fuzzers) take the baseline alone.
#if defined(__clang__)
#define POPCOUNT_CLONES
#else
#define POPCOUNT_CLONES __attribute__((target_clones("popcnt", "default")))
#endif
POPCOUNT_CLONES void countColumnBits(const std::uint8_t* packed, std::size_t packedBytes,
                                     const BitColumnEnds& ends, std::uint64_t* counts) {
    const std::size_t wholeWords = packedBytes / 8;
    // The row's last bytes short of a word, and zeros past them.
    std::uint64_t tail = 0;
    for (std::size_t b = 0; b < packedBytes % 8; ++b) {
        tail |= std::uint64_t{packed[8 * wholeWords + b]} << (8 * b);
    }
    auto wordAt = [&](std::size_t w) {
        if (w >= wholeWords) {
            return w == wholeWords ? tail : std::uint64_t{0};
        }
        std::uint64_t word;
        std::memcpy(&word, packed + 8 * w, sizeof word);
        return word;
    };
    std::size_t counted = 0;  // words wholly counted into `running`
    std::uint64_t running = 0;
    std::uint64_t previous = 0;
    const std::size_t columnCount = ends.words.size();
    for (std::size_t x = 0; x < columnCount; ++x) {
        const std::size_t word = ends.words[x];
        for (; counted < word; ++counted) {
            running += static_cast<std::uint64_t>(std::popcount(wordAt(counted)));
        }
        const std::uint64_t mask = ends.masks[x];
        const std::uint64_t through =
            running +
            (mask == 0 ? 0 : static_cast<std::uint64_t>(std::popcount(wordAt(word) & mask)));
        counts[x] += through - previous;
        previous = through;
    }
}

ExactDivisors exactDivisors(std::vector<std::uint64_t> divisors, std::uint64_t maxDivisor,
                            std::uint32_t scale) {
    // m = ceil(scale 2^shift / d) overshoots scale / d by e / (d 2^shift), e < d; for
    // n ≤ 255 d / scale the excess n e / 2^shift stays below 1, and so below what would lift
    // the quotient, when 2^shift exceeds (255 / scale) maxDivisor².
    ExactDivisors by;
    by.scale = scale;
    by.divisors = std::move(divisors);
    if (maxDivisor >= (std::uint64_t{1} << 24)) {
        return by;  // the totals themselves would not fit 32 bits
    }
    const std::uint64_t bound = (255 + scale - 1) / scale * maxDivisor * maxDivisor;
    const auto shift = static_cast<unsigned>(std::bit_width(bound));
    if (shift > 55) {
        return by;
    }
    by.shift = shift;
    std::vector<std::uint32_t> multipliers(by.divisors.size());
    // An image's divisors take two or four values, mostly repeating the one before (a pixel's
    // components share it): each distinct run of them is divided once.
    std::uint64_t lastDivisor = 0;
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < by.divisors.size(); ++i) {
        if (by.divisors[i] != lastDivisor) {
            lastDivisor = by.divisors[i];
            m = ((std::uint64_t{scale} << shift) - 1) / lastDivisor + 1;
            if (m > 0xFFFFFFFFu) {
                return by;
            }
        }
        multipliers[i] = static_cast<std::uint32_t>(m);
    }
    by.multipliers = std::move(multipliers);
    return by;
}

void divideTotals(const std::uint32_t* __restrict totals, const ExactDivisors& by,
                  std::uint8_t* __restrict out, std::size_t n) {
    const std::uint32_t* __restrict m = by.multipliers.data();
    const unsigned shift = by.shift;
    auto quotient = [&](std::size_t i) {
        return static_cast<std::uint8_t>((std::uint64_t{totals[i]} * m[i]) >> shift);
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

void divideTotals(const std::uint64_t* totals, const ExactDivisors& by, std::uint8_t* out,
                  std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>(totals[i] * by.scale / by.divisors[i]);
    }
}
