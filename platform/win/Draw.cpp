// Drawing calls on device contexts: lines, rectangles, pixels, blits and text.
#include <algorithm>
#include <cstdlib>

#include "platform/win/WinUser.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

// Turns drawing calls into pixel work on a clipped surface. A call resolves its handle to a
// DeviceContext, takes the Clip from ClipOf, adds the context's origin to the logical coordinates
// and passes the result to the region and pixel helpers; FillWithBrush instead gets the context
// and the unshifted rectangle. LineTo and Rectangle draw through PenLine and PenPixel, which apply
// the raster mode and pen width, while Ellipse plots the pen color directly. MoveToEx and LineTo
// share the position kept in the context, so their order matters.
void PenPixel(DeviceContext* dc, const Clip& clip, int x, int y) {
    const GdiObject& pen = *dc->pen;
    const int sx = x + dc->origin.x, sy = y + dc->origin.y;
    // These four modes return early and touch one pixel whatever the pen width. The two XOR modes
    // undo themselves when the same line is drawn again.
    switch (dc->rop2) {
        case R2_NOT:
            XorRegion(clip, RECT{sx, sy, sx + 1, sy + 1}, RGB(255, 255, 255));
            return;
        case R2_XORPEN:
            XorRegion(clip, RECT{sx, sy, sx + 1, sy + 1}, pen.color);
            return;
        case R2_BLACK:
            PlotPixel(clip, sx, sy, 0);
            return;
        case R2_WHITE:
            PlotPixel(clip, sx, sy, RGB(255, 255, 255));
            return;
    }
    if (pen.penWidth > 1) {
        // Centers a square on the point. Width 3 gives h = 1 and covers sx - 1 to sx + 1; width 2
        // also gives h = 1 and covers sx - 1 and sx.
        const int h = pen.penWidth / 2;
        FillRegion(clip, RECT{sx - h, sy - h, sx - h + pen.penWidth, sy - h + pen.penWidth},
                   pen.color);
    } else {
        PlotPixel(clip, sx, sy, pen.color);
    }
}

// A line from (x0, y0) to (x1, y1), the last point excluded.
void PenLine(DeviceContext* dc, int x0, int y0, int x1, int y1) {
    if (!dc->pen || dc->pen->penStyle == PS_NULL)
        return;
    Clip clip = ClipOf(dc);
    // Bresenham's method, with dy kept negative so that one error term serves all directions. From
    // (0, 0) to (3, 1), dx = 3, dy = -1 and err starts at 2; the loop plots (0, 0), (1, 0) and (2,
    // 1), then stops on reaching (3, 1).
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy, n = 0;
    // Equal end points draw nothing, because the test comes before the first pixel.
    while (x0 != x1 || y0 != y1) {
        // The counter advances for dotted pens alone and lets steps 0, 2, 4 and so on through.
        if (dc->pen->penStyle != PS_DOT || (n++ % 2) == 0)
            PenPixel(dc, clip, x0, y0);
        // Taken once before both tests, since the first branch changes err and the second must
        // still judge the old value.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

}  // namespace

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    if (previous)
        *previous = dc->position;
    // Stored without the origin, which PenPixel adds when the line is drawn.
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    PenLine(dc, dc->position.x, dc->position.y, x, y);
    // The position moves even when the pen draws nothing. As PenLine leaves out the end point, the
    // next LineTo starts on a pixel this one did not draw, so joints are not XORed twice.
    dc->position = POINT{x, y};
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    const bool pen = dc->pen && dc->pen->penStyle != PS_NULL;
    // Keeps the fill off the one-pixel outline. With a pen, (0, 0, 10, 5) fills x 1 to 8 and y 1
    // to 3, and the outline runs along x 0 and 9 and y 0 and 4.
    const int inset = pen ? 1 : 0;
    if (dc->brush)
        FillWithBrush(dc, RECT{left + inset, top + inset, right - inset, bottom - inset},
                      *dc->brush);
    if (pen) {
        // The sides run head to tail, each leaving its last point to the next. In a rectangle at
        // least two pixels wide and high, a corner is therefore drawn once, which matters for the
        // XOR modes.
        PenLine(dc, left, top, right - 1, top);
        PenLine(dc, right - 1, top, right - 1, bottom - 1);
        PenLine(dc, right - 1, bottom - 1, left, bottom - 1);
        PenLine(dc, left, bottom - 1, left, top);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
    DeviceContext* dc = DcFromHandle(hdc);
    // Reversed or empty bounds are refused here, not swapped as in Rectangle.
    if (!dc || right - left < 1 || bottom - top < 1)
        return FALSE;
    Clip clip = ClipOf(dc);
    // The center is measured between pixel centers: left 0 and right 5 give cx = 2 and rx = 2.5,
    // so columns 0 and 4 lie equally far from it.
    const double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    const double rx = (right - left) / 2.0, ry = (bottom - top) / 2.0;
    const bool pen = dc->pen && dc->pen->penStyle != PS_NULL;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const double nx = (x - cx) / rx, ny = (y - cy) / ry;
            const double d = nx * nx + ny * ny;
            if (d > 1.0)
                continue;
            const double ix = (x - cx) / (rx - 1), iy = (y - cy) / (ry - 1);
            // A pixel is on the edge if it falls outside an ellipse with radii one smaller. With
            // rx = 2.5 and cx = 2 on the middle row, x = 0 gives 1.78 and is edge, x = 1 gives
            // 0.44 and is inside. Radii of 1 or less count as all edge, which keeps the division
            // by zero above from deciding anything.
            const bool edge = rx <= 1 || ry <= 1 || ix * ix + iy * iy > 1.0;
            const int sx = x + dc->origin.x, sy = y + dc->origin.y;
            if (edge && pen)
                PlotPixel(clip, sx, sy, dc->pen->color);
            else if (dc->brush && !dc->brush->hollow)
                PlotPixel(clip, sx, sy, BrushColorAt(*dc->brush, *dc, sx, sy));
        }
    return TRUE;
}

int FillRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    DeviceContext* dc = DcFromHandle(hdc);
    auto b = ObjectFromHandle(brush);
    if (!dc || !rect || !b || b->kind != GdiObject::Kind::Brush)
        return 0;
    FillWithBrush(dc, *rect, *b);
    return 1;
}

int FrameRect(HDC hdc, LPCRECT rect, HBRUSH brush) {
    if (!rect || Empty(*rect))
        return 0;
    const RECT& r = *rect;
    // Right and bottom are exclusive, so {0, 0, 4, 3} yields rows 0 and 2 and columns 0 and 3.
    RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                     {r.left, r.bottom - 1, r.right, r.bottom},
                     {r.left, r.top, r.left + 1, r.bottom},
                     {r.right - 1, r.top, r.right, r.bottom}};
    for (const RECT& s : sides)
        FillRect(hdc, &s, brush);
    return 1;
}

BOOL InvertRect(HDC hdc, LPCRECT rect) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect)
        return FALSE;
    XorRegion(ClipOf(dc), Offset(*rect, dc->origin.x, dc->origin.y), RGB(255, 255, 255));
    return TRUE;
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    // A negative size extends the other way from the start: x = 10 with width -4 becomes x = 6
    // with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    RECT r{x, y, x + width, y + height};
    Clip clip = ClipOf(dc);
    RECT s = Offset(r, dc->origin.x, dc->origin.y);
    switch (rop) {
        case BLACKNESS:
            FillRegion(clip, s, 0);
            break;
        case WHITENESS:
            FillRegion(clip, s, RGB(255, 255, 255));
            break;
        case DSTINVERT:
            XorRegion(clip, s, RGB(255, 255, 255));
            break;
        case PATINVERT:
            if (dc->brush && !dc->brush->hollow) {
                // Goes pixel by pixel because the brush color can vary with position. The clip
                // rectangles must not overlap, or a shared pixel would be XORed more than once.
                for (const RECT& c : clip.region) {
                    RECT i = Intersect(s, c);
                    for (int py = i.top; py < i.bottom; ++py)
                        for (int px = i.left; px < i.right; ++px)
                            XorRegion(clip, RECT{px, py, px + 1, py + 1},
                                      BrushColorAt(*dc->brush, *dc, px, py));
                }
            }
            break;
        default:
            // Other codes paint with the brush. This passes r, not s, because FillWithBrush works
            // from logical coordinates.
            if (dc->brush)
                FillWithBrush(dc, r, *dc->brush);
    }
    return TRUE;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0xFFFFFFFF;
    PlotPixel(ClipOf(dc), x + dc->origin.x, y + dc->origin.y, color & 0xFFFFFF);
    // Dropping the top byte keeps a successful result distinct from 0xFFFFFFFF, which SetPixelV
    // relies on. The color comes back even if clipping hid the pixel.
    return color & 0xFFFFFF;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) {
    return SetPixel(hdc, x, y, color) != 0xFFFFFFFF;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return 0xFFFFFFFF;
    return ReadPixel(ClipOf(dc), x + dc->origin.x, y + dc->origin.y);
}

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop) {
    DeviceContext* d = DcFromHandle(dest);
    if (!d)
        return FALSE;
    // Codes that need no source leave before the source handle is looked up, so it may be null for
    // them.
    if (rop != SRCCOPY && rop != SRCINVERT)
        return PatBlt(dest, x, y, width, height, rop);
    DeviceContext* s = DcFromHandle(source);
    if (!s)
        return FALSE;
    Clip from = ClipOf(s);
    if (!from.surface)
        return FALSE;
    CopyFrom(ClipOf(d), x + d->origin.x, y + d->origin.y, width, height, *from.surface,
             sx + s->origin.x, sy + s->origin.y, rop == SRCINVERT);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, LPCRECT rect) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect || Empty(*rect))
        return FALSE;
    Clip clip = ClipOf(dc);
    const RECT r = Offset(*rect, dc->origin.x, dc->origin.y);
    auto dot = [&](int x, int y) {
        // Picks alternate pixels by the parity of x + y in surface coordinates, so the pattern
        // carries on around corners and a second identical call XORs the same dots away.
        if (((x + y) & 1) == 0)
            XorRegion(clip, RECT{x, y, x + 1, y + 1}, RGB(255, 255, 255));
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both rows coincide, and a second XOR would erase the
        // first.
        if (r.bottom - 1 > r.top)
            dot(x, r.bottom - 1);
    }
    // Skips the top and bottom rows, whose corner dots are already done.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        if (r.right - 1 > r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}
