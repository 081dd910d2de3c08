/*
 * Finds the box a fixed-point placement covers on the page, and converts doubles back to fixed
 * point.
 */
#include "plugin/toolwindow/ImageBox.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

ImageBox imageBox(const ASFixedMatrix& m) {
    const double a = fixedToDouble(m.a), b = fixedToDouble(m.b);
    const double c = fixedToDouble(m.c), d = fixedToDouble(m.d);
    const double h = fixedToDouble(m.h), v = fixedToDouble(m.v);
    // The corners (0,0), (1,0), (1,1) and (0,1) in turn; under rotation or skew any of them may be
    // the outermost.
    const double xs[] = {h, a + h, a + c + h, c + h};
    const double ys[] = {v, b + v, b + d + v, d + v};
    const auto [minX, maxX] = std::minmax_element(std::begin(xs), std::end(xs));
    const auto [minY, maxY] = std::minmax_element(std::begin(ys), std::end(ys));
    return ImageBox{*minX, *maxX, *minY, *maxY};
}

ASFixed toFixedTruncated(double x) {
    constexpr double lowest = std::numeric_limits<ASFixed>::min();
    constexpr double highest = std::numeric_limits<ASFixed>::max();
    const double scaled = std::trunc(x * 65536.0 + 0.5);
    // NaN would pass through the clamp, and converting it to an integer is undefined.
    if (std::isnan(scaled)) {
        return 0;
    }
    return static_cast<ASFixed>(std::clamp(scaled, lowest, highest));
}
