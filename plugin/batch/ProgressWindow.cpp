#include "plugin/batch/ProgressWindow.h"

#include <cstring>

#include "platform/mfc/Afx.h"
#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

namespace {

constexpr int kWidth = 250;
constexpr int kHeight = 100;
constexpr const char* kPageLabel = "Processing Page: ...";
constexpr const char* kImageLabel = "Processing Image: ...";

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
    repaintNow();
}

void ProgressWindow::hide() {
    ShowWindow(SW_HIDE);
}

void ProgressWindow::setPage(int n) {
    pageLine = kPageLabel + std::to_string(n);
    imageLine = kImageLabel;
    repaintNow();
}

void ProgressWindow::setImage(int n) {
    imageLine = kImageLabel + std::to_string(n);
    repaintNow();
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

// The run does not return to the message loop, so every change is painted here and now.
void ProgressWindow::repaintNow() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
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
