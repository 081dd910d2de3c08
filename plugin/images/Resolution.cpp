// Placement of an image on its page and the effective resolution that follows from it.
#include <cmath>
#include <cstdint>
#include <limits>

#include "plugin/images/ImageList.h"

PlacedSize placedSize(const ASFixedMatrix& matrix) {
    const double a = matrix.a / 65536.0;
    const double b = matrix.b / 65536.0;
    const double c = matrix.c / 65536.0;
    const double d = matrix.d / 65536.0;
    return PlacedSize{std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)};
}

PlacedSize placedSize(const PlacementMatrix& m) {
    return PlacedSize{std::sqrt(m.a * m.a + m.b * m.b), std::sqrt(m.c * m.c + m.d * m.d)};
}

std::int32_t snapResolution(double value) {
    if (value >= 71 && value <= 73) {
        return 72;
    }
    if (value >= 95 && value <= 97) {
        return 96;
    }
    // Tiny placements give absurd values; keep the truncation defined.
    constexpr double kLargest = std::numeric_limits<std::int32_t>::max();
    if (!(value > 0)) {
        value = 0;
    } else if (value > kLargest) {
        value = kLargest;
    }
    std::int32_t r = static_cast<std::int32_t>(value);
    const std::int32_t t = static_cast<std::int32_t>(value * 0.1);
    if (r % 10 == 0 || r % 10 == 1) {
        r = 10 * t;
    }
    if (r % 10 == 9) {
        r = 10 * t + 10;
    }
    return r;
}
