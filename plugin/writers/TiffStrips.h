// The image data of a compressed TIFF: strips of a bounded number of rows, each coded as it
// fills, so that memory does not grow with the image. The strips' offsets and byte counts are
// known only once each is written; the writer puts them into the directory afterwards.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/writers/ByteOrder.h"
#include "plugin/writers/FileWriteBuffer.h"
#include "plugin/writers/SaveTypes.h"
#include "plugin/writers/StripCompressor.h"

// About this many uncompressed bytes go into one strip (at least one row).
constexpr std::uint64_t kStripBytes = 64 * 1024;

struct TiffStripLayout {
    std::uint32_t rowsPerStrip;
    std::uint32_t strips;
};

TiffStripLayout tiffStripLayout(std::uint64_t rowBytes, std::uint32_t height);

// Horizontal differencing (Predictor 2) applies to rows of 8- or 16-bit samples.
struct TiffPredictor {
    bool on = false;
    unsigned bitsPerSample = 8;
    std::uint32_t samplesPerPixel = 1;
    ByteOrder order = ByteOrder::BigEndian;
};

// Replaces each sample of a row, from the second pixel on, by its difference from the same
// sample of the pixel before; 16-bit samples are read and written in the file's byte order.
void applyHorizontalPredictor(std::uint8_t* row, std::size_t n, const TiffPredictor& predictor);

// Thrown when the coded data would take the file past the 4 GiB its offsets can address.
struct TiffFileTooLarge {};

class TiffStripSink {
  public:
    // The strips are written through out from file offset start on.
    TiffStripSink(FileWriteBuffer& out, std::uint64_t start, Compression compression,
                  TiffStripLayout layout, TiffPredictor predictor);
    // One image row, in the file's byte order (this is what the row loop hands a file).
    void write(const void* row, std::size_t n);
    // Ends the last strip; afterwards offsets and byteCounts hold one value per strip.
    void finish();

    const std::vector<std::uint32_t>& offsets() const { return offsets_; }
    const std::vector<std::uint32_t>& byteCounts() const { return byteCounts_; }

  private:
    void endStrip();
    void drain();

    FileWriteBuffer& out_;
    std::unique_ptr<StripCompressor> compressor_;
    TiffStripLayout layout_;
    TiffPredictor predictor_;
    std::uint64_t offset_;  // where the next coded byte goes
    std::uint64_t stripStart_ = 0;
    std::uint32_t rowsInStrip_ = 0;
    std::vector<std::uint8_t> row_;    // a row copy the predictor works on
    std::vector<std::uint8_t> coded_;  // coded bytes not yet handed to the file
    std::vector<std::uint32_t> offsets_;
    std::vector<std::uint32_t> byteCounts_;
};
