// Keyboard focus, activation, mouse capture and the cursor.
#include "platform/win/WinResources.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

// Keeps the desktop's focus, active window, capture and cursor, and notifies windows of changes.
// New values are stored before the messages go out, so a handler that asks sees the current state.
// Handlers may destroy windows or change the focus again, so SetFocus and SetActiveWindow look
// handles up anew between calls.
HWND SetFocus(HWND hwnd) {
    Desktop& d = TheDesktop();
    Window* w = FromHandle(hwnd);
    if (hwnd && (!w || !IsEnabledChain(w)))
        return nullptr;
    HWND old = d.focus;
    if (old == hwnd)
        return old;
    if (w) {
        Window* top = TopLevelOf(w);
        if (d.active != top->handle)
            SetActiveWindow(top->handle);
        // Activation runs window procedures, which may have destroyed the target.
        if (!FromHandle(hwnd))
            return old;
    }
    d.focus = hwnd;
    if (old && FromHandle(old))
        CallProc(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // Skipped if the WM_KILLFOCUS handler destroyed the window or moved the focus on.
    if (hwnd && FromHandle(hwnd) && d.focus == hwnd)
        CallProc(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    FreeGraveyard();
    return old;
}

HWND GetFocus() {
    return TheDesktop().focus;
}

HWND SetActiveWindow(HWND hwnd) {
    Desktop& d = TheDesktop();
    Window* w = FromHandle(hwnd);
    if (w)
        w = TopLevelOf(w);
    // The root window cannot become active.
    if (!w || w == Root())
        return nullptr;
    HWND old = d.active;
    if (old == w->handle) {
        ReraiseForActivation(w);
        return old;
    }
    d.active = w->handle;
    ReraiseForActivation(w);
    if (Window* o = FromHandle(old)) {
        o->frameDirty = true;
        CallProc(o, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(w->handle));
    }
    // Reads d.active again because the deactivated window's handler may have activated another
    // window or destroyed this one.
    if ((w = FromHandle(d.active))) {
        InvalidateWindow(w, nullptr, true, true, true);
        CallProc(w, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

HWND GetActiveWindow() {
    return TheDesktop().active;
}

HWND SetCapture(HWND hwnd) {
    Desktop& d = TheDesktop();
    HWND old = d.capture;
    // An invalid or null handle leaves the capture as it is; ReleaseCapture clears it.
    if (!FromHandle(hwnd))
        return old;
    d.capture = hwnd;
    if (old && old != hwnd)
        CallProc(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL ReleaseCapture() {
    Desktop& d = TheDesktop();
    HWND old = d.capture;
    // Cleared before the notice, so a handler calling ReleaseCapture again finds no owner and does
    // not recurse.
    d.capture = nullptr;
    if (old)
        CallProc(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND GetCapture() {
    return TheDesktop().capture;
}

HCURSOR SetCursor(HCURSOR cursor) {
    Desktop& d = TheDesktop();
    HCURSOR old = d.cursor;
    d.cursor = cursor;
    return old;
}

HCURSOR GetCursor() {
    return TheDesktop().cursor;
}

BOOL GetCursorPos(LPPOINT point) {
    if (!point)
        return FALSE;
    *point = TheDesktop().mouse;
    return TRUE;
}
