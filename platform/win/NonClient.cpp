// The parts of a window the system draws: frame, caption with its title and close box, client
// edge and the vertical scroll bar; hit testing of those parts; the scroll-bar interface.
#include <algorithm>
#include <cstring>

#include "platform/win/Desktop.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Font.h"
#include "platform/win/detail/Gdi.h"
#include "platform/win/detail/ScrollBar.h"

namespace winsys {

namespace {

// Each font is made once and kept for the life of the process, so callers select it but must not
// delete it.
HFONT CaptionFont(bool small) {
    static HFONT normal = nullptr, tool = nullptr;
    HFONT& f = small ? tool : normal;
    if (!f) {
        const LOGFONTA lf = DialogLogFont(FW_BOLD);
        f = CreateFontIndirectA(&lf);
    }
    return f;
}

// The highest position that still shows a full page. With 0 to 99 and a page of 10 it is 99 - 9 =
// 90; a page of 0 or 1 allows 99. A page larger than the range gives min, so the result is never
// below min and is valid as an upper bound for std::clamp.
int MaxPos(const ScrollBarState& s) {
    return std::max(s.min, s.max - std::max(0, s.page - 1));
}

// Screen coordinates, shared by drawing and hit testing so that the visible box and the clickable
// one agree. The box sits 2 pixels inside the caption and is 2 wider than high: a caption 18 high
// gives 16 by 14. Without WS_SYSMENU the result is empty.
RECT CloseBoxRect(const Window* w) {
    RECT cap = CaptionScreenRect(w);
    if (Empty(cap) || !(w->style & WS_SYSMENU))
        return RECT{};
    const int h = cap.bottom - cap.top - 4;
    return RECT{cap.right - 2 - (h + 2), cap.top + 2, cap.right - 2, cap.top + 2 + h};
}

}  // namespace

// One disabled arrow leaves the bar as a whole enabled, with its thumb; it takes both arrows, or a
// disabled window, to turn it off.
bool ScrollBarEnabled(const Window* w) {
    return (w->vscroll.disabledArrows & ESB_DISABLE_BOTH) != ESB_DISABLE_BOTH &&
           !(w->style & WS_DISABLED);
}

// Works out the parts of the bar in screen coordinates from the current scroll state. Drawing and
// ScrollPosForThumbTop both build on it, so a change to the thumb formula must be matched in its
// inverse there.
ScrollGeometry VScrollGeometry(const Window* w) {
    ScrollGeometry g;
    g.bar = VScrollScreenRect(w);
    if (Empty(g.bar))
        return g;
    const int height = g.bar.bottom - g.bar.top;
    // A bar too short for two full arrows is split in half between them, so they never overlap.
    const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), height / 2);
    g.up = RECT{g.bar.left, g.bar.top, g.bar.right, g.bar.top + arrow};
    g.down = RECT{g.bar.left, g.bar.bottom - arrow, g.bar.right, g.bar.bottom};
    g.troughTop = g.up.bottom;
    g.troughLength = g.down.top - g.up.bottom;
    const ScrollBarState& s = w->vscroll;
    const int range = s.max - s.min + 1;
    // No thumb when there is a single position, when the bar is off, or when the trough can't hold
    // the minimum thumb of 8 pixels.
    if (range <= 1 || !ScrollBarEnabled(w) || g.troughLength < 8)
        return g;
    // The thumb takes the same share of the trough as the page takes of the range: a trough of
    // 200, a range of 100 and a page of 10 give 20 pixels. Without a page the system's thumb
    // height is used.
    g.thumbLength =
        s.page > 0 ? std::max(8, g.troughLength * s.page / range) : GetSystemMetrics(SM_CYVTHUMB);
    g.thumbLength = std::min(g.thumbLength, g.troughLength);
    const int span = MaxPos(s) - s.min;
    // During a drag the thumb follows the tracked position, while pos keeps its own value.
    const int pos = s.tracking ? s.trackPos : s.pos;
    const int travel = g.troughLength - g.thumbLength;
    // The thumb's top moves over travel, not over the whole trough. With travel 180, span 90 and
    // position 45 the offset is 180 * 45 / 90 = 90. The product is taken in 64 bits because a
    // large range would overflow an int; a span of 0 would divide by zero.
    const int offset = span > 0
                           ? static_cast<int>(static_cast<long long>(travel) *
                                              (std::clamp(pos, s.min, MaxPos(s)) - s.min) / span)
                           : 0;
    g.thumb =
        RECT{g.bar.left, g.troughTop + offset, g.bar.right, g.troughTop + offset + g.thumbLength};
    g.hasThumb = true;
    return g;
}

// The inverse of the offset in VScrollGeometry; thumbTop is in screen coordinates, and a thumb
// dragged past either end is held at that end. Adding half the travel rounds to the nearest
// position: with travel 180 and span 90, an offset of 91 gives (8190 + 90) / 180 = 46.
int ScrollPosForThumbTop(const Window* w, int thumbTop) {
    ScrollGeometry g = VScrollGeometry(w);
    const ScrollBarState& s = w->vscroll;
    const int travel = g.troughLength - g.thumbLength;
    // A thumb that fills the trough can't move, and the division below needs a positive travel.
    if (travel <= 0)
        return s.min;
    const int offset = std::clamp(thumbTop - g.troughTop, 0, travel);
    const int span = MaxPos(s) - s.min;
    return s.min + static_cast<int>((static_cast<long long>(offset) * span + travel / 2) / travel);
}

// Draws from the outside in: r starts as the whole window and shrinks past each part, so the order
// of the blocks decides where the next one lands.
void DrawNonClient(Window* w) {
    if (w == Root())
        return;
    Insets in = InsetsOf(w);
    if (!in.frame && !in.edge && !in.vscroll && !in.caption && !in.menu)
        return;
    HDC hdc = CreateWindowDc(w->handle, false, nullptr);
    // The clip holds screen coordinates, so the client rectangle is taken out of it unshifted,
    // whereas the drawing below is relative to the window's corner and goes through local().
    DeviceContext* dc = DcFromHandle(hdc);
    // Nothing of the client area is touched.
    dc->clip = SubtractRect(dc->clip, ClientScreenRect(w));
    const RECT screen = WindowScreenRect(w);
    auto local = [&](RECT r) { return Offset(r, -screen.left, -screen.top); };
    RECT r{0, 0, screen.right - screen.left, screen.bottom - screen.top};
    if (in.frame == 1) {
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&r, -1, -1);
    } else if (in.frame == 3) {
        // EDGE_RAISED is two pixels wide and BF_ADJUST moves r inside it; the line of button face
        // adds the third pixel of the frame.
        DrawEdge(hdc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        FrameRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
        InflateRect(&r, -1, -1);
    }
    if (in.caption) {
        const bool active = GetActiveWindow() == w->handle;
        RECT cap = local(CaptionScreenRect(w));
        FillRect(hdc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        SelectObject(hdc, CaptionFont((w->exStyle & WS_EX_TOOLWINDOW) != 0));
        SetBkMode(hdc, TRANSPARENT);
        SetTextColor(hdc, SysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        RECT text{cap.left + 3, cap.top, cap.right - 2, cap.bottom};
        RECT box = CloseBoxRect(w);
        if (!Empty(box)) {
            // The title ends 2 pixels short of the close box, so a long one is cut off there and
            // doesn't run under it.
            text.right = local(box).left - 2;
            RECT b = local(box);
            DrawFrameControl(hdc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
        }
        DrawTextA(hdc, w->text.c_str(), -1, &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        // The client edge must start below the caption; the menu bar then moves the top down by
        // its own height.
        r.top = cap.bottom;
    }
    if (in.menu) {
        DrawMenuBarOf(w, hdc);
        r.top += in.menu;
    }
    if (in.edge)
        DrawEdge(hdc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (in.vscroll) {
        ScrollGeometry g = VScrollGeometry(w);
        const bool enabled = ScrollBarEnabled(w);
        RECT up = local(g.up), down = local(g.down);
        RECT trough{up.left, up.bottom, up.right, down.top};
        // The trough is a checkerboard of face and highlight.
        auto checker = std::make_shared<GdiObject>();
        // This brush has no handle and goes straight to FillWithBrush, so the shared pointer alone
        // frees it. Its 2 by 2 tile has highlight on one diagonal and button face on the other.
        checker->kind = GdiObject::Kind::Brush;
        checker->pattern = std::make_shared<Surface>(2, 2, SysColor(COLOR_BTNFACE));
        checker->pattern->set(0, 0, SysColor(COLOR_3DHIGHLIGHT));
        checker->pattern->set(1, 1, SysColor(COLOR_3DHIGHLIGHT));
        FillWithBrush(dc, trough, *checker);
        // An arrow is greyed for its own bit or because the whole bar is off.
        const UINT d = w->vscroll.disabledArrows;
        DrawFrameControl(hdc, &up, DFC_SCROLL,
                         DFCS_SCROLLUP | (!enabled || (d & ESB_DISABLE_UP) ? DFCS_INACTIVE : 0));
        DrawFrameControl(
            hdc, &down, DFC_SCROLL,
            DFCS_SCROLLDOWN | (!enabled || (d & ESB_DISABLE_DOWN) ? DFCS_INACTIVE : 0));
        // Drawn after the trough, which has just been filled over its full length.
        if (g.hasThumb) {
            RECT thumb = local(g.thumb);
            DrawFrameControl(hdc, &thumb, DFC_BUTTON, DFCS_BUTTONPUSH);
        }
    }
    ReleaseDC(w->handle, hdc);
}

// Takes a screen point. The order matters: the close box lies inside the caption and would never
// be reported if the caption were tested first. What is in the window but in none of the parts
// counts as border.
LRESULT NonClientHitTest(Window* w, POINT p) {
    if (w == Root())
        return HTCLIENT;
    if (!Contains(WindowScreenRect(w), p))
        return HTNOWHERE;
    if (Contains(ClientScreenRect(w), p))
        return HTCLIENT;
    if (Contains(VScrollScreenRect(w), p))
        return HTVSCROLL;
    if (Contains(CloseBoxRect(w), p))
        return HTCLOSE;
    if (Contains(CaptionScreenRect(w), p))
        return HTCAPTION;
    if (Contains(MenuBarScreenRect(w), p))
        return HTMENU;
    return HTBORDER;
}

}  // namespace winsys

using namespace winsys;

namespace {

void RedrawBar(Window* w, BOOL redraw) {
    // Without the redraw flag or the bar style only the stored state changes. When the bar is
    // drawn at once, the comma keeps clearing the flag under the same condition; otherwise the
    // flag stays set for a later paint.
    if (redraw && (w->style & WS_VSCROLL)) {
        w->frameDirty = true;
        // Headless, the bar is drawn when the screen is next read, like every other paint.
        if (IsVisibleChain(w) && desktop::CurrentDisplay())
            DrawNonClient(w), w->frameDirty = false;
    }
}

}  // namespace

// Range, page and position are taken in that order because each is limited by the ones before it.
// The return value is the position after limiting; 0 also stands for a bad window, null info or
// another bar.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
    Window* w = FromHandle(hwnd);
    if (!w || !info || bar != SB_VERT)
        return 0;
    ScrollBarState& s = w->vscroll;
    if (info->fMask & SIF_RANGE) {
        s.min = info->nMin;
        s.max = std::max(info->nMin, info->nMax);
    }
    // A page can't exceed the range: 150 on a range of 0 to 99 becomes 100, which leaves 0 as the
    // only position.
    if (info->fMask & SIF_PAGE)
        s.page = static_cast<int>(std::min<UINT>(info->nPage, s.max - s.min + 1));
    if (info->fMask & SIF_POS)
        s.pos = info->nPos;
    // Done whatever the mask says, since a smaller range or larger page can strand the old
    // position. With 0 to 99 and a page of 10, position 95 becomes 90.
    s.pos = std::clamp(s.pos, s.min, MaxPos(s));
    RedrawBar(w, redraw);
    return s.pos;
}

// Writes only the fields the mask asks for and leaves the rest of the caller's structure as it
// was.
BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
    Window* w = FromHandle(hwnd);
    if (!w || !info || bar != SB_VERT)
        return FALSE;
    const ScrollBarState& s = w->vscroll;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.min;
        info->nMax = s.max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = static_cast<UINT>(s.page);
    if (info->fMask & SIF_POS)
        info->nPos = s.pos;
    // Outside a drag the tracked position is reported as the plain position.
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.tracking ? s.trackPos : s.pos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
    Window* w = FromHandle(hwnd);
    if (!w || bar != SB_VERT)
        return 0;
    // Read before the call below, which overwrites it: the result is the previous position, not
    // the new one.
    const int old = w->vscroll.pos;
    SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
    SetScrollInfo(hwnd, bar, &si, redraw);
    return old;
}

int GetScrollPos(HWND hwnd, int bar) {
    Window* w = FromHandle(hwnd);
    return w && bar == SB_VERT ? w->vscroll.pos : 0;
}

// Only the range bit is set, so the page stays as it is and SetScrollInfo pulls the position into
// the new range.
BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
    SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
    return FromHandle(hwnd) && SetScrollInfo(hwnd, bar, &si, redraw) >= 0 ? TRUE : FALSE;
}

// Either pointer may be null when the caller wants just one end.
BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
    Window* w = FromHandle(hwnd);
    if (!w || bar != SB_VERT)
        return FALSE;
    if (minPos)
        *minPos = w->vscroll.min;
    if (maxPos)
        *maxPos = w->vscroll.max;
    return TRUE;
}

// FALSE also means that the arrows were already in the requested state, in which case nothing is
// redrawn.
BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
    Window* w = FromHandle(hwnd);
    if (!w || (bar != SB_VERT && bar != SB_BOTH))
        return FALSE;
    if (w->vscroll.disabledArrows == arrows)
        return FALSE;
    w->vscroll.disabledArrows = arrows & ESB_DISABLE_BOTH;
    RedrawBar(w, TRUE);
    return TRUE;
}
