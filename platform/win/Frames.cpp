// The system's look: 3-D edges, frame controls (buttons, check marks, radio dots, arrows,
// the size grip, the caption close box) and state drawing of bitmaps and text.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/WinUser.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Gdi.h"

using namespace winsys;

namespace {

// Takes r in the context's own coordinates and adds the origin to reach those of the surface. The
// shape helpers here draw through it, so they never add the origin themselves.
void Fill(DeviceContext* dc, const RECT& r, COLORREF c) {
    FillRegion(ClipOf(dc), Offset(r, dc->origin.x, dc->origin.y), c);
}

// One 1-pixel ring: tl colours the top and left sides, br the bottom and right ones.
void Ring(DeviceContext* dc, const RECT& r, COLORREF tl, COLORREF br, UINT sides) {
    // Without this, an empty rectangle would still get lines, as each side is computed from a
    // single edge.
    if (Empty(r))
        return;
    // The top and left sides stop one pixel short, so the top-right and bottom-left corners belong
    // to br. On a 5 x 5 ring, tl covers pixels 0 to 3 of the top row and br all five of the bottom
    // row.
    if (sides & BF_TOP)
        Fill(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, tl);
    if (sides & BF_LEFT)
        Fill(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, tl);
    if (sides & BF_BOTTOM)
        Fill(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, br);
    if (sides & BF_RIGHT)
        Fill(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, br);
}

// Draws a solid arrow centred in r, one row at a time. In a 16 x 16 box there are 16 / 4 + 1 = 5
// rows; pointing down, they are 9, 7, 5, 3 and 1 pixels wide.
void Triangle(DeviceContext* dc, const RECT& r, bool down, COLORREF c) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int size = std::max(2, std::min(w, h) / 4 + 1);  // rows of the arrow
    const int cx = r.left + (w - 1) / 2;
    const int top = r.top + (h - size) / 2;
    for (int i = 0; i < size; ++i) {
        const int half = down ? size - 1 - i : i;
        Fill(dc, RECT{cx - half, top + i, cx + half + 1, top + i + 1}, c);
    }
}

void CheckMark(DeviceContext* dc, int x, int y, COLORREF c) {
    // A 7 x 7 tick, three pixels thick: the top row of each column.
    static const int tops[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        Fill(dc, RECT{x + i, y + tops[i], x + i + 1, y + tops[i] + 3}, c);
}

}  // namespace

// Draws the outer ring, shrinks the working rectangle by one pixel, then does the same for the
// inner ring. Within each ring raised wins if both raised and sunken are given. The caller's
// rectangle changes only with BF_ADJUST.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    const UINT outer = edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER);
    const UINT inner = edge & (BDR_RAISEDINNER | BDR_SUNKENINNER);
    if (outer) {
        if (outer & BDR_RAISEDOUTER)
            Ring(dc, r, SysColor(COLOR_3DLIGHT), SysColor(COLOR_3DDKSHADOW), flags);
        else
            Ring(dc, r, SysColor(COLOR_3DSHADOW), SysColor(COLOR_3DHIGHLIGHT), flags);
        // Shrinks even where flags left out some sides, so the inner ring and the middle keep the
        // same place whichever sides are drawn.
        InflateRect(&r, -1, -1);
    }
    if (inner) {
        if (inner & BDR_RAISEDINNER)
            Ring(dc, r, SysColor(COLOR_3DHIGHLIGHT), SysColor(COLOR_3DSHADOW), flags);
        else
            Ring(dc, r, SysColor(COLOR_3DDKSHADOW), SysColor(COLOR_3DLIGHT), flags);
        InflateRect(&r, -1, -1);
    }
    // Runs after both rings, so the fill covers only what they left inside.
    if (flags & BF_MIDDLE)
        Fill(dc, r, SysColor(COLOR_BTNFACE));
    if (flags & BF_ADJUST)
        *rect = r;
    return TRUE;
}

// Draws the control that type and state describe, and returns FALSE with nothing drawn for a type
// it does not handle. It works on a copy of the rectangle, so the caller's stays as it was.
BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc || !rect)
        return FALSE;
    RECT r = *rect;
    const bool inactive = (state & DFCS_INACTIVE) != 0;
    const bool pushed = (state & DFCS_PUSHED) != 0;
    const COLORREF face = SysColor(COLOR_BTNFACE);
    // The push-button body shared by buttons, scroll arrows and caption buttons: a raised edge
    // normally, a single flat shadow ring while pushed.
    auto button = [&](RECT b) {
        Fill(dc, b, face);
        if (pushed) {
            Ring(dc, b, SysColor(COLOR_3DSHADOW), SysColor(COLOR_3DSHADOW), BF_RECT);
        } else {
            DrawEdge(hdc, &b, EDGE_RAISED, BF_RECT);
        }
    };
    if (type == DFC_BUTTON) {
        if (state & DFCS_BUTTONPUSH) {
            button(r);
            return TRUE;
        }
        const COLORREF inside = inactive ? face : SysColor(COLOR_WINDOW);
        const COLORREF mark = inactive ? SysColor(COLOR_GRAYTEXT) : SysColor(COLOR_WINDOWTEXT);
        // The low four bits hold the kind of button as a value, not as separate flags, so they are
        // compared as a whole.
        if ((state & 0xF) == DFCS_BUTTONRADIO) {
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    // The distance to the centre of a fixed 12 x 12 circle picks the ring. Pixel
                    // (0, 5) is 5.5 away and falls in the outer ring, (5, 5) is 0.7 away and
                    // belongs to the dot, and the corner (0, 0) at 7.8 is left unpainted.
                    const double d = std::hypot(x - 5.5, y - 5.5);
                    // The diagonal splits the rings into a dark upper left and a light lower
                    // right, which makes the circle look sunken.
                    const bool topLeft = x + y < 11;
                    COLORREF c;
                    if (d > 6.0)
                        continue;
                    if (d > 5.0)
                        c = topLeft ? SysColor(COLOR_3DSHADOW) : SysColor(COLOR_3DHIGHLIGHT);
                    else if (d > 4.0)
                        c = topLeft ? SysColor(COLOR_3DDKSHADOW) : SysColor(COLOR_3DLIGHT);
                    else
                        c = (state & DFCS_CHECKED) && d <= 2.0 ? mark : inside;
                    Fill(dc, RECT{r.left + x, r.top + y, r.left + x + 1, r.top + y + 1}, c);
                }
            return TRUE;
        }
        // A fixed 13 x 13 box at the top left of the rectangle. BF_ADJUST takes two pixels off
        // each side, and the 9 x 9 left over holds the 7 x 7 tick with a margin of one.
        RECT box{r.left, r.top, r.left + 13, r.top + 13};
        DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
        Fill(dc, box, inside);
        if (state & DFCS_CHECKED)
            CheckMark(dc, box.left + 1, box.top + 1, mark);
        return TRUE;
    }
    if (type == DFC_SCROLL) {
        if (state & DFCS_SCROLLSIZEGRIP) {
            Fill(dc, r, face);
            // Diagonal ridges from the bottom-right corner: light, then two shadow lines.
            const int size = std::min(r.right - r.left, r.bottom - r.top);
            for (int k = 1; k < size; ++k) {
                // k is the diagonal's distance from the corner: 1 is light, 2 and 3 are shadow, 4
                // is skipped as a gap, and 5 starts the next ridge.
                const int phase = k % 4;
                if (phase == 0)
                    continue;
                const COLORREF c =
                    phase == 1 ? SysColor(COLOR_3DHIGHLIGHT) : SysColor(COLOR_3DSHADOW);
                for (int i = 0; i <= k - 1; ++i) {
                    const int x = r.right - k + i, y = r.bottom - 1 - i;
                    if (x >= r.left && y >= r.top)
                        Fill(dc, RECT{x, y, x + 1, y + 1}, c);
                }
            }
            return TRUE;
        }
        button(r);
        RECT inner = r;
        if (pushed)
            OffsetRect(&inner, 1, 1);
        const bool down = (state & 0xF) == DFCS_SCROLLDOWN || (state & 0xF) == DFCS_SCROLLCOMBOBOX;
        if (inactive) {
            // The highlight copy, one pixel down and right, goes first so that the shadow arrow
            // covers it and only a light rim shows, giving the etched look.
            Triangle(dc, Offset(inner, 1, 1), down, SysColor(COLOR_3DHIGHLIGHT));
            Triangle(dc, inner, down, SysColor(COLOR_3DSHADOW));
        } else {
            Triangle(dc, inner, down, SysColor(COLOR_BTNTEXT));
        }
        return TRUE;
    }
    if (type == DFC_CAPTION) {
        button(r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        // The cross is n rows high: a 16 x 14 button gives 14 - 7 = 7. Each row gets a two-pixel
        // dash from either stroke; in row 0 they start at x0 and x0 + 5.
        const int n = std::max(2, std::min(w, h) - 7);
        const int x0 = r.left + (w - n) / 2, y0 = r.top + (h - n) / 2 + (pushed ? 1 : 0);
        const COLORREF c = inactive ? SysColor(COLOR_GRAYTEXT) : SysColor(COLOR_BTNTEXT);
        for (int i = 0; i < n; ++i) {
            Fill(dc, RECT{x0 + i, y0 + i, x0 + i + 2, y0 + i + 1}, c);
            Fill(dc, RECT{x0 + n - 1 - i - 1, y0 + i, x0 + n - i, y0 + i + 1}, c);
        }
        return TRUE;
    }
    return FALSE;
}

// Draws a bitmap or a text, plain or greyed. The brush, the callback and the WPARAM are ignored,
// and kinds other than DST_BITMAP and DST_TEXT return FALSE.
BOOL DrawStateA(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM, int x, int y, int cx, int cy,
                UINT flags) {
    DeviceContext* dc = DcFromHandle(hdc);
    if (!dc)
        return FALSE;
    const UINT kind = flags & 0xF;
    const bool disabled = (flags & DSS_DISABLED) != 0;
    if (kind == DST_BITMAP) {
        auto bm = ObjectFromHandle(reinterpret_cast<HGDIOBJ>(data));
        if (!bm || !bm->bitmap)
            return FALSE;
        const Surface& src = *bm->bitmap;
        // A size of zero or less means the bitmap's own. A larger one does not stretch the
        // picture, because the loops and the copy stop at its edges.
        if (cx <= 0)
            cx = src.width;
        if (cy <= 0)
            cy = src.height;
        Clip clip = ClipOf(dc);
        // CopyFrom and PlotPixel are given surface coordinates, so the origin is added here.
        const int sx = x + dc->origin.x, sy = y + dc->origin.y;
        if (!disabled) {
            CopyFrom(clip, sx, sy, std::min(cx, src.width), std::min(cy, src.height), src, 0, 0);
            return TRUE;
        }
        // Embossed: the dark pixels of the picture, in highlight offset by one, then shadow.
        for (int pass = 0; pass < 2; ++pass)
            for (int py = 0; py < std::min(cy, src.height); ++py)
                for (int px = 0; px < std::min(cx, src.width); ++px) {
                    const BYTE* p = src.at(px, py);
                    // Only pixels whose channels average below 160 count as dark: a grey of 192
                    // sums to 576 and is skipped, one of 128 sums to 384 and is drawn.
                    if (p[0] + p[1] + p[2] >= 3 * 160)
                        continue;
                    const int o = pass == 0 ? 1 : 0;
                    PlotPixel(clip, sx + px + o, sy + py + o,
                              pass == 0 ? SysColor(COLOR_3DHIGHLIGHT) : SysColor(COLOR_3DSHADOW));
                }
        return TRUE;
    }
    if (kind == DST_TEXT) {
        const char* text = reinterpret_cast<const char*>(data);
        if (!text)
            return FALSE;
        // Mode and colour belong to the caller's context, so both are saved here and put back
        // after drawing.
        const int oldMode = SetBkMode(hdc, TRANSPARENT);
        const COLORREF oldColor = GetTextColor(hdc);
        if (disabled) {
            SetTextColor(hdc, SysColor(COLOR_3DHIGHLIGHT));
            // The highlight copy must come before the shadow text, which then overlaps it. Enabled
            // text skips this and keeps the context's current colour.
            TextOutA(hdc, x + 1, y + 1, text, -1);
            SetTextColor(hdc, SysColor(COLOR_3DSHADOW));
        }
        TextOutA(hdc, x, y, text, -1);
        SetTextColor(hdc, oldColor);
        SetBkMode(hdc, oldMode);
        return TRUE;
    }
    return FALSE;
}
