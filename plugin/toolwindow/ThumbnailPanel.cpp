/*
 * Stacks the rows as child windows in one tall column and scrolls by moving them. contentHeight is
 * the column's height in pixels and scrollOffset the part scrolled out at the top; populate resets
 * both and rebuilds the rows. Scroll bar, wheel and resizing shift the rows through scrollBy,
 * which keeps offset, bar and windows in step. Clicks on rows arrive in OnCommand, which moves the
 * selection and posts a command to the parent.
 */
#include "plugin/toolwindow/ThumbnailPanel.h"

#include <algorithm>
#include <cmath>

#include "plugin/toolwindow/SharedWindowClass.h"
#include "plugin/toolwindow/ThumbnailCell.h"

namespace {

// These two must match the notification numbers that ThumbnailCell posts.
constexpr WORD kRowClicked = 0;
constexpr WORD kRowDoubleClicked = 1;
constexpr WORD kLocateCommand = 9000;
constexpr int kRowRight = 3000;  // wider than any panel: clipped

}  // namespace

BEGIN_MESSAGE_MAP(ThumbnailPanel, CWnd)
ON_WM_SIZE()
ON_WM_VSCROLL()
END_MESSAGE_MAP()

ThumbnailPanel::~ThumbnailPanel() {
    deleteCells();
}

BOOL ThumbnailPanel::create(const RECT& rect, CWnd* parent, UINT id) {
    controlId = id;
    contentHeight = 0;
    scrollEnabled = false;
    const BOOL made = CreateEx(0, sharedWindowClass(), "", WS_CHILD | WS_VSCROLL, rect, parent, id);
    EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
    return made;
}

int ThumbnailPanel::clientHeight() const {
    RECT client{};
    GetClientRect(&client);
    return client.bottom - client.top;
}

// Returns how many pixels can be scrolled out of view. Beyond kMaxScrollRange the bar works in
// coarser units: a range of twice the limit gives a scrollScale of 0.5 bar units per pixel. With
// nothing to scroll, the bar's range stays as it was.
std::int32_t ThumbnailPanel::updateRange(int height, BOOL redraw) {
    const std::int32_t range = contentHeight - height;
    int maximum = range;
    scrollScale = 1.0;
    if (range > kMaxScrollRange) {
        scrollScale = static_cast<double>(kMaxScrollRange) / range;
        maximum = kMaxScrollRange;
    }
    if (range > 0) {
        SetScrollRange(SB_VERT, 0, maximum, redraw);
    }
    return range;
}

// The panel owns its cells through raw pointers. WM_CLOSE makes the window go first, while its
// object still exists to handle the messages of its destruction.
void ThumbnailPanel::deleteCells() {
    for (ThumbnailCell* cell : cells) {
        if (cell->m_hWnd != nullptr) {
            cell->SendMessage(WM_CLOSE);
        }
        delete cell;
    }
    cells.clear();
}

void ThumbnailPanel::populate(const std::vector<ThumbnailSize>& sizes) {
    const std::size_t n = std::min(sizes.size(), kMaxRows);
    // No rows give -1, which is below any client height, so the bar ends up disabled.
    contentHeight = kRowPitch * static_cast<std::int32_t>(n) - 1;
    const int h = clientHeight();
    scrollOffset = 0;
    if (h < contentHeight) {
        EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
        scrollEnabled = true;
        updateRange(h, FALSE);
        SetScrollPos(SB_VERT, 0, TRUE);
    } else {
        EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
        scrollEnabled = false;
    }

    deleteCells();
    cells.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const int top = kRowPitch * static_cast<int>(i);
        // Neighbouring rows overlap by one pixel line, so the bottom border of one falls on the
        // top border of the next.
        const RECT row{0, top - 1, kRowRight, top + kRowPitch};
        auto* cell = new ThumbnailCell;
        // Stored before its window is made, so deleteCells frees the cell even if create fails.
        cells.push_back(cell);
        cell->create(row, this, sizes[i].width, sizes[i].height, static_cast<std::uint16_t>(i));
        cell->ShowWindow(SW_SHOW);
    }
    if (n > 0) {
        // Selecting directly posts no click report, so refresh fills the info panel for the first
        // image itself. An empty list leaves selectedIndex unchanged, which is why its users
        // compare it with the list size.
        cells[0]->setSelected(true);
        selectedIndex = 0;
    }
}

// A positive d moves the rows down, towards the start of the list: at offset 100, d = 30 leaves
// 70. Nothing is limited here, so callers must keep the offset within the range. ScrollWindow
// without a rectangle moves the child windows too.
void ThumbnailPanel::scrollBy(int d) {
    scrollOffset -= d;
    SetScrollPos(SB_VERT, static_cast<int>(scrollOffset * scrollScale), TRUE);
    RECT client{};
    GetClientRect(&client);
    ScrollWindow(0, d, nullptr, &client);
}

void ThumbnailPanel::OnSize(UINT type, int cx, int cy) {
    CWnd::OnSize(type, cx, cy);
    const int h = cy;
    if (h >= contentHeight) {
        if (scrollOffset > 0) {
            scrollBy(scrollOffset);  // the rows go back to their places
        }
        SetScrollPos(SB_VERT, 0, FALSE);
        EnableScrollBar(SB_VERT, ESB_DISABLE_BOTH);
        scrollEnabled = false;
        scrollOffset = 0;
        return;
    }
    const std::int32_t range = updateRange(h, FALSE);
    // A taller panel may reach past the last row: with content 500, offset 200 and a new height of
    // 350 the range is 150, so the rows move down by 50 to close the gap.
    if (scrollOffset > range) {
        scrollBy(scrollOffset - range);
    }
    SetScrollPos(SB_VERT, static_cast<int>(scrollOffset * scrollScale), FALSE);
    EnableScrollBar(SB_VERT, ESB_ENABLE_BOTH);
    scrollEnabled = true;
}

void ThumbnailPanel::OnVScroll(UINT code, UINT pos, CScrollBar* bar) {
    scrollRequest(code, pos);
    CWnd::OnVScroll(code, pos, bar);
}

void ThumbnailPanel::scrollRequest(UINT code, UINT pos) {
    const int h = clientHeight();
    // Pixels still hidden below: content 500, offset 200 and height 250 leave 50, so a page down
    // moves by 50 and not by 250.
    const std::int32_t rest = contentHeight - scrollOffset - h;
    switch (code) {
        case SB_LINEUP:
            if (scrollOffset > 0) {
                scrollBy(std::min(scrollOffset, kRowPitch));
            }
            break;
        case SB_LINEDOWN:
            if (rest > 0) {
                scrollBy(-std::min(rest, kRowPitch));
            }
            break;
        case SB_PAGEUP:
            if (scrollOffset > 0) {
                scrollBy(std::min(scrollOffset, h));
            }
            break;
        case SB_PAGEDOWN:
            if (rest > 0) {
                scrollBy(-std::min(rest, h));
            }
            break;
        case SB_TOP:
            if (scrollOffset > 0) {
                scrollBy(scrollOffset);
            }
            break;
        case SB_BOTTOM:
            if (rest > 0) {
                scrollBy(-rest);
            }
            break;
        case SB_THUMBTRACK: {
            if (!scrollEnabled) {
                break;
            }
            // The bar's end is the content's end: the scale's rounding must not leave the
            // last pixels of the last row hidden.
            const std::int32_t range = contentHeight - h;
            int maximum = 0, minimum = 0;
            GetScrollRange(SB_VERT, &minimum, &maximum);
            const int p = static_cast<int>(pos);
            // Turns bar units back into pixels: at a scale of 0.5, position 100 means pixel 200.
            const double target = p >= maximum ? range : std::trunc(p / scrollScale);
            const auto offset = static_cast<std::int32_t>(std::clamp<double>(target, 0, range));
            if (offset != scrollOffset) {
                scrollBy(scrollOffset - offset);
            }
            break;
        }
        default:  // thumb released, end of scrolling
            break;
    }
}

BOOL ThumbnailPanel::handleWheel(UINT, short delta, CPoint) {
    if (scrollEnabled) {
        // One line per wheel message, whatever its size.
        scrollRequest(delta > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    }
    return TRUE;
}

BOOL ThumbnailPanel::OnCommand(WPARAM wParam, LPARAM lParam) {
    const WORD row = LOWORD(wParam);
    const WORD notification = HIWORD(wParam);
    // A row reports a click only once it has selected itself; a report from a row of an
    // earlier filling (still queued when the rows were replaced) finds it unselected.
    if (row < cells.size()) {
        if (notification == kRowClicked && cells[row]->selected) {
            if (selectedIndex != row && selectedIndex < cells.size()) {
                cells[selectedIndex]->setSelected(false);
            }
            selectedIndex = row;
            // Here the low word is the panel's own identifier and the row moves to the high word,
            // unlike in the cells' reports.
            GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(controlId, row), 0);
        } else if (notification == kRowDoubleClicked) {
            // The selection is not touched: locateSelectedImage goes by selectedIndex, not by the
            // row sent here.
            GetParent()->PostMessage(WM_COMMAND, MAKEWPARAM(kLocateCommand, row), 0);
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}
