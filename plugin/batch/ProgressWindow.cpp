#include "plugin/batch/ProgressWindow.h"

#include <chrono>
#include <cstring>

#include "platform/mfc/Afx.h"
#include "platform/win/Desktop.h"
#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 100;
constexpr const char* kPageLabel = "Processing Page: ...";
constexpr const char* kImageLabel = "Processing Image: ...";
// A display shows about sixty frames a second; painting more often than that is never seen.
constexpr auto kFrameInterval = std::chrono::milliseconds(16);

LOGFONTA progressFont() {
    LOGFONTA font;
    std::memset(&font, 0, sizeof font);
    font.lfHeight = 14;
    std::strcpy(font.lfFaceName, "Arial");
    return font;
}

}  // namespace

BEGIN_MESSAGE_MAP(ProgressWindow, CWnd)
ON_WM_PAINT()
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

ProgressWindow::ProgressWindow()
    // The window does not exist yet, so the record stands for no platform window.
    : hostWindow(AVWindowNewFromPlatformThing(0, 0, nullptr, hostServices().extensionID, m_hWnd)) {
    const LOGFONTA description = progressFont();
    font.CreateFontIndirect(&description);
}

ProgressWindow::~ProgressWindow() {
    try {
        destroy();
    } catch (...) {
        // A host that fails while the object goes away cannot be told anything any more.
    }
}

bool ProgressWindow::create(const std::string& docName, int first, int last) {
    fileLine = "Processing File: " + docName;
    rangeLine = "Pages To Process: from " + std::to_string(first) + " to " + std::to_string(last);
    pageLine = kPageLabel;
    imageLine = kImageLabel;

    LPCSTR windowClass =
        AfxRegisterWndClass(CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, LoadCursorA(nullptr, IDC_ARROW),
                            GetSysColorBrush(COLOR_MENU), LoadIconA(nullptr, IDI_APPLICATION));
    RECT desktop{};
    ::GetWindowRect(::GetDesktopWindow(), &desktop);
    const int x = (desktop.right - desktop.left - kWidth) / 2;
    const int y = (desktop.bottom - desktop.top - kHeight) / 2;
    return CreateEx(WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW, windowClass, "Process Current File",
                    WS_POPUP | WS_CAPTION, x, y, kWidth, kHeight, hostServices().mainWindow,
                    nullptr) != FALSE;
}

void ProgressWindow::show() {
    ShowWindow(SW_SHOW);
    repaint(Urgency::now);
}

void ProgressWindow::hide() {
    ShowWindow(SW_HIDE);
}

void ProgressWindow::setPage(int n) {
    pageLine = kPageLabel + std::to_string(n);
    imageLine = kImageLabel;
    repaint(Urgency::now);
}

void ProgressWindow::setImage(int n) {
    imageLine = kImageLabel + std::to_string(n);
    repaint(Urgency::atFramePace);
}

void ProgressWindow::destroy() {
    // A window destroyed while shown gets no show-state message: end the modal state here.
    hide();
    if (hostWindow != nullptr) {
        AVWindowDestroy(hostWindow);
        hostWindow = nullptr;
    }
    font.DeleteObject();
    DestroyWindow();
}

// The run does not return to the message loop, so a change is painted from here. Without a
// display nobody sees the canvas until a snapshot or a read of it, which paints what is
// pending first: the window is only marked. With one, a new page is painted at once and image
// numbers at most once a frame, which is all a person can see of them.
void ProgressWindow::repaint(Urgency urgency) {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
    desktop::Display* display = desktop::CurrentDisplay();
    if (display == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (urgency == Urgency::atFramePace && now - lastPaint_ < kFrameInterval)
        return;
    lastPaint_ = now;
    UpdateWindow();
    display->Present();
}

void ProgressWindow::OnPaint() {
    CPaintDC dc(this);
    CFont* previous = dc.SelectObject(&font);
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    dc.TextOut(10, 10, fileLine);
    dc.TextOut(10, 25, rangeLine);
    dc.TextOut(10, 40, pageLine);
    dc.TextOut(10, 55, imageLine);
    if (previous != nullptr) {
        dc.SelectObject(previous);
    }
}

void ProgressWindow::OnShowWindow(BOOL show, UINT status) {
    CWnd::OnShowWindow(show, status);
    if (show && !modal_) {
        BeginWaitCursor();
        AVAppBeginModal(hostWindow);
        modal_ = true;
    } else if (!show && modal_) {
        modal_ = false;
        EndWaitCursor();
        AVAppEndModal();
    }
}
