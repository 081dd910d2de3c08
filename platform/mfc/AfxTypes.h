// The class library's point, size and rectangle: the window system's structures with helpers.
#pragma once

#include "platform/win/WinUser.h"

// Adds constructors and operators but no data or virtual functions, so it keeps POINT's layout and
// can be passed where a POINT is expected.
struct CPoint : POINT {
    CPoint() : POINT{0, 0} {}
    CPoint(int x, int y) : POINT{x, y} {}
    CPoint(POINT p) : POINT(p) {}
    // A point packed in an LPARAM, as mouse messages carry it.
    explicit CPoint(LPARAM l) : POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)} {}
    bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
    CPoint operator-(const POINT& o) const { return CPoint(x - o.x, y - o.y); }
    CPoint operator+(const POINT& o) const { return CPoint(x + o.x, y + o.y); }
};

struct CSize : SIZE {
    CSize() : SIZE{0, 0} {}
    CSize(int cx, int cy) : SIZE{cx, cy} {}
    CSize(SIZE s) : SIZE(s) {}
};

// Right and bottom lie just outside the area: CRect(10, 20, 30, 50) is 20 wide and 30 high, and
// its centre is (20, 35).
struct CRect : RECT {
    CRect() : RECT{0, 0, 0, 0} {}
    CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    CRect(const RECT& r) : RECT(r) {}
    CRect(POINT p, SIZE s) : RECT{p.x, p.y, p.x + s.cx, p.y + s.cy} {}
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division drops the half: left 0 and right 5 give x = 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    // An inverted rectangle counts as empty too.
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Points on the left and top edges are inside, those on the right and bottom edges are not.
    bool PtInRect(POINT p) const { return ::PtInRect(this, p) != 0; }
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void OffsetRect(int dx, int dy) { ::OffsetRect(this, dx, dy); }
    // Moves each side outwards, so a width of 10 with dx = 2 becomes 14.
    void InflateRect(int dx, int dy) { ::InflateRect(this, dx, dy); }
    void DeflateRect(int dx, int dy) { ::InflateRect(this, -dx, -dy); }
    bool operator==(const RECT& o) const { return ::EqualRect(this, &o) != 0; }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }
};
