/*
 * Runs a popup window without a system frame: it paints its own border, caption and size grip, and
 * a drag moves an inverted outline until the button is released. Children report through
 * WM_COMMAND, and a table turns their ids into calls on the window. Placement goes to Settings at
 * every WM_SIZE and WM_MOVE and is bounded when the next create reads it. One static object serves
 * one opening after another: create clears canOpen_, and a failed create, a close or a destroy
 * sets it again. While the window is open, a timer calls refresh to follow the page in view.
 */
#include "plugin/toolwindow/ToolWindow.h"

#include <algorithm>
#include <cstdint>

#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/SharedWindowClass.h"
#include "plugin/toolwindow/ThumbnailPrefsDialog.h"
#include "sdk/HostCalls.h"

namespace {

// The caption ends at y = 18, so a rolled-up window keeps 4 more pixels for the border below it.
constexpr int kCollapsedHeight = 22;
constexpr int kMinWidth = 190;
constexpr int kMinHeight = 150;
// Sizes and places read from the settings file are kept within what a window can have, and
// no smaller than dragging allows.
constexpr int kMaxExtent = 32767;

constexpr UINT kRefreshTimerId = 2;
constexpr UINT kRefreshPeriodMs = 300;

// Each id is given to a child at creation and looked up in kRoutes when it reports. They must stay
// distinct, because OnCommand stops at the first match.
constexpr UINT kPanelId = 105;
constexpr UINT kCloseCommand = 107;
constexpr UINT kRollCommand = 108;
constexpr UINT kSaveCommand = 1100;
constexpr UINT kLocateCommand = 9000;
constexpr UINT kPrefsCommand = 9001;

// The inner rectangle, inside the border and below the caption, is (3, 16, W - 3, H - 3).
constexpr int kInnerTop = 16;
constexpr int kFrameInset = 3;

// What each child's command does; the argument is the command word's high half.
struct CommandRoute {
    UINT command;
    // A plain function pointer is enough because the lambdas in the table capture nothing, which
    // also lets the table be constexpr.
    void (*run)(ToolWindow& window, unsigned argument);
};

// clang-format off
constexpr CommandRoute kRoutes[] = {
    {kPanelId,       [](ToolWindow& w, unsigned row) { w.showImageInfo(row); }},
    {kCloseCommand,  [](ToolWindow& w, unsigned) {
                         // Cleared here because OnClose and OnDestroy leave this setting alone: a
                         // window that goes down with its owner keeps it true.
                         settings().toolWindowOpen = false;
                         // Posted rather than sent: closing destroys the button whose command is
                         // still being handled, so that handling has to return first.
                         w.PostMessage(WM_CLOSE);
                     }},
    {kRollCommand,   [](ToolWindow& w, unsigned) { w.toggleCollapsed(); }},
    {kSaveCommand,   [](ToolWindow& w, unsigned) { w.saveSelectedImage(); }},
    {kLocateCommand, [](ToolWindow& w, unsigned) { w.locateSelectedImage(); }},
    {kPrefsCommand,  [](ToolWindow& w, unsigned) {
                         // The result of DoModal is not needed, as the dialog writes to Settings
                         // itself on OK.
                         ThumbnailPrefsDialog dialog(&w);
                         dialog.DoModal();
                     }},
};
// clang-format on

int clampExtent(std::int64_t value, int smallest) {
    // The value is 64 bits wide because the difference of two 32-bit edges can overflow an int. A
    // stored rectangle of all zeros comes out 190 wide and 150 high.
    return static_cast<int>(std::clamp<std::int64_t>(value, smallest, kMaxExtent));
}

int clampPosition(std::int32_t value) {
    // Negative places are kept, since a monitor left of or above the primary one has negative
    // coordinates.
    return std::clamp(value, -kMaxExtent, kMaxExtent);
}

// The drag frame is drawn on the whole screen, inverted, so that drawing it again erases it.
void drawDragFrame(LPCRECT rect, LPCRECT last) {
    CWnd* desktop = CWnd::GetDesktopWindow();
    CDC* dc = desktop->GetDC();
    const SIZE thin{1, 1};
    dc->DrawDragRect(rect, thin, last, thin);
    desktop->ReleaseDC(dc);
}

// Constructed when the library is loaded; destroyed (with any window it still has) when it
// is unloaded, before its code goes.
ToolWindow theToolWindow;

}  // namespace

BEGIN_MESSAGE_MAP(ToolWindow, CWnd)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_SIZE()
ON_WM_MOVE()
ON_WM_CLOSE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_MOUSEWHEEL()
END_MESSAGE_MAP()

ToolWindow::ToolWindow() {
    // A positive height is that of the character cell: drawn at y = 3, the text ends at 14, inside
    // the caption, which ends at 18.
    captionFont.CreateFont(11, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                           DEFAULT_PITCH | FF_SWISS, "MS Sans Serif");
}

ToolWindow::~ToolWindow() {
    // Destroyed here, while the children and handlers still exist, rather than by the base.
    if (m_hWnd != nullptr) {
        DestroyWindow();
    }
}

ToolWindow& ToolWindow::instance() {
    return theToolWindow;
}

bool ToolWindow::canOpen() {
    return theToolWindow.canOpen_;
}

BOOL ToolWindow::create(HWND owner) {
    canOpen_ = false;
    dragMode = 0;
    Settings& s = settings();
    s.toolWindowOpen = true;

    // The numbers are taken into locals before CreateEx: once the window exists, its size and move
    // handlers overwrite the rectangle r refers to.
    const ToolWindowRect& r = s.toolWindowRect;
    const int left = clampPosition(r.left);
    const int top = clampPosition(r.top);
    const int width = clampExtent(std::int64_t{r.right} - r.left, kMinWidth);
    // A rectangle stored while collapsed is only 22 high, so its height is not used then; the
    // height to unroll to is kept separately in toolWindowExpandedHeight.
    const int height = s.toolWindowCollapsed
                           ? kCollapsedHeight
                           : clampExtent(std::int64_t{r.bottom} - r.top, kMinHeight);
    if (!CreateEx(WS_EX_TOOLWINDOW, sharedWindowClass(), "Orlenta", WS_POPUP, left, top, width,
                  height, owner, nullptr)) {
        // Nothing is open: the menu command stays available.
        canOpen_ = true;
        s.toolWindowOpen = false;
        return FALSE;
    }

    const bool collapsed = s.toolWindowCollapsed;
    const RECT nowhere{0, 0, 0, 0};
    infoPanel.create(nowhere, this, 0);
    thumbnailPanel.create(nowhere, this, kPanelId);
    saveButton.create(nowhere, ids::kSaveBitmap, ids::kSavePressedBitmap, ids::kSaveDisabledBitmap,
                      this, kSaveCommand);
    closeButton.create(nowhere, ids::kCloseBitmap, ids::kClosePressedBitmap, 0, this,
                       kCloseCommand);
    // The button pictures what a click will do, so a collapsed window gets the unroll bitmaps.
    // toggleCollapsed swaps the same pairs and must stay in step.
    if (collapsed) {
        rollButton.create(nowhere, ids::kUnrollBitmap, ids::kUnrollPressedBitmap, 0, this,
                          kRollCommand);
    } else {
        rollButton.create(nowhere, ids::kRollUpBitmap, ids::kRollUpPressedBitmap, 0, this,
                          kRollCommand);
    }
    prefsButton.create(nowhere, ids::kPrefsBitmap, ids::kPrefsPressedBitmap, 0, this,
                       kPrefsCommand);
    // The children were created with empty rectangles, and a WM_SIZE sent during CreateEx came
    // before they existed, so they are placed here.
    layout();

    const int expandedOnly = collapsed ? SW_HIDE : SW_SHOW;
    infoPanel.ShowWindow(expandedOnly);
    thumbnailPanel.ShowWindow(expandedOnly);
    saveButton.EnableWindow(FALSE);  // until the panel has an image
    saveButton.ShowWindow(expandedOnly);
    closeButton.ShowWindow(SW_SHOW);
    rollButton.ShowWindow(SW_SHOW);
    prefsButton.ShowWindow(SW_SHOW);

    // create does not fill the panel itself; that is left to the timer, whose ticks reach refresh
    // through OnTimer.
    refreshTimer = SetTimer(kRefreshTimerId, kRefreshPeriodMs);
    return TRUE;
}

// For a client of 190 by 150 the caption is (3, 3, 187, 18), the info panel spans y 21 to 66, the
// list 71 to 131, and the save button the strip from 131 to 147.
void ToolWindow::layout() {
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();
    captionRect = {kFrameInset, kFrameInset, w - kFrameInset, 18};
    const int gripW = ::GetSystemMetrics(SM_CXHSCROLL);
    const int gripH = ::GetSystemMetrics(SM_CYVSCROLL);
    gripRect = {w - kFrameInset - gripW, h - kFrameInset - gripH, w - kFrameInset, h - kFrameInset};

    const int innerBottom = h - kFrameInset;
    const int panelTop = kInnerTop + 55;
    const int panelBottom = innerBottom - 16;
    infoPanel.MoveWindow(kFrameInset, kInnerTop + 5, std::max(0, w - 2 * kFrameInset), 45);
    // A collapsed client is 22 high, which makes panelBottom 3 and panelTop 71; the height of -68
    // is raised to 0.
    thumbnailPanel.MoveWindow(kFrameInset, panelTop, std::max(0, w - 2 * kFrameInset),
                              std::max(0, panelBottom - panelTop));
    saveButton.MoveWindow(w - 48, innerBottom - 16, 30, 16);
    closeButton.MoveWindow(w - 15, 6, 10, 9);
    rollButton.MoveWindow(w - 27, 6, 10, 9);
    prefsButton.MoveWindow(w - 39, 6, 10, 9);
}

void ToolWindow::toggleCollapsed() {
    Settings& s = settings();
    CRect window;
    GetWindowRect(&window);
    if (!s.toolWindowCollapsed) {
        rollButton.setBitmaps(ids::kUnrollBitmap, ids::kUnrollPressedBitmap, 0);
        // Saved apart from toolWindowRect, which the WM_SIZE caused by the next call rewrites with
        // the collapsed height.
        s.toolWindowExpandedHeight = window.Height();
        MoveWindow(window.left, window.top, window.Width(), kCollapsedHeight, TRUE);
        s.toolWindowCollapsed = true;
        thumbnailPanel.ShowWindow(SW_HIDE);
        saveButton.ShowWindow(SW_HIDE);
        infoPanel.ShowWindow(SW_HIDE);
    } else {
        rollButton.setBitmaps(ids::kRollUpBitmap, ids::kRollUpPressedBitmap, 0);
        // A height from a foreign settings file that could not be a window's is taken as
        // the smallest one dragging gives.
        const std::int32_t stored = s.toolWindowExpandedHeight;
        // A stored 300 is used as it is, while 0, 22 and 40000 all give 150. Heights from 23 to
        // 149 pass unchanged.
        const int height = stored > kCollapsedHeight && stored <= kMaxExtent ? stored : kMinHeight;
        MoveWindow(window.left, window.top, window.Width(), height, TRUE);
        s.toolWindowCollapsed = false;
        thumbnailPanel.ShowWindow(SW_SHOW);
        saveButton.ShowWindow(SW_SHOW);
        infoPanel.ShowWindow(SW_SHOW);
    }
}

// The low word selects the route and the high word is its argument: a row index from the list,
// ignored for the buttons. The base class sees every command, routed or not, and its result is the
// one returned.
BOOL ToolWindow::OnCommand(WPARAM wParam, LPARAM lParam) {
    const UINT command = LOWORD(wParam);
    for (const CommandRoute& route : kRoutes) {
        if (route.command == command) {
            route.run(*this, HIWORD(wParam));
            break;
        }
    }
    return CWnd::OnCommand(wParam, lParam);
}

void ToolWindow::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);

    dc.Draw3dRect(&client, ::GetSysColor(COLOR_BTNFACE), RGB(0, 0, 0));
    CRect inner = client;
    inner.DeflateRect(1, 1);
    dc.Draw3dRect(&inner, ::GetSysColor(COLOR_BTNHIGHLIGHT), ::GetSysColor(COLOR_BTNSHADOW));

    const COLORREF captionColor = ::GetSysColor(COLOR_ACTIVECAPTION);
    CBrush captionBrush(captionColor);
    CPen captionPen(PS_SOLID, 1, captionColor);
    CBrush* oldBrush = dc.SelectObject(&captionBrush);
    CPen* oldPen = dc.SelectObject(&captionPen);
    // Pen and brush share the caption colour, so outline and filling form one solid bar; the text
    // background below uses it too and does not show as a box.
    dc.Rectangle(&captionRect);

    CFont* oldFont = dc.SelectObject(&captionFont);
    dc.SetTextColor(RGB(255, 255, 255));
    dc.SetBkColor(captionColor);
    dc.TextOut(10, 3, "Orlenta");
    dc.SelectObject(oldFont);

    // At a height of 22 the lower line would fall at y = 3, across the caption, and the grip would
    // cover it too.
    if (!settings().toolWindowCollapsed) {
        CPen black(PS_SOLID, 1, RGB(0, 0, 0));
        dc.SelectObject(&black);
        // The lines hug the list: in a client 150 high it fills rows 71 to 130, and they run along
        // 70 and 131.
        const int aboveList = kInnerTop + 54;
        const int belowList = client.Height() - kFrameInset - 16;
        dc.MoveTo(kFrameInset, aboveList);
        dc.LineTo(client.Width() - kFrameInset, aboveList);
        dc.MoveTo(kFrameInset, belowList);
        dc.LineTo(client.Width() - kFrameInset, belowList);
        dc.DrawFrameControl(&gripRect, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    }
    dc.SelectObject(oldPen);
    dc.SelectObject(oldBrush);
}

// Where the window would go for the pointer at point: moved by the pointer's travel, or
// resized with its top-left corner fixed, never below the smallest size.
RECT ToolWindow::dragTarget(CPoint point) const {
    // Both points are relative to the client area, and the window stays where it is until the
    // button is released, so their difference is the pointer's travel. With a travel of (30, 20),
    // a window at (100, 100) moves to (130, 120). Shrinking a 300 wide window by 200 stops at 190.
    const int dx = point.x - dragStart.x;
    const int dy = point.y - dragStart.y;
    CRect r;
    GetWindowRect(&r);
    if (dragMode == 1) {
        r.OffsetRect(dx, dy);
    } else {
        r.bottom += dy;
        if (r.Height() < kMinHeight) {
            r.bottom = r.top + kMinHeight;
        }
        r.right += dx;
        if (r.Width() < kMinWidth) {
            r.right = r.left + kMinWidth;
        }
    }
    return r;
}

bool ToolWindow::onGrip(CPoint point) const {
    // gripRect is computed for a collapsed window as well and then lies over the caption, so the
    // state is tested first; otherwise the caption would show the sizing cursor.
    return !settings().toolWindowCollapsed && ::PtInRect(&gripRect, point);
}

void ToolWindow::OnLButtonDown(UINT flags, CPoint point) {
    const bool onCaption = ::PtInRect(&captionRect, point) != FALSE;
    if (onCaption || onGrip(point)) {
        dragStart = point;
        CRect window;
        GetWindowRect(&window);
        drawDragFrame(&window, nullptr);
        // Must equal the outline just drawn, because the next move erases by drawing this
        // rectangle again.
        lastDragRect = window;
        // Capture keeps the moves and the release coming here when the pointer leaves the window;
        // points can then lie outside the client area.
        SetCapture();
        if (onCaption) {
            dragMode = 1;
        } else {
            ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENWSE));
            dragMode = 2;
        }
    }
    CWnd::OnLButtonDown(flags, point);
}

void ToolWindow::OnMouseMove(UINT flags, CPoint point) {
    if (dragMode == 1 || dragMode == 2) {
        const RECT r = dragTarget(point);
        drawDragFrame(&r, &lastDragRect);
        lastDragRect = r;
    }
    if (onGrip(point)) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_SIZENWSE));
    }
    CWnd::OnMouseMove(flags, point);
}

void ToolWindow::OnLButtonUp(UINT flags, CPoint point) {
    if (dragMode == 1 || dragMode == 2) {
        ::ReleaseCapture();
        drawDragFrame(nullptr, &lastDragRect);
        // dragMode must still be set here, as dragTarget uses it to choose between moving and
        // resizing.
        const RECT r = dragTarget(point);
        // Nothing is saved here: the WM_MOVE and WM_SIZE that follow store the placement and lay
        // out the children.
        MoveWindow(&r, TRUE);
        dragMode = 0;
    }
    CWnd::OnLButtonUp(flags, point);
}

void ToolWindow::rememberPlacement() {
    CRect r;
    GetWindowRect(&r);
    settings().toolWindowRect = {r.left, r.top, r.right, r.bottom};
}

void ToolWindow::OnSize(UINT type, int cx, int cy) {
    rememberPlacement();
    layout();
    CWnd::OnSize(type, cx, cy);
}

void ToolWindow::OnMove(int x, int y) {
    rememberPlacement();
    CWnd::OnMove(x, y);
}

void ToolWindow::OnClose() {
    ShowWindow(SW_HIDE);
    KillTimer(refreshTimer);
    canOpen_ = true;
    // Without this, refresh would take the same page for unchanged at the next opening and leave
    // the list empty.
    lastPage = nullptr;
    // The rows and texts are emptied while the child windows still exist; the base call below
    // destroys them.
    clearPanel();
    // Needs the handle, so it comes before the window is destroyed.
    WinAppUnRegisterModelessDialog(m_hWnd);
    CWnd::OnClose();  // destroys the window and its children
}

// However the window goes (closed, or with its owner), the object is ready for the next
// opening and holds no page.
void ToolWindow::OnDestroy() {
    canOpen_ = true;
    lastPage = nullptr;
    dragMode = 0;
    pageImages.clear();  // a close has emptied the list already; an owner going down has not
    heldContent_.forget();
    CWnd::OnDestroy();
}

void ToolWindow::OnTimer(UINT_PTR id) {
    if (id == kRefreshTimerId) {
        refresh();
    }
    CWnd::OnTimer(id);
}

BOOL ToolWindow::OnMouseWheel(UINT flags, short delta, CPoint point) {
    // The list scrolls wherever over the tool window the wheel is turned, and its answer is
    // returned in place of the base's.
    const BOOL handled = thumbnailPanel.handleWheel(flags, delta, point);
    CWnd::OnMouseWheel(flags, delta, point);
    return handled;
}
