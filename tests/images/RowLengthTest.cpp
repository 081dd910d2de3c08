// Row lengths from width, samples per pixel and bits per sample.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "plugin/images/RowLength.h"

namespace {

// Pins down two length calculations at their edges: packed rows rounded up to whole bytes, and
// unpacked rows of one byte per sample plus seven. Both give 0 when a factor is zero or negative,
// and the packed one stops at the 64-bit maximum instead of wrapping.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::int64_t kLargestInt = std::numeric_limits<std::int32_t>::max();

struct PackedCase {
    std::int64_t width;
    std::int64_t components;
    std::int64_t bits;
    std::uint64_t bytes;
};

class PackedRowLength : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedRowLength, PadsTheLastByteAndSaturates) {
    const PackedCase& c = GetParam();
    EXPECT_EQ(packedRowLength(c.width, c.components, c.bits), c.bytes);
}

// Saturation goes by the count of bits, not of bytes: in the last case three times the largest
// signed 64-bit value overflows as bits, though an eighth of it would fit, and kMax is still
// expected. The 0xFFFF case needs about 2^51 bits and so stays exact.
INSTANTIATE_TEST_SUITE_P(
    Cases, PackedRowLength,
    ::testing::Values(PackedCase{10, 1, 1, 2},  // 10 bits: the second byte holds 2 of them
                      PackedCase{8, 1, 1, 1}, PackedCase{3, 3, 4, 5},  // 36 bits
                      PackedCase{3, 1, 2, 1}, PackedCase{5, 4, 8, 20}, PackedCase{1, 3, 16, 6},
                      // nothing to hold
                      PackedCase{0, 1, 8, 0}, PackedCase{-1, 1, 8, 0}, PackedCase{4, 0, 8, 0},
                      PackedCase{4, 1, 0, 0}, PackedCase{4, 1, -8, 0},
                      // the largest a TIFF row can ask for is exact; past 64 bits, saturated
                      PackedCase{kLargestInt, 0xFFFF, 16, std::uint64_t(kLargestInt) * 0xFFFF * 2},
                      PackedCase{kLargestInt, std::int64_t{1} << 32, 16, kMax},
                      PackedCase{std::numeric_limits<std::int64_t>::max(), 3, 1, kMax}));

TEST(UnpackedRowLength, IsASamplePerByteAndSevenMore) {
    EXPECT_EQ(unpackedRowLength(10, 1), 17u);
    EXPECT_EQ(unpackedRowLength(3, 4), 19u);
    // A row without samples is 0 bytes long, not the bare 7 of the padding.
    EXPECT_EQ(unpackedRowLength(0, 3), 0u);
    EXPECT_EQ(unpackedRowLength(5, -1), 0u);
    // The product is just under 2^62, so it has to be formed in 64 bits.
    EXPECT_EQ(unpackedRowLength(std::numeric_limits<std::int32_t>::max(),
                                std::numeric_limits<std::int32_t>::max()),
              std::uint64_t(kLargestInt) * std::uint64_t(kLargestInt) + 7);
}

}  // namespace
