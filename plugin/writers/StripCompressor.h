// The coders of a compressed TIFF strip. Each strip is coded on its own, as TIFF requires:
// a reader may decode any strip without the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/writers/SaveTypes.h"

class StripCompressor {
  public:
    virtual ~StripCompressor() = default;
    virtual void beginStrip() = 0;
    // Codes one row; the coded bytes are appended to out (some may wait for later rows).
    virtual void addRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) = 0;
    // Appends whatever the strip still holds, its end code included.
    virtual void endStrip(std::vector<std::uint8_t>& out) = 0;
};

// The coder for Deflate, LZW or PackBits (not for Compression::None), for rows the predictor
// has differenced or not.
std::unique_ptr<StripCompressor> makeStripCompressor(Compression compression, bool predicted);
