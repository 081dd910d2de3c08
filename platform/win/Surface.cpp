/*
 * Holds a picture as packed red, green, blue bytes, three to a pixel, and draws into it through a
 * clip. FillRegion, XorRegion, BlendMask and CopyFrom pass a rectangle to ForEachClipped, which
 * cuts it to the surface and the clip's region, notes each piece as dirty if the surface tracks
 * that, and hands it to a lambda that writes the bytes. The lambdas therefore do no bounds checks
 * of their own. A surface may also start without pixels and get them on the first ensurePixels.
 */
#include "platform/win/detail/Surface.h"

#include <algorithm>
#include <cstring>

namespace winsys {

namespace {

std::vector<BYTE> Filled(int width, int height, COLORREF fill) {
    // Widening before the multiplication keeps the product from overflowing int on large sizes.
    std::vector<BYTE> pixels(static_cast<size_t>(width) * height * 3);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = GetRValue(fill);
        pixels[i + 1] = GetGValue(fill);
        pixels[i + 2] = GetBValue(fill);
    }
    return pixels;
}

}  // namespace

// Filled reads the clamped members, not w and h, so width and height must be declared before
// pixels in the class.
Surface::Surface(int w, int h, COLORREF fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0), pixels(Filled(width, height, fill)) {}

// Records only size and colour; no buffer is allocated until ensurePixels runs.
Surface Surface::Deferred(int w, int h, COLORREF fill) {
    Surface s;
    s.width = w > 0 ? w : 0;
    s.height = h > 0 ? h : 0;
    s.fill_ = fill;
    s.deferred_ = true;
    return s;
}

void Surface::ensurePixels() {
    if (!deferred_)
        return;
    // Clearing the flag makes later calls return early, so pixels drawn since are not filled over.
    deferred_ = false;
    pixels = Filled(width, height, fill_);
}

COLORREF Surface::get(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const BYTE* p = at(x, y);
    return RGB(p[0], p[1], p[2]);
}

void Surface::set(int x, int y, COLORREF c) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return;
    BYTE* p = at(x, y);
    p[0] = GetRValue(c);
    p[1] = GetGValue(c);
    p[2] = GetBValue(c);
}

// Keeps the dirty list free of touching rectangles: {0,0,10,10} and {10,0,20,10} share an edge and
// become {0,0,20,10}.
void Surface::noteDirty(const RECT& r) {
    constexpr size_t kMostRects = 32;
    auto unite = [](const RECT& a, const RECT& b) {
        return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                    std::max(a.bottom, b.bottom)};
    };
    RECT next = r;
    // Rectangles that touch the new one are taken into it, until none does.
    for (bool merged = true; merged;) {
        merged = false;
        for (auto it = dirty.begin(); it != dirty.end(); ++it)
            if (it->left <= next.right && next.left <= it->right && it->top <= next.bottom &&
                next.top <= it->bottom) {
                next = unite(next, *it);
                // Erasing invalidates the iterator, and the grown rectangle may now touch ones
                // already passed, so the scan restarts.
                dirty.erase(it);
                merged = true;
                break;
            }
    }
    dirty.push_back(next);
    // A 33rd rectangle collapses the list into one bounding box, trading precision for a bounded
    // list.
    if (dirty.size() > kMostRects) {
        RECT all = dirty.front();
        for (const RECT& d : dirty)
            all = unite(all, d);
        dirty.assign(1, all);
    }
}

namespace {

// Calls fn with non-empty pieces only. Region rectangles must not overlap, or XorRegion would flip
// the shared pixels back.
template <typename Fn>
void ForEachClipped(const Clip& clip, const RECT& r, Fn&& fn) {
    if (!clip.surface)
        return;
    RECT bounded = Intersect(r, clip.surface->bounds());
    if (Empty(bounded))
        return;
    for (const RECT& c : clip.region) {
        RECT i = Intersect(bounded, c);
        if (!Empty(i)) {
            if (clip.surface->trackDirty)
                clip.surface->noteDirty(i);
            fn(i);
        }
    }
}

}  // namespace

void FillRegion(const Clip& clip, const RECT& r, COLORREF color) {
    ForEachClipped(clip, r, [&](const RECT& i) {
        // One row pixel by pixel, the others copied from it.
        BYTE* first = clip.surface->at(i.left, i.top);
        BYTE* p = first;
        for (int x = i.left; x < i.right; ++x, p += 3) {
            p[0] = GetRValue(color);
            p[1] = GetGValue(color);
            p[2] = GetBValue(color);
        }
        const size_t bytes = static_cast<size_t>(i.right - i.left) * 3;
        for (int y = i.top + 1; y < i.bottom; ++y)
            std::memcpy(clip.surface->at(i.left, y), first, bytes);
    });
}

void XorRegion(const Clip& clip, const RECT& r, COLORREF mask) {
    ForEachClipped(clip, r, [&](const RECT& i) {
        for (int y = i.top; y < i.bottom; ++y) {
            BYTE* p = clip.surface->at(i.left, y);
            for (int x = i.left; x < i.right; ++x, p += 3) {
                p[0] ^= GetRValue(mask);
                p[1] ^= GetGValue(mask);
                p[2] ^= GetBValue(mask);
            }
        }
    });
}

void PlotPixel(const Clip& clip, int x, int y, COLORREF color) {
    FillRegion(clip, RECT{x, y, x + 1, y + 1}, color);
}

// 0xFFFFFFFF marks a point outside the region, which black (0) could not.
COLORREF ReadPixel(const Clip& clip, int x, int y) {
    if (!clip.surface)
        return 0xFFFFFFFF;
    for (const RECT& c : clip.region)
        if (Contains(c, POINT{x, y}))
            return clip.surface->get(x, y);
    return 0xFFFFFFFF;
}

void BlendMask(const Clip& clip, int x, int y, int w, int h, const BYTE* alpha, COLORREF color) {
    const int cr = GetRValue(color), cg = GetGValue(color), cb = GetBValue(color);
    ForEachClipped(clip, RECT{x, y, x + w, y + h}, [&](const RECT& i) {
        for (int py = i.top; py < i.bottom; ++py) {
            // The mask has w bytes per row, and clipped rows and columns are skipped: with x = -2
            // and i.left = 0, reading starts at column 2.
            const BYTE* a = alpha + static_cast<size_t>(py - y) * w + (i.left - x);
            BYTE* p = clip.surface->at(i.left, py);
            for (int px = i.left; px < i.right; ++px, p += 3, ++a) {
                const int k = *a;
                if (k == 0)
                    continue;
                // Adding 127 rounds to nearest: colour 200 over 100 at alpha 128 gives 38427 / 255
                // = 150. Alpha 255 yields the colour exactly.
                p[0] = static_cast<BYTE>((cr * k + p[0] * (255 - k) + 127) / 255);
                p[1] = static_cast<BYTE>((cg * k + p[1] * (255 - k) + 127) / 255);
                p[2] = static_cast<BYTE>((cb * k + p[2] * (255 - k) + 127) / 255);
            }
        }
    });
}

void CopyFrom(const Clip& clip, int x, int y, int w, int h, const Surface& src, int sx, int sy,
              bool invert) {
    // Only the part of the source that exists is copied.
    RECT want{x, y, x + w, y + h};
    // Clips in source coordinates, then shifts to the destination: sx = -3, w = 8, x = 10 leaves
    // source columns 0 to 5, which land at 13 to 18.
    RECT srcAvail = Offset(Intersect(RECT{sx, sy, sx + w, sy + h}, src.bounds()), x - sx, y - sy);
    want = Intersect(want, srcAvail);
    if (Empty(want))
        return;
    // Copy through a temporary when source and destination are one surface.
    const Surface* from = &src;
    Surface copy;
    // Without the copy, an overlapping move would read pixels it had already overwritten.
    if (&src == clip.surface) {
        copy = src;
        from = &copy;
    }
    ForEachClipped(clip, want, [&](const RECT& i) {
        for (int py = i.top; py < i.bottom; ++py) {
            const BYTE* s = from->at(i.left - x + sx, py - y + sy);
            BYTE* d = clip.surface->at(i.left, py);
            for (int px = i.left; px < i.right; ++px, s += 3, d += 3) {
                // With invert, source bits are XORed in, so repeating the same copy restores the
                // destination.
                d[0] = invert ? d[0] ^ s[0] : s[0];
                d[1] = invert ? d[1] ^ s[1] : s[1];
                d[2] = invert ? d[2] ^ s[2] : s[2];
            }
        }
    });
}

}  // namespace winsys
