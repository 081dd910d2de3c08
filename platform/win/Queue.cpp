// The message queue: posting, sending, peeking and dispatching, and pumping until idle.
#include <cstdio>

#include "platform/win/Desktop.h"
#include "platform/win/WinDialog.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Menu.h"

using namespace winsys;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    LRESULT r = CallProc(w, message, wParam, lParam);
    FreeGraveyard();
    return r;
}

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Desktop& d = TheDesktop();
    if (hwnd && !FromHandle(hwnd))
        return FALSE;
    d.queue.push_back(MSG{hwnd, message, wParam, lParam, d.now, d.mouse});
    return TRUE;
}

void PostQuitMessage(int exitCode) {
    Desktop& d = TheDesktop();
    d.queue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0, d.now, d.mouse});
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT first, UINT last, UINT removeFlag) {
    Desktop& d = TheDesktop();
    for (auto it = d.queue.begin(); it != d.queue.end(); ++it) {
        if (hwnd && it->hwnd != hwnd && !IsChild(hwnd, it->hwnd))
            continue;
        if ((first || last) && (it->message < first || it->message > last))
            continue;
        if (msg)
            *msg = *it;
        if (removeFlag & PM_REMOVE)
            d.queue.erase(it);
        return TRUE;
    }
    // Painting comes when nothing else is waiting, and only for a display: headless, nobody
    // sees the canvas until a snapshot or a read of it, which paints what is pending first.
    if (!desktop::CurrentDisplay())
        return FALSE;
    if (first || last) {
        if (WM_PAINT < first || WM_PAINT > last)
            return FALSE;
    }
    if (Window* w = NextPaintTarget()) {
        if (hwnd && w->handle != hwnd && !IsChild(hwnd, w->handle))
            return FALSE;
        if (msg)
            *msg = MSG{w->handle, WM_PAINT, 0, 0, d.now, d.mouse};
        return TRUE;
    }
    return FALSE;
}

BOOL TranslateMessage(const MSG*) {
    return FALSE;
}

LRESULT DispatchMessageA(const MSG* msg) {
    if (!msg)
        return 0;
    Window* w = FromHandle(msg->hwnd);
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, TheDesktop().now);
        return 0;
    }
    if (!w)
        return 0;
    if (msg->message == WM_PAINT) {
        PaintWindowNow(w);
        FreeGraveyard();
        return 0;
    }
    LRESULT r = CallProc(w, msg->message, msg->wParam, msg->lParam);
    FreeGraveyard();
    return r;
}

namespace winsys {

// The dialog that should see a message first: the nearest dialog window holding its target.
HWND DialogOwningMessage(HWND target) {
    for (Window* w = FromHandle(target); w && w != Root(); w = w->parent)
        if (w->cls && w->cls->key == kDialogClassName)
            return w->handle;
    return nullptr;
}

bool DispatchOne() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        TheDesktop().quitPosted = true;
        return true;
    }
    if (TranslateWindowAccelerator(msg))
        return true;
    HWND dialog = DialogOwningMessage(msg.hwnd);
    if (!dialog || !IsDialogMessageA(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return true;
}

}  // namespace winsys

namespace desktop {

void PumpMessages() {
    // A window that answers every message by posting another would keep this busy for ever;
    // a bound turns that fault into a warning.
    for (long n = 0; n < 1000000; ++n)
        if (!DispatchOne()) {
            if (Display* display = CurrentDisplay())
                display->Present();
            return;
        }
    std::fprintf(stderr, "window system: message pump stopped after 1000000 messages\n");
}

void UpdateAll() {
    for (int n = 0; n < 100000; ++n) {
        Window* w = NextPaintTarget();
        if (!w)
            return;
        PaintWindowNow(w);
        FreeGraveyard();
    }
}

}  // namespace desktop
