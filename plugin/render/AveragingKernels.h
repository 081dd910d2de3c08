// The inner loops of box averaging, each over plain arrays with restrict pointers and in
// blocks of a fixed size, so that the compiler vectorises them at the project's flags.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// sums[i] += samples[i] for i < n; with `first` (a run's first row) sums[i] = samples[i],
// so that the sums need no clearing between runs. Likewise below.
void addSamples(const std::uint8_t* samples, std::uint32_t* sums, std::size_t n, bool first);
// sums[i] += high[2 i] for i < n: the high bytes of big-endian 16-bit samples.
void addHighBytes(const std::uint8_t* high, std::uint32_t* sums, std::size_t n, bool first);
// sums[i × Entry + c] += table[samples[i] × 4 + c], c < Entry, for i < pixels.
template <int Entry>
void addEntries(const std::uint8_t* samples, const std::uint8_t* table, std::uint32_t* sums,
                std::size_t pixels, bool first);

// The runs of image columns per thumbnail column: column x takes `base` columns from
// starts[x], and one more where extra[x] is all ones (it is 0 elsewhere).
struct ColumnRuns {
    int base = 0;
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> extra;
};

// How a thumbnail column's totals are laid out: its summed components in order, in reverse
// order (R G B sums written B G R), or one component three times (a gray that is written
// as three equal bytes).
enum class TotalsLayout { InOrder, Reversed, Tripled };

// totals[x × slots + s] = the sum of column x's run of `sums` (Components per image column),
// placed by `layout`; slots is 3 when tripled, else Components. The narrow totals when every
// sum of a thumbnail pixel fits 32 bits.
void sumColumnRuns(int components, TotalsLayout layout, const std::uint32_t* sums,
                   const ColumnRuns& runs, std::uint32_t* totals);
void sumColumnRuns(int components, TotalsLayout layout, const std::uint32_t* sums,
                   const ColumnRuns& runs, std::uint64_t* totals);
// The same from 16-bit sums (runs of rows short enough for them).
void sumColumnRuns(int components, TotalsLayout layout, const std::uint16_t* sums,
                   const ColumnRuns& runs, std::uint32_t* totals);
void sumColumnRuns(int components, TotalsLayout layout, const std::uint16_t* sums,
                   const ColumnRuns& runs, std::uint64_t* totals);

// 1-bit rows, read as little-endian 64-bit words straight from the packed row: where each
// thumbnail column's run of pixels ends, as the word holding the end and the mask of that
// word's bits before it (the first pixel of a byte is its high bit). Set up once per image.
struct BitColumnEnds {
    std::vector<std::uint32_t> words;
    std::vector<std::uint64_t> masks;
};
BitColumnEnds bitColumnEnds(const std::vector<int>& columns);
// counts[x] += the number of 1 bits in column x's run of pixels of the packed row.
void countColumnBits(const std::uint8_t* packed, std::size_t packedBytes, const BitColumnEnds& ends,
                     std::uint64_t* counts);

// floor(n × scale / d), exactly, for every element, where every n × scale is at most 255 d:
// an average of samples at most 255. A 32-bit multiplier per element (the scale folded in)
// and one shift serve every divisor of an image, when such multipliers exist.
struct ExactDivisors {
    unsigned shift = 0;
    std::uint32_t scale = 1;
    std::vector<std::uint32_t> multipliers;  // empty: plain division by `divisors`
    std::vector<std::uint64_t> divisors;
};
// Every divisor at least 1 and at most maxDivisor; scale at least 1.
ExactDivisors exactDivisors(std::vector<std::uint64_t> divisors, std::uint64_t maxDivisor,
                            std::uint32_t scale);
// With multipliers (then every total is below 2^32).
void divideTotals(const std::uint32_t* totals, const ExactDivisors& by, std::uint8_t* out,
                  std::size_t n);
// Without.
void divideTotals(const std::uint64_t* totals, const ExactDivisors& by, std::uint8_t* out,
                  std::size_t n);
