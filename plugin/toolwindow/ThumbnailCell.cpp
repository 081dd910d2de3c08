/*
 * Paints one row as a number box on the left and a thumbnail on the right, and reports mouse
 * clicks to the parent window. The size given to create decides the picture: 0 × 0 shows the
 * missing-thumbnail bitmap, any other size a dotted frame that setThumbnail's pixels later cover.
 * A clicked row selects itself at once, while deselecting the previous row is left to the parent,
 * which learns of the click from a posted WM_COMMAND.
 */
#include "plugin/toolwindow/ThumbnailCell.h"

#include <string>

#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/ToolWindowResources.h"

namespace {

constexpr UINT kDotPatternBitmap = 120;        // 8 × 8, behind a thumbnail still to come
constexpr UINT kMissingThumbnailBitmap = 131;  // 55 × 37, a row without thumbnail
constexpr UINT kPointingHandCursor = 123;

constexpr int kThumbnailBoxHeight = 36;

// The static string keeps the registered name alive, so the returned pointer stays valid. Without
// CS_DBLCLKS Windows would send the window no double-click messages.
const char* cellClass() {
    static std::string name;
    if (name.empty()) {
        name = AfxRegisterWndClass(
            CS_PARENTDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
            LoadCursor(toolWindowResources(), MAKEINTRESOURCE(ids::kPointingHandCursor)),
            GetSysColorBrush(COLOR_MENU), LoadIcon(nullptr, IDI_APPLICATION));
    }
    return name.c_str();
}

// Queued rather than sent, so the parent acts after the mouse handler is done. The low word
// carries the row, the high word 0 for a click and 1 for a double click.
void postToParent(const CWnd& cell, WORD id, WORD notification) {
    ::PostMessageA(::GetParent(cell.m_hWnd), WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

}  // namespace

BEGIN_MESSAGE_MAP(ThumbnailCell, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONDBLCLK()
END_MESSAGE_MAP()

ThumbnailCell::ThumbnailCell() {
    labelFont_.CreateFont(13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                          DEFAULT_PITCH | FF_SWISS, "Arial");
}

BOOL ThumbnailCell::create(const RECT& rect, CWnd* panel, int width, int height,
                           std::uint16_t rowIndex) {
    thumbWidth = width;
    thumbHeight = height;
    index = rowIndex;
    label = std::to_string(rowIndex + 1);
    return CreateEx(0, cellClass(), "", WS_CHILD, rect, panel, rowIndex);
}

void ThumbnailCell::setSelected(bool on) {
    selected = on;
    repaintNow();
}

void ThumbnailCell::setThumbnail(std::vector<std::uint8_t> pixels) {
    // A 72 × 36 thumbnail needs 72 × 36 × 3 = 7776 bytes. On a mismatch rgb keeps what it had.
    const auto expected = static_cast<std::size_t>(thumbWidth) * thumbHeight * 3;
    if (pixels.size() == expected) {
        rgb = std::move(pixels);
    }
    repaintNow();
}

void ThumbnailCell::repaintNow() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ThumbnailCell::OnPaint() {
    CPaintDC dc(this);
    RECT client;
    GetClientRect(&client);
    paintNumberBox(dc, client);

    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush body(GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* oldPen = dc.SelectObject(&black);
    CBrush* oldBrush = dc.SelectObject(&body);
    // Rectangle leaves out its right and bottom edges, so the + 1 puts the right border just
    // outside the client area, where it is clipped.
    dc.Rectangle(34, client.top, client.right + 1, client.bottom);
    if (selected) {
        CPen highlightPen(PS_SOLID, 1, GetSysColor(COLOR_HIGHLIGHT));
        CBrush highlight(GetSysColor(COLOR_HIGHLIGHT));
        dc.SelectObject(&highlightPen);
        dc.SelectObject(&highlight);
        dc.Rectangle(36, client.top + 2, client.right - 1, client.bottom - 2);
        // The highlight pen and brush die with this block and must be out of the device context
        // before that.
        dc.SelectObject(&black);
        dc.SelectObject(&body);
    }
    paintThumbnail(dc);
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

void ThumbnailCell::paintNumberBox(CDC& dc, const RECT& client) {
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
    RECT outer{client.left + 1, client.top + 1, client.left + 34, client.bottom - 1};
    dc.Draw3dRect(&outer, highlight, shadow);
    RECT inner{outer.left + 3, outer.top + 12, outer.right - 3, outer.bottom - 12};
    dc.Draw3dRect(&inner, shadow, highlight);

    RECT text{inner.left + 1, inner.top + 2, inner.right - 2, inner.bottom - 2};
    CFont* oldFont = dc.SelectObject(&labelFont_);
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.DrawText(label, &text, DT_CENTER | DT_TOP);
    dc.SelectObject(oldFont);
}

void ThumbnailCell::paintThumbnail(CDC& dc) {
    if (thumbWidth == 0 && thumbHeight == 0) {
        CBitmap missing;
        if (missing.Attach(::CreateMappedBitmap(toolWindowResources(), ids::kMissingThumbnailBitmap,
                                                0, nullptr, 0))) {
            dc.DrawState(CPoint(37, 4), CSize(55, 36), &missing, DST_BITMAP | DSS_NORMAL);
        }
        return;
    }
    // Centres the thumbnail in the box: a height of 20 gives (36 - 20) / 2 + 3 = 11, the full 36
    // gives 3.
    const int top = (kThumbnailBoxHeight - thumbHeight) / 2 + 3;
    CBitmap dots;
    CBrush pattern;
    if (dots.Attach(
            ::CreateMappedBitmap(toolWindowResources(), ids::kDotPatternBitmap, 0, nullptr, 0))) {
        pattern.CreatePatternBrush(&dots);
    } else {
        pattern.CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    }
    CBrush* oldBrush = dc.SelectObject(&pattern);
    // One pixel of frame on each side: at width 72 the frame runs from x = 37 to 110 and the
    // pixels from 38 to 109.
    dc.Rectangle(37, top, thumbWidth + 39, thumbHeight + top + 2);
    dc.SelectObject(oldBrush);
    if (rgb.empty()) {
        return;
    }
    // At most 72 × 36 pixels: set one by one.
    const std::uint8_t* p = rgb.data();
    for (int r = 0; r < thumbHeight; ++r) {
        for (int c = 0; c < thumbWidth; ++c, p += 3) {
            dc.SetPixel(38 + c, top + 1 + r, RGB(p[0], p[1], p[2]));
        }
    }
}

void ThumbnailCell::OnLButtonDown(UINT flags, CPoint point) {
    if (!selected) {
        setSelected(true);
        postToParent(*this, index, 0);
    }
    CWnd::OnLButtonDown(flags, point);
}

void ThumbnailCell::OnLButtonDblClk(UINT flags, CPoint point) {
    // The first press of the pair went through OnLButtonDown; if it selected the row, its click
    // report is queued ahead of this one.
    postToParent(*this, index, 1);
    CWnd::OnLButtonDblClk(flags, point);
}
