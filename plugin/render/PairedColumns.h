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
#include <vector>

#include "plugin/render/AveragingKernels.h"

// Set up once per image: which lanes of a row of sums (components per image column) begin a
// thumbnail column, how each is divided, and how they are picked out.
struct PairedColumns {
    int components = 0;  // summed per image column: 1 (gray, tripled) or 3
    TotalsLayout layout = TotalsLayout::InOrder;
    std::size_t lanes = 0;  // image width × components
    // The lanes the divisions run over: a whole number of registers (the sums, masks and
    // multipliers past `lanes` are 0).
    std::size_t paddedLanes = 0;
    int width = 0;  // thumbnail columns
    // All ones at the lanes of a column whose run is two image columns: those lanes add the
    // next column's sums.
    std::vector<std::uint16_t> pairMasks;
    // Per lane, for the shorter and the longer runs of rows: ceil(2^15 / block pixels) at the
    // lanes that begin a thumbnail column, 0 elsewhere.
    std::vector<std::uint16_t> multipliers[2];
    std::vector<std::uint32_t> firstLanes;  // per thumbnail column, the lane of its first sum
    // Shuffled chunks of chunkPixels thumbnail pixels each (the whole ones that end at least
    // 16 bytes before the row's end): the first lane each reads, and its 16 shuffle bytes.
    int chunkPixels = 0;
    std::vector<std::uint32_t> chunkLanes;
    std::vector<std::uint8_t> chunkShuffles;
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

// sums[i] = samples[i] with `first` (a run's first row), else sums[i] += samples[i], for i < n.
void addSamples16(const std::uint8_t* samples, std::uint16_t* sums, std::size_t n, bool first);

// Puts a thumbnail row (width × 3 bytes at `out`) from the run's row of sums (paddedLanes +
// components of them, those past `lanes` zero). `averages` is working storage of paddedLanes +
// 16 bytes;
// longerRows: whether the run is of the longer length.
void putPairedRow(const PairedColumns& columns, const std::uint16_t* sums, bool longerRows,
                  std::uint8_t* averages, std::uint8_t* out);
