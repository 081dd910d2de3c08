// Input from the scripted user (or a display): mouse and keys routed to windows, the system's
// own tracking of scroll bars, captions and close boxes, and the user's high-level actions.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Menu.h"
#include "platform/win/detail/ScrollBar.h"

using namespace winsys;

namespace {

// Turns pointer and key events into window messages, and plays out the system's own gestures when
// a press lands on a frame part. A press is offered to the menu code first, then goes to the
// capture window or the one found by hit testing, whose WM_NCHITTEST answer selects a posted
// client message or a tracking mode. That mode lives in one shared InputState from MouseDown until
// MouseUp, and MouseMove acts on it in between. Clicks, drags and typing are built on these
// primitives, which normally pump the queue so that a later step sees the effects of an earlier
// one.
enum class Track { None, ScrollLine, ScrollPage, ScrollThumb, Move, CloseBox };

// Holds one gesture at a time: grab matters only under ScrollThumb, start and startRect only under
// Move. The window is kept as a handle and looked up at each event, because it may be destroyed in
// mid-gesture.
struct InputState {
    Track track = Track::None;
    HWND trackWindow = nullptr;
    int grab = 0;  // for the thumb: pointer offset from the thumb's top
    POINT start{};
    RECT startRect{};
    bool buttonDown = false;
    HWND lastClickWindow = nullptr;
    DWORD lastClickTime = 0;
    POINT lastClickPoint{};
    bool lastClickValid = false;
    // Indexed by the low byte of the virtual key. KeyPress marks only modifiers here, so an
    // ordinary key it presses does not show in GetKeyState.
    bool keys[256] = {};
    bool altAlone = false;  // Alt went down and nothing else has happened since
};

InputState& Input() {
    static InputState state;
    return state;
}

// Whether p is on w; a pending size is worked out only when what is known of it leaves that open.
bool OnWindow(const Window* w, POINT p) {
    return Contains(KnownScreenRect(w), p) && Contains(WindowScreenRect(w), p);
}

// Finds the deepest visible window under p, taking the first child in list order that accepts it.
// Children are tried only inside the client area, so none is hit through its parent's frame. Null
// means w answered HTTRANSPARENT, which sends the caller on to the next sibling and finally to the
// parent.
Window* Descend(Window* w, POINT p) {
    if (Contains(ClientScreenRect(w), p)) {
        for (Window* c : w->children) {
            if (!(c->style & WS_VISIBLE) || !OnWindow(c, p))
                continue;
            if (Window* hit = Descend(c, p))
                return hit;
        }
    }
    // Screen coordinates travel as 16-bit words, so an x of -5 is packed as 0xFFFB.
    const LRESULT ht =
        CallProc(w, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    return ht == HTTRANSPARENT ? nullptr : w;
}

// Only the first visible top-level window containing p is searched; if it answers HTTRANSPARENT
// the result is null, not a window beneath it.
Window* HitWindow(POINT p) {
    for (Window* top : Root()->children) {
        if (!(top->style & WS_VISIBLE) || !OnWindow(top, p))
            continue;
        return Descend(top, p);
    }
    return nullptr;
}

// With the client origin at (100, 50), the screen point (130, 90) becomes (30, 40).
LPARAM ClientLParam(Window* w, POINT screen) {
    POINT o = ClientOrigin(w);
    return MAKELPARAM(static_cast<WORD>(screen.x - o.x), static_cast<WORD>(screen.y - o.y));
}

void SendScroll(HWND hwnd, WORD code, int pos) {
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(pos)), 0);
}

// Arrows and trough scroll once, at the press. A disabled bar or arrow leaves the track at None,
// so the release sends no SB_ENDSCROLL. Nothing touches w after a send, since the handler may
// destroy it.
void BeginScrollTrack(Window* w, POINT p) {
    InputState& in = Input();
    if (!ScrollBarEnabled(w))
        return;
    ScrollGeometry g = VScrollGeometry(w);
    const UINT off = w->vscroll.disabledArrows;
    in.trackWindow = w->handle;
    if (Contains(g.up, p)) {
        if (off & ESB_DISABLE_UP)
            return;
        in.track = Track::ScrollLine;
        SendScroll(w->handle, SB_LINEUP, 0);
    } else if (Contains(g.down, p)) {
        if (off & ESB_DISABLE_DOWN)
            return;
        in.track = Track::ScrollLine;
        SendScroll(w->handle, SB_LINEDOWN, 0);
    } else if (g.hasThumb && Contains(g.thumb, p)) {
        in.track = Track::ScrollThumb;
        // With the thumb's top at 40, a press at 46 gives a grab of 6; moving to 60 then asks for
        // a top of 54, so the thumb does not jump to the pointer.
        in.grab = p.y - g.thumb.top;
        w->vscroll.tracking = true;
        // Starting from the current position makes a press and release without movement report
        // that same position.
        w->vscroll.trackPos = w->vscroll.pos;
    } else if (g.hasThumb) {
        in.track = Track::ScrollPage;
        SendScroll(w->handle, p.y < g.thumb.top ? SB_PAGEUP : SB_PAGEDOWN, 0);
    }
}

void RedrawFrame(Window* w) {
    w->frameDirty = true;
    desktop::UpdateAll();
}

bool Usable(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && IsVisibleChain(w) && IsEnabledChain(w);
}

POINT CentreOf(HWND hwnd) {
    RECT r;
    GetWindowRect(hwnd, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

namespace winsys {
void ResetInput() {
    EndMenuTracking();
    Input() = InputState();
}
}  // namespace winsys

namespace user {

void MouseDown(POINT p) {
    InputState& in = Input();
    Desktop& d = TheDesktop();
    d.mouse = p;
    in.buttonDown = true;
    in.altAlone = false;
    // A press the menu code takes goes no further, but what it posted is still dispatched.
    if (MenuMouseDown(p)) {
        desktop::PumpMessages();
        return;
    }
    Window* target = d.capture ? FromHandle(d.capture) : HitWindow(p);
    if (!target || !IsEnabledChain(target)) {
        desktop::PumpMessages();
        return;
    }
    // Activation runs window procedures that may destroy the target, so the handle is kept and
    // looked up again before the target is used.
    HWND h = target->handle;
    Window* top = TopLevelOf(target);
    // A press under capture belongs to the capturing window; other presses activate the
    // window, unless it asks not to be (drop-down lists).
    if (!d.capture && d.active != top->handle &&
        CallProc(top, WM_MOUSEACTIVATE, 0, 0) != MA_NOACTIVATE)
        SetActiveWindow(top->handle);
    if (!(target = FromHandle(h)))
        return;
    // Under capture every press counts as a client press, even outside the window, where the
    // client coordinates can be negative.
    const LRESULT hit = d.capture
                            ? HTCLIENT
                            : CallProc(target, WM_NCHITTEST, 0,
                                       MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    if (hit == HTCLIENT) {
        UINT msg = WM_LBUTTONDOWN;
        // A second press counts as a double click only on the same window and within the time and
        // distance limits, which are inclusive. It also clears the record, so a third quick press
        // is a plain WM_LBUTTONDOWN again.
        if ((target->cls->style & CS_DBLCLKS) && in.lastClickValid && in.lastClickWindow == h &&
            d.now - in.lastClickTime <= GetDoubleClickTime() &&
            std::abs(p.x - in.lastClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
            std::abs(p.y - in.lastClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK)) {
            msg = WM_LBUTTONDBLCLK;
            in.lastClickValid = false;
        } else {
            in.lastClickValid = true;
            in.lastClickWindow = h;
            in.lastClickTime = d.now;
            in.lastClickPoint = p;
        }
        PostMessageA(h, msg, MK_LBUTTON, ClientLParam(target, p));
    } else if (hit == HTVSCROLL) {
        BeginScrollTrack(target, p);
    } else if (hit == HTCAPTION) {
        in.track = Track::Move;
        in.trackWindow = top->handle;
        in.start = p;
        in.startRect = WindowScreenRect(top);
    } else if (hit == HTCLOSE) {
        // The press only arms the close box; MouseUp decides whether to close.
        in.track = Track::CloseBox;
        in.trackWindow = h;
    } else if (hit == HTMENU) {
        MenuBarPressed(target, p);
    }
    desktop::PumpMessages();
}

void MouseMove(POINT p) {
    InputState& in = Input();
    Desktop& d = TheDesktop();
    d.mouse = p;
    if (in.track == Track::None && MenuMouseMove(p)) {
        desktop::PumpMessages();
        return;
    }
    if (in.track == Track::ScrollThumb) {
        if (Window* w = FromHandle(in.trackWindow)) {
            const int pos = ScrollPosForThumbTop(w, p.y - in.grab);
            // Several pixels can map to one scroll position, and the program hears only of
            // changes.
            if (pos != w->vscroll.trackPos) {
                w->vscroll.trackPos = pos;
                RedrawFrame(w);
                SendScroll(w->handle, SB_THUMBTRACK, pos);
            }
        }
        desktop::PumpMessages();
        return;
    }
    if (in.track == Track::Move) {
        // The offset is taken from the start of the drag, not from the last move: with the left
        // edge at 100 and a press at x 250, a pointer at 270 puts the edge at 120.
        if (FromHandle(in.trackWindow))
            SetWindowPos(in.trackWindow, nullptr, in.startRect.left + p.x - in.start.x,
                         in.startRect.top + p.y - in.start.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        desktop::PumpMessages();
        return;
    }
    // Line, page and close box gestures swallow moves, so no window gets WM_MOUSEMOVE or
    // WM_SETCURSOR until the release.
    if (in.track != Track::None)
        return;
    Window* target = d.capture ? FromHandle(d.capture) : HitWindow(p);
    if (target && IsEnabledChain(target)) {
        const LRESULT hit =
            d.capture ? HTCLIENT
                      : CallProc(target, WM_NCHITTEST, 0,
                                 MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
        if (!d.capture)
            CallProc(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target->handle),
                     MAKELPARAM(static_cast<WORD>(hit), WM_MOUSEMOVE));
        if ((target = FromHandle(target ? target->handle : nullptr)) && hit == HTCLIENT)
            PostMessageA(target->handle, WM_MOUSEMOVE, in.buttonDown ? MK_LBUTTON : 0,
                         ClientLParam(target, p));
    }
    desktop::PumpMessages();
}

void MouseUp(POINT p) {
    InputState& in = Input();
    Desktop& d = TheDesktop();
    d.mouse = p;
    in.buttonDown = false;
    const Track track = in.track;
    // Cleared before anything is sent, so a handler that runs further input finds no gesture in
    // progress. trackWindow stays set for the steps below.
    in.track = Track::None;
    if (track == Track::None && MenuMouseUp(p)) {
        desktop::PumpMessages();
        return;
    }
    if (track != Track::None) {
        Window* w = FromHandle(in.trackWindow);
        if (w && track == Track::ScrollThumb) {
            // Tracking ends before SB_THUMBPOSITION, so the handler already sees the bar at rest.
            w->vscroll.tracking = false;
            SendScroll(w->handle, SB_THUMBPOSITION, w->vscroll.trackPos);
        }
        // Looked up again after each send, because a scroll handler may destroy the window.
        if ((w = FromHandle(in.trackWindow)) &&
            (track == Track::ScrollLine || track == Track::ScrollPage ||
             track == Track::ScrollThumb)) {
            SendScroll(w->handle, SB_ENDSCROLL, 0);
            if ((w = FromHandle(in.trackWindow)))
                RedrawFrame(w);
        }
        // Letting go anywhere but on the close box cancels the close.
        if (w && track == Track::CloseBox &&
            CallProc(w, WM_NCHITTEST, 0,
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y))) == HTCLOSE)
            PostMessageA(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        desktop::PumpMessages();
        return;
    }
    Window* target = d.capture ? FromHandle(d.capture) : HitWindow(p);
    if (target && IsEnabledChain(target))
        PostMessageA(target->handle, WM_LBUTTONUP, 0, ClientLParam(target, p));
    desktop::PumpMessages();
}

// The wheel goes to the focus window; the window under the pointer is only a fallback. The
// position stays in screen coordinates, and a delta of -120 travels as 0xFF88 in the high word.
void Wheel(POINT p, int delta) {
    Desktop& d = TheDesktop();
    d.mouse = p;
    HWND target = d.focus;
    if (!target) {
        Window* w = HitWindow(p);
        target = w ? w->handle : nullptr;
    }
    if (target && Usable(target))
        PostMessageA(target, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                     MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
    desktop::PumpMessages();
}

static bool IsModifier(UINT vk) {
    return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU;
}

static Window* ActiveTopLevel() {
    Desktop& d = TheDesktop();
    return TopLevelOf(FromHandle(d.active ? d.active : d.focus));
}

// Records state only and posts nothing. Any key other than Alt ends the chance that Alt was
// pressed alone.
void KeyDown(UINT vk) {
    InputState& in = Input();
    in.keys[vk & 0xFF] = true;
    in.altAlone = vk == VK_MENU;
}

void KeyUp(UINT vk) {
    InputState& in = Input();
    in.keys[vk & 0xFF] = false;
    // Alt pressed and released alone gives the menu bar the keyboard, or takes it back.
    if (vk == VK_MENU && in.altAlone) {
        in.altAlone = false;
        // The menu code sees Alt first; the menu bar is entered only when it declines the key.
        if (!MenuKey(VK_MENU, 0))
            MenuKeyboardEntry(ActiveTopLevel(), VK_MENU, 0);
        desktop::PumpMessages();
    }
}

// Offers the key in turn to the menu code, to the menu bar for F10 or Alt, and then to the focus
// window. Clearing altAlone first keeps the release of Alt after Alt+F from entering the menu bar
// as well.
void KeyPress(UINT vk, char ch) {
    InputState& in = Input();
    Desktop& d = TheDesktop();
    in.altAlone = false;
    if (IsModifier(vk)) {
        KeyDown(vk);
        KeyUp(vk);
        return;
    }
    if (MenuKey(vk, ch)) {
        desktop::PumpMessages();
        return;
    }
    const bool alt = in.keys[VK_MENU], control = in.keys[VK_CONTROL];
    if (vk == VK_F10 || (alt && !control)) {
        char letter = ch;
        // Without a character the letter or digit comes from the key code, so KeyPress('F') with
        // Alt held looks for F.
        if (!letter && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')))
            letter = static_cast<char>(vk);
        if (MenuKeyboardEntry(ActiveTopLevel(), vk == VK_F10 ? VK_F10 : 0,
                              vk == VK_F10 ? 0 : letter)) {
            desktop::PumpMessages();
            return;
        }
    }
    HWND target = d.focus ? d.focus : d.active;
    if (!target)
        return;
    // All three messages are queued for one target before pumping, so a focus change made by
    // WM_KEYDOWN does not redirect the rest. WM_CHAR is posted here because TranslateMessage
    // generates none.
    PostMessageA(target, WM_KEYDOWN, vk, 1);
    // A key with Control or Alt held is a command, not text.
    if (ch && !alt && !control)
        PostMessageA(target, WM_CHAR, static_cast<unsigned char>(ch), 1);
    PostMessageA(target, WM_KEYUP, vk, 1);
    desktop::PumpMessages();
}

HWND FindWindowByTitle(std::string_view title) {
    EnsureDesktop();
    for (Window* t : Root()->children)
        if ((t->style & WS_VISIBLE) && t->text == title)
            return t->handle;
    return nullptr;
}

HWND FindWindowByClass(std::string_view className) {
    EnsureDesktop();
    // The name is lower-cased before the comparison, so "Edit" and "EDIT" find the same window.
    std::string key(className);
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (Window* t : Root()->children)
        if ((t->style & WS_VISIBLE) && t->cls->key == key)
            return t->handle;
    return nullptr;
}

HWND FindTopMessageBox() {
    EnsureDesktop();
    for (Window* t : Root()->children)
        if ((t->style & WS_VISIBLE) && IsMessageBoxWindow(t->handle))
            return t->handle;
    return nullptr;
}

// Searches all direct children before going deeper, so a control at this level wins over a nested
// one with the same identifier.
static HWND FindIn(Window* w, int id) {
    for (Window* c : w->children)
        if (c->id == id)
            return c->handle;
    for (Window* c : w->children)
        if (HWND h = FindIn(c, id))
            return h;
    return nullptr;
}

HWND FindControl(HWND window, int id) {
    Window* w = FromHandle(window);
    return w ? FindIn(w, id) : nullptr;
}

// The click goes through ordinary hit testing, so true means it was made, not that this window
// received it: another window covering the point gets it instead.
bool ClickAt(HWND window, POINT client) {
    if (!Usable(window))
        return false;
    POINT p = client;
    ClientToScreen(window, &p);
    MouseDown(p);
    MouseUp(p);
    // A scripted click is one click: the next one does not make it a double click.
    Input().lastClickValid = false;
    return true;
}

bool Click(HWND window) {
    if (!Usable(window))
        return false;
    POINT p = CentreOf(window);
    ScreenToClient(window, &p);
    return ClickAt(window, p);
}

bool DoubleClickAt(HWND window, POINT client) {
    if (!Usable(window))
        return false;
    POINT p = client;
    ClientToScreen(window, &p);
    // Forgetting earlier clicks makes the first press a single one, so that the second becomes the
    // double click.
    Input().lastClickValid = false;
    MouseDown(p);
    MouseUp(p);
    MouseDown(p);
    MouseUp(p);
    Input().lastClickValid = false;
    return true;
}

bool Drag(HWND window, POINT from, POINT to, int steps) {
    if (!Usable(window))
        return false;
    // Both ends are converted before the press, so a window that moves during the drag does not
    // shift the destination.
    POINT a = from, b = to;
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    MouseDown(a);
    steps = std::max(1, steps);
    // Going from x 10 to 50 in 4 steps visits 20, 30, 40 and 50; the last step lands exactly on
    // the end point.
    for (int i = 1; i <= steps; ++i)
        MouseMove(POINT{a.x + (b.x - a.x) * i / steps, a.y + (b.y - a.y) * i / steps});
    MouseUp(b);
    Input().lastClickValid = false;
    return true;
}

// Each character goes to whatever has the focus at that moment. Only backspace carries a key code;
// the others rely on WM_CHAR.
static bool TypeChars(std::string_view text) {
    for (char c : text)
        KeyPress(c == '\b' ? VK_BACK : 0, c);
    return true;
}

bool Type(HWND edit, std::string_view text) {
    if (!Usable(edit))
        return false;
    SetFocus(edit);
    const int len = GetWindowTextLengthA(edit);
    SendMessageA(edit, EM_SETSEL, len, len);
    return TypeChars(text);
}

bool ReplaceText(HWND edit, std::string_view text) {
    if (!Usable(edit))
        return false;
    SetFocus(edit);
    SendMessageA(edit, EM_SETSEL, 0, -1);
    // With nothing to type over the selection, Delete has to remove it.
    if (text.empty()) {
        KeyPress(VK_DELETE);
        return true;
    }
    return TypeChars(text);
}

bool ChooseIndex(HWND combo, int index) {
    if (!Usable(combo))
        return false;
    const int count = static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0));
    // An empty list has a count of 0, so every index is refused.
    if (index < 0 || index >= count)
        return false;
    SetFocus(combo);
    SendMessageA(combo, kUserSelect, static_cast<WPARAM>(index), 0);
    desktop::PumpMessages();
    return true;
}

bool Choose(HWND combo, std::string_view entry) {
    // The copy supplies the terminating null that a string_view may lack.
    const std::string e(entry);
    const LRESULT index = SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(e.c_str()));
    if (index < 0)
        return false;
    return ChooseIndex(combo, static_cast<int>(index));
}

void PressEnter() {
    KeyPress(VK_RETURN, '\r');
}
void PressEscape() {
    KeyPress(VK_ESCAPE, 0x1B);
}

// The extra byte holds the terminator: "OK" needs a buffer of 3 and is cut back to the 2
// characters copied.
std::string Text(HWND window) {
    const int len = GetWindowTextLengthA(window);
    std::string s(static_cast<size_t>(std::max(0, len)) + 1, '\0');
    const int n = GetWindowTextA(window, s.data(), static_cast<int>(s.size()));
    s.resize(static_cast<size_t>(std::max(0, n)));
    return s;
}

std::vector<PaintedText> PaintedTexts(HWND window) {
    // Only this window's own pending paint: reading a few words paints nothing else.
    if (winsys::Window* pending = winsys::FromHandle(window); pending && IsVisibleChain(pending))
        PaintWindowNow(pending);
    std::vector<PaintedText> out;
    // Looked up afresh, since painting runs window code that may have destroyed the window.
    if (const winsys::Window* w = winsys::FromHandle(window)) {
        for (const auto& [at, text] : w->paintedTexts)
            out.push_back({at, text});
    }
    return out;
}

int CheckState(HWND button) {
    return static_cast<int>(SendMessageA(button, BM_GETCHECK, 0, 0));
}

// A handle that no longer resolves gives 0, the value SendMessageA returns for it, which reads
// like the first entry.
int Selection(HWND combo) {
    return static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
}

}  // namespace user

// The high bit makes the result negative while the key is held; the low toggle bit is never set.
SHORT GetKeyState(int vk) {
    return Input().keys[vk & 0xFF] ? static_cast<SHORT>(0x8000) : static_cast<SHORT>(0);
}
