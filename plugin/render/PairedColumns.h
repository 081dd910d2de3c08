// Box averaging of 8-bit images less than twice as wide as their thumbnail, where no thumbnail
// pixel is a block of more than 11 pixels: each thumbnail column then takes one image column or
// two. That is the common case of small images, where the thumbnail's cost weighs most against
// the file's, so it has loops of its own: the sums and the divisions run in 16-bit lanes, and the
// averages of the columns are picked out into the thumbnail row, in its byte order, by byte
// shuffles where the processor has them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "plugin/render/AveragingKernels.h"

// Set up once per image geometry: which lanes of a row of sums (components per image column)
// begin a thumbnail column, how each is divided, and how they are picked out.
struct PairedColumns {
    int components = 0;  // summed per image column: 1 (gray, tripled) or 3
    TotalsLayout layout = TotalsLayout::InOrder;
    std::size_t lanes = 0;  // image width × components
    // The lanes the divisions of a row of sums run over: a whole number of registers (the
    // masks and multipliers past `lanes` are 0).
    std::size_t paddedLanes = 0;
    int width = 0;  // thumbnail columns
    // All ones at the lanes of a column whose run is two image columns: those lanes add the
    // next column's samples.
    std::vector<std::uint16_t> pairMasks;
    // Per lane, for the shorter and the longer runs of rows: ceil(2^15 / block pixels) at the
    // lanes that begin a thumbnail column, 0 elsewhere.
    std::vector<std::uint16_t> multipliers[2];
    std::vector<std::uint32_t> firstLanes;  // per thumbnail column, the lane of its first sum

    // Chunks of thumbnail pixels picked by one shuffle each: the first lane each reads, and its
    // shuffle bytes. 16-byte shuffles take the whole chunks that end at least 16 bytes before
    // the row's end (the rest are picked one by one); 64-byte ones every chunk, the last short.
    struct Chunks {
        int pixels = 0;
        std::vector<std::uint32_t> firstLanes;
        std::vector<std::uint8_t> shuffles;
    };
    Chunks narrow;
    Chunks wide;
};

// Whether the paired loops serve an image of `imageWidth` 8-bit pixels averaged into
// `thumbnailWidth` columns, with runs of at most `longestRows` rows: every block of at most 11
// pixels, so that every average is exact in 16 bits.
bool pairedColumnsServe(int imageWidth, int thumbnailWidth, int longestRows);

// columnRuns: image columns per thumbnail column (1 or 2 each); shorterRows: the shorter of the
// two run lengths of rows (the longer is one more).
PairedColumns pairedColumns(const std::vector<int>& columnRuns, int shorterRows, int components,
                            TotalsLayout layout);
// The same, kept from the image before when it had the same geometry (pages of equal small
// images are common, and the set-up weighs against the little work per image).
std::shared_ptr<const PairedColumns> sharedPairedColumns(const std::vector<int>& columnRuns,
                                                         int shorterRows, int components,
                                                         TotalsLayout layout);

// A run of rows as it is averaged: one row, two rows, or (longer runs) their sums, of `lanes`
// samples each. Rows are the caller's own, read only within their length; sums have
// paddedLanes + components lanes, those past `lanes` zero.
struct RunOfRows {
    const std::uint8_t* first = nullptr;
    const std::uint8_t* second = nullptr;
    const std::uint16_t* sums = nullptr;
};

// sums[i] = samples[i] with `first` (a run's first row), else sums[i] += samples[i], for i < n.
void addSamples16(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n, bool first);

// The bytes of working storage putPairedRow takes.
std::size_t pairedAveragesBytes(const PairedColumns& columns);

// Puts a thumbnail row (width × 3 bytes at `out`) from a run of rows; longerRows: whether the run
// is of the longer length. `averages` is working storage of pairedAveragesBytes.
void putPairedRow(const PairedColumns& columns, const RunOfRows& run, bool longerRows,
                  std::uint8_t* averages, std::uint8_t* out);

// The loops come in versions for the instruction sets a processor may have, and the best one it
// has is used. Tests render with each one the processor has.
enum class PairedColumnsLevel { Plain, Sse, Avx2, Avx512 };
std::vector<PairedColumnsLevel> availablePairedColumnsLevels();
// nullopt: the best again.
void setPairedColumnsLevelForTesting(std::optional<PairedColumnsLevel> level);
