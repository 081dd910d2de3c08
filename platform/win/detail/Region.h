// Rectangle lists for clipping: a region is a set of non-overlapping rectangles.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/win/WinTypes.h"

namespace winsys {

using Region = std::vector<RECT>;

// The right and bottom edges are exclusive, so equal or crossed edges mean the rectangle holds no
// pixels.
inline bool Empty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

inline RECT Intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    // Rectangles that miss each other give crossed edges here; returning zeros keeps negative
    // widths and heights from reaching callers.
    if (Empty(r))
        return RECT{0, 0, 0, 0};
    return r;
}

inline RECT Offset(RECT r, int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

// A point on the right or bottom edge is outside, so rectangles that share an edge never both
// contain it.
inline bool Contains(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

inline Region IntersectRegion(const Region& region, const RECT& clip) {
    Region out;
    for (const RECT& r : region) {
        RECT i = Intersect(r, clip);
        if (!Empty(i))
            out.push_back(i);
    }
    return out;
}

// region minus hole, splitting every rectangle it cuts into at most four pieces.
inline Region SubtractRect(const Region& region, const RECT& hole) {
    if (Empty(hole))
        return region;
    Region out;
    for (const RECT& r : region) {
        RECT i = Intersect(r, hole);
        if (Empty(i)) {
            out.push_back(r);
            continue;
        }
        // The strips above and below keep the full width, while the side pieces span only the
        // hole's height, so no pieces overlap. (0,0,10,10) minus (3,3,6,6) gives (0,0,10,3),
        // (0,6,10,10), (0,3,3,6) and (6,3,10,6). A rectangle wholly covered adds nothing.
        if (r.top < i.top)
            out.push_back(RECT{r.left, r.top, r.right, i.top});
        if (i.bottom < r.bottom)
            out.push_back(RECT{r.left, i.bottom, r.right, r.bottom});
        if (r.left < i.left)
            out.push_back(RECT{r.left, i.top, i.left, i.bottom});
        if (i.right < r.right)
            out.push_back(RECT{i.right, i.top, r.right, i.bottom});
    }
    return out;
}

}  // namespace winsys
