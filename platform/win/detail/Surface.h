// A 24-bit RGB pixel surface (the desktop canvas or a bitmap) and the primitive operations
// every drawing call ends in. All operations clip to the surface and to a region.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/WinTypes.h"
#include "platform/win/detail/Region.h"

namespace winsys {

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<BYTE> pixels;  // rows top to bottom, 3 bytes per pixel: red, green, blue
    // The desktop canvas keeps where it was drawn on since a display last took it: a few
    // rectangles, merged as they touch, one bounding box when there are too many.
    bool trackDirty = false;
    std::vector<RECT> dirty;
    void noteDirty(const RECT& r);

    Surface() = default;
    Surface(int w, int h, COLORREF fill = 0);
    // A surface whose pixels are made, all of the fill colour, by the first ensurePixels: the
    // desktop canvas, which a run that shows nobody anything never draws on or reads.
    static Surface Deferred(int w, int h, COLORREF fill);
    void ensurePixels();
    bool hasPixels() const { return !deferred_; }
    RECT bounds() const { return RECT{0, 0, width, height}; }
    BYTE* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
    const BYTE* at(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
    COLORREF get(int x, int y) const;
    void set(int x, int y, COLORREF c);

  private:
    COLORREF fill_ = 0;
    bool deferred_ = false;
};

// The clipping a drawing call works under: a region in surface coordinates.
struct Clip {
    Surface* surface = nullptr;
    Region region;
};

void FillRegion(const Clip& clip, const RECT& r, COLORREF color);
void XorRegion(const Clip& clip, const RECT& r, COLORREF mask);
void PlotPixel(const Clip& clip, int x, int y, COLORREF color);
COLORREF ReadPixel(const Clip& clip, int x, int y);
// Blends color over the pixels of r by the coverage bytes of alpha (w x h, full = 255).
void BlendMask(const Clip& clip, int x, int y, int w, int h, const BYTE* alpha, COLORREF color);
// Copies src's rectangle (sx, sy, w, h) to (x, y), optionally through a colour mapping.
void CopyFrom(const Clip& clip, int x, int y, int w, int h, const Surface& src, int sx, int sy,
              bool invert = false);

}  // namespace winsys
