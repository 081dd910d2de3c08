/*
 * Pins the CMYK and Lab conversions to exact RGB bytes. Two parameterised suites pass components
 * on a 0 to 255 scale through cmykToRgb and labToRgb, and a plain test checks the layout of the
 * tables behind the CMYK values. Full cyan, magenta and yellow without black must give the grid's
 * last entry, which ties the table to the formula.
 */
#include "plugin/render/ColorConvert.h"

#include <gtest/gtest.h>

// Stays outside the unnamed namespace so that argument-dependent lookup finds it; the casts print
// byte channels as numbers, not characters.
void PrintTo(const Rgb& c, std::ostream* os) {
    *os << "(" << int(c.r) << ", " << int(c.g) << ", " << int(c.b) << ")";
}

namespace {

struct CmykCase {
    double c, m, y, k;
    Rgb rgb;
};

class Cmyk : public ::testing::TestWithParam<CmykCase> {};

TEST_P(Cmyk, InterpolatesTheGridAndTheBlackRamp) {
    const CmykCase& t = GetParam();
    EXPECT_EQ(cmykToRgb(t.c, t.m, t.y, t.k), t.rgb)
        << t.c << " " << t.m << " " << t.y << " " << t.k;
}

// Grid nodes lie 51 apart, so 51 of cyan hits a node while 128 falls between nodes 2 and 3. Black
// 128 is position 5.02 on the ramp, between 149 and 125: about 148.5, expected as 148.
INSTANTIATE_TEST_SUITE_P(
    Values, Cmyk,
    ::testing::Values(CmykCase{0, 0, 0, 0, {255, 255, 255}}, CmykCase{255, 0, 0, 0, {0, 168, 236}},
                      CmykCase{0, 255, 0, 0, {227, 0, 123}}, CmykCase{0, 0, 255, 0, {249, 244, 0}},
                      CmykCase{0, 0, 0, 255, {0, 0, 0}}, CmykCase{0, 0, 0, 128, {148, 148, 148}},
                      CmykCase{128, 128, 128, 0, {144, 127, 119}},
                      CmykCase{51, 0, 0, 0, {212, 236, 251}},
                      CmykCase{255, 255, 255, 0, {53, 39, 51}},
                      CmykCase{255, 255, 255, 255, {0, 0, 0}}));

TEST(CmykGrid, HoldsTheTableInCyanMagentaYellowOrder) {
    ASSERT_EQ(CmykGrid.size(), 648u);
    auto entry = [](int c, int m, int y) {
        // Yellow varies fastest: entry(0, 0, 1) starts at byte 3, and entry(5, 5, 5) ends at byte
        // 647.
        const std::size_t i = static_cast<std::size_t>(3 * (36 * c + 6 * m + y));
        return Rgb{CmykGrid[i], CmykGrid[i + 1], CmykGrid[i + 2]};
    };
    EXPECT_EQ(entry(0, 0, 1), (Rgb{255, 253, 218}));
    EXPECT_EQ(entry(2, 2, 4), (Rgb{162, 150, 178}));
    EXPECT_EQ(entry(4, 5, 3), (Rgb{23, 31, 240}));
    EXPECT_EQ(entry(1, 5, 4), (Rgb{191, 10, 58}));
    EXPECT_EQ(entry(5, 5, 5), (Rgb{53, 39, 51}));
    EXPECT_EQ(BlackRamp,
              (std::array<std::uint8_t, 11>{255, 235, 215, 194, 172, 149, 125, 99, 70, 37, 0}));
}

struct LabCase {
    double l, a, b;
    Rgb rgb;
};

class Lab : public ::testing::TestWithParam<LabCase> {};

TEST_P(Lab, ConvertsThroughXyzAndTheSrgbCurve) {
    const LabCase& t = GetParam();
    EXPECT_EQ(labToRgb(t.l, t.a, t.b), t.rgb) << t.l << " " << t.a << " " << t.b;
}

// In a and b, 128 is neutral, so equal channels come out for mid lightness; 255 in l is full
// lightness.
INSTANTIATE_TEST_SUITE_P(
    Values, Lab,
    ::testing::Values(LabCase{255, 128, 128, {255, 255, 254}},
                      LabCase{128, 128, 128, {119, 119, 119}},
                      LabCase{0, 128, 128, {8, 8, 8}},      // no linear segment near black
                      LabCase{128, 128, 0, {0, 138, 255}},  // blue clamps high, red low
                      LabCase{128, 128, 255, {145, 116, 0}},
                      // X and Z vanish (negative f); red and blue clamp at 0, green does not
                      LabCase{0, 0, 255, {0, 15, 0}}));

}  // namespace
