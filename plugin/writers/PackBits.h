// PackBits run-length coding of one row: the row coding of TIFF compression 32773 and of a
// Photoshop document's RLE image data.
#pragma once

#include <cstddef>
#include <cstdint>

// The most bytes packBits writes for n input bytes: a header byte per 128 literals.
constexpr std::size_t packBitsBound(std::size_t n) {
    return n + (n + 127) / 128;
}

// Codes the n bytes at in into out, which holds packBitsBound(n) bytes; returns the length.
// Runs never cross the end of the row, as both formats require.
std::size_t packBits(const std::uint8_t* in, std::size_t n, std::uint8_t* out);
