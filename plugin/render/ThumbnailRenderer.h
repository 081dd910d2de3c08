// A thumbnail built from an image's rows as a reader hands them over, one at a time from the
// top: box averaging keeps one sum per thumbnail column, block replication the thumbnail
// itself, so the working storage follows the thumbnail's size, never the image's.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/render/RenderPath.h"

// The path a rendering of the image takes; Unrenderable when it reads nothing and paints the
// uniform fill: no pixels, a family it cannot show, samples that do not fit the family, or
// rows too large to hold.
RenderPath thumbnailReadingPath(const PageImage& image);

class ThumbnailRenderer {
  public:
    // width and height at least 1. Reads the image's colour table when it has one.
    ThumbnailRenderer(const PageImage& image, int width, int height);

    // Whether the rows are wanted at all; when not, the result is the uniform fill.
    bool readsRows() const { return path_ != RenderPath::Unrenderable; }

    // The image's next row: packed as the stream delivered it, and unpacked (one byte per
    // sample) when the caller has it at hand, else nullptr and it is unpacked here if needed.
    void addRow(const std::uint8_t* packed, const std::uint8_t* unpacked);

    // width × height × 3 bytes, R G B; complete once every row of the image was added.
    std::vector<std::uint8_t> finish() { return std::move(result_); }

  private:
    using Palette = std::array<std::uint8_t, 256 * 4>;

    const std::uint8_t* samplesOf(const std::uint8_t* packed, const std::uint8_t* unpacked);
    void addAveraged(const std::uint8_t* packed, const std::uint8_t* unpacked);
    void addReplicated(const std::uint8_t* packed, const std::uint8_t* unpacked);

    const PageImage& image_;
    RenderPath path_;
    int width_;
    bool enlarge_;
    Palette palette_{};
    std::uint8_t scale_ = 1;
    bool countsBits_ = false;  // 1-bit gray: sums are bit counts of the packed row
    std::vector<std::uint8_t> result_;
    std::size_t out_ = 0;        // next byte of result_ to fill
    std::int64_t rowsLeft_ = 0;  // image rows still to come

    // Box averaging: the runs of image rows and columns per thumbnail row and column, and the
    // sums of the thumbnail row being gathered.
    std::vector<int> rowRuns_;
    std::vector<int> columnRuns_;
    std::vector<std::uint64_t> sums_;
    std::size_t rowRun_ = 0;
    int rowsInRun_ = 0;
    // Samples of a run of rows summed per image column first, when that row of sums is small:
    // adding whole rows is cheap, and the columns are walked once a thumbnail row.
    std::vector<std::uint32_t> columnSums_;

    // Block replication: the row accumulator, counted out as the image rows go by.
    int rowBase_ = 0;
    int rowRemainder_ = 0;
    int rowAccumulator_ = 0;

    std::vector<std::uint8_t> unpacked_;  // only when the caller hands over packed rows
};
