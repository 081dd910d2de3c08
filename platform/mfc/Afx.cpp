/*
 * Keeps the library's process-wide state in file-local variables: one module handle, the
 * application name and the nesting count of the wait cursor. CWaitCursor drives the count through
 * AfxDoWaitCursor, so scopes may nest and the previous cursor returns when the outermost one ends.
 */
#include "platform/mfc/Afx.h"

#include "platform/win/WinUser.h"

namespace {
HINSTANCE g_resources = nullptr;
std::string& AppName() {
    // Allocated once and left undeleted, so the name stays usable while other static objects are
    // being destroyed.
    static auto* name = new std::string("Orlenta");
    return *name;
}
int g_waitDepth = 0;
HCURSOR g_beforeWait = nullptr;
}  // namespace

HINSTANCE AfxGetResourceHandle() {
    return g_resources;
}
void AfxSetResourceHandle(HINSTANCE instance) {
    g_resources = instance;
}
HINSTANCE AfxGetInstanceHandle() {
    return g_resources;
}
const char* AfxGetAppName() {
    // The pointer is good only until the next AfxSetAppName.
    return AppName().c_str();
}
void AfxSetAppName(const std::string& name) {
    AppName() = name;
}

int AfxMessageBox(const std::string& text, UINT type, UINT) {
    HWND owner = ::GetActiveWindow();
    return ::MessageBoxA(owner, text.c_str(), AfxGetAppName(), type);
}

void AfxDoWaitCursor(int code) {
    if (code > 0) {
        // Only the outermost call saves the cursor; a nested one would save the wait cursor
        // itself.
        if (g_waitDepth++ == 0)
            g_beforeWait = ::GetCursor();
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    } else if (code < 0) {
        // An unmatched -1 is ignored, so the depth stays at zero or above.
        if (g_waitDepth == 0)
            return;
        if (--g_waitDepth == 0)
            ::SetCursor(g_beforeWait);
    } else if (g_waitDepth > 0) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
    }
}

int AfxWaitCursorDepth() {
    return g_waitDepth;
}

CWaitCursor::CWaitCursor() {
    AfxDoWaitCursor(1);
}
CWaitCursor::~CWaitCursor() {
    AfxDoWaitCursor(-1);
}
void CWaitCursor::Restore() {
    AfxDoWaitCursor(0);
}
