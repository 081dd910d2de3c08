// Where an image lies on its page: the box around its placed unit square, and the fixed-point
// form the host's page-view calls take.
#pragma once

#include "sdk/CoreTypes.h"

struct ImageBox {
    double minX, maxX, minY, maxY;
};

// The smallest box around the four corners the placement maps the unit square to, in points.
ImageBox imageBox(const ASFixedMatrix& matrix);

// x × 65536 + 0.5 truncated toward zero, held inside the range of ASFixed: a placement far
// off the page must not wrap around to the other side.
ASFixed toFixedTruncated(double x);
