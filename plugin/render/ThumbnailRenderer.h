// A thumbnail built from an image's rows as a reader hands them over, one at a time from the
// top: box averaging keeps one sum per thumbnail column, block replication the thumbnail
// itself, so the working storage follows the thumbnail's size, never the image's.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/render/AveragingKernels.h"
#include "plugin/render/PairedColumns.h"
#include "plugin/render/RenderPath.h"

// The path a rendering of the image takes; Unrenderable when it reads nothing and paints the
// uniform fill: no pixels, a family it cannot show, samples that do not fit the family, or
// rows too large to hold.
RenderPath thumbnailReadingPath(const PageImage& image);

// The order of a pixel's bytes in the result: the tool window's pictures take R G B, the
// embedded thumbnail B G R.
enum class PixelOrder { Rgb, Bgr };

class ThumbnailRenderer {
  public:
    // width and height at least 1. Reads the image's colour table when it has one.
    ThumbnailRenderer(const PageImage& image, int width, int height,
                      PixelOrder order = PixelOrder::Rgb);

    // Whether the rows are wanted at all; when not, the result is the uniform fill.
    bool readsRows() const { return path_ != RenderPath::Unrenderable; }

    // The image's next row: packed as the stream delivered it, and unpacked (one byte per
    // sample) when the caller has it at hand, else nullptr and it is unpacked here if needed.
    void addRow(const std::uint8_t* packed, const std::uint8_t* unpacked);

    // Renders into `pixels` (width × height × 3 bytes, valid until the last row is in) instead
    // of a vector of its own. Before the first row.
    void renderInto(std::uint8_t* pixels);

    // width × height × 3 bytes in the renderer's pixel order; complete once every row of the
    // image was added. Empty when rendered into the caller's pixels.
    std::vector<std::uint8_t> finish();

  private:
    using Palette = std::array<std::uint8_t, 256 * 4>;

    const std::uint8_t* samplesOf(const std::uint8_t* packed, const std::uint8_t* unpacked);
    void setUpAveraging(int height);
    void addAveraged(const std::uint8_t* packed, const std::uint8_t* unpacked);
    void addToColumnSums(const std::uint8_t* packed, const std::uint8_t* unpacked);
    void addToRuns(const std::uint8_t* packed, const std::uint8_t* unpacked);
    template <typename Total>
    void placeNaturalSums(Total* totals);
    void putAveragedRow(int rowCount);
    void invertGrayRow(std::uint8_t* out) const;
    void addPaired(const std::uint8_t* samples);
    void addReplicated(const std::uint8_t* packed, const std::uint8_t* unpacked);

    const PageImage& image_;
    RenderPath path_;
    int width_;
    bool enlarge_;
    PixelOrder order_;
    Palette palette_{};
    std::uint8_t scale_ = 1;
    bool countsBits_ = false;  // 1-bit gray: sums are bit counts of the packed row
    std::size_t bytes_ = 0;
    std::vector<std::uint8_t> result_;
    std::uint8_t* pixels_ = nullptr;  // where the result goes: result_'s or the caller's
    std::size_t out_ = 0;             // next byte of pixels_ to fill
    std::int64_t rowsLeft_ = 0;       // image rows still to come

    // Box averaging: the runs of image rows and columns per thumbnail row and column.
    std::vector<int> rowRuns_;
    std::vector<int> columnRuns_;
    ColumnRuns columns_;
    std::size_t rowRun_ = 0;
    int rowsInRun_ = 0;
    int sumComponents_ = 0;  // summed per pixel: the samples, or the colour-table bytes
    TotalsLayout layout_ = TotalsLayout::InOrder;
    int slots_ = 0;  // totals per thumbnail column
    // Samples of a run of rows summed per image column first (and one column of zeros past
    // the end), when that row of sums is small: adding whole rows is cheap, and the columns
    // are walked once a thumbnail row. Else each row is added to natural_ as it comes.
    std::vector<std::uint32_t> columnSums_;
    // Instead, when the runs of rows are short; the paired loops' sums of runs longer than two
    // rows too (then padded to their lanes).
    std::vector<std::uint16_t> columnSums16_;
    std::vector<std::uint64_t> natural_;  // per thumbnail column, the components in order
    BitColumnEnds bitEnds_;               // 1-bit gray: where the column runs end in the packed row
    // The thumbnail row's totals as layout_ places them (32-bit when the divisors have
    // multipliers, else 64-bit), their averages, and the divisors of the shorter and the
    // longer runs of rows.
    std::size_t totalCount_ = 0;
    std::vector<std::uint32_t> totals_;
    std::vector<std::uint64_t> wideTotals_;
    std::vector<std::uint8_t> averages_;
    int rowBase_ = 0;
    ExactDivisors divisors_[2];
    // Images less than twice the thumbnail's width, in small blocks: their own 16-bit loops,
    // on the first row of a run of two, or on columnSums16_ for longer runs.
    bool paired_ = false;
    std::shared_ptr<const PairedColumns> pairs_;
    std::vector<std::uint8_t> firstRow_;
    std::vector<std::uint8_t> pairAverages_;

    // Block replication: the row accumulator, counted out as the image rows go by (from
    // rowBase_ rows each).
    int rowRemainder_ = 0;
    int rowAccumulator_ = 0;

    std::vector<std::uint8_t> unpacked_;  // only when the caller hands over packed rows
};
