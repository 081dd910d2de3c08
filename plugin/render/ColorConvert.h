// Conversions of CMYK and L*a*b* samples to the RGB of thumbnails, and the constant tables
// the CMYK conversion interpolates.
#pragma once

#include <array>
#include <cstdint>

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// RGB of every combination of cyan, magenta and yellow at 0, 20, ..., 100 per cent: entry
// (c, m, y) (level indices 0..5) starts at byte 3 × (36c + 6m + y).
extern const std::array<std::uint8_t, 216 * 3> CmykGrid;
// Darkening factor (255 = none) for black at 0, 10, ..., 100 per cent.
extern const std::array<std::uint8_t, 11> BlackRamp;

// Components on the 0..255 scale (255 = full ink); averages, hence doubles.
Rgb cmykToRgb(double c, double m, double y, double k);
// L scaled so that 255 means 100; a and b offset by 128. A fixed D65 white point.
Rgb labToRgb(double l, double a, double b);
