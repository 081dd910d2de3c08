/*
 * Computes row lengths in unsigned 64-bit arithmetic that never wraps: the packed length
 * saturates, the unpacked one takes arguments too narrow to overflow.
 */
#include "plugin/images/RowLength.h"

#include <limits>

std::uint64_t packedRowLength(std::int64_t width, std::int64_t components, std::int64_t bits) {
    // Must precede the casts below, which would turn a negative number into a huge one.
    if (width <= 0 || components <= 0 || bits <= 0) {
        return 0;
    }
    std::uint64_t total = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width),
                               static_cast<std::uint64_t>(components), &total) ||
        __builtin_mul_overflow(total, static_cast<std::uint64_t>(bits), &total)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    // Rounds up without adding 7 first, which could wrap near the maximum: 10 pixels of 3 one-bit
    // samples are 30 bits, 3 + 1 = 4 bytes.
    return total / 8 + (total % 8 != 0 ? 1 : 0);
}

std::uint64_t unpackedRowLength(std::int32_t width, std::int32_t components) {
    if (width <= 0 || components <= 0) {
        return 0;
    }
    // Two 31-bit numbers: the product and the 7 fit.
    return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(components) + 7;
}
