// Window classes and windows: creation, destruction, showing, moving, text and data slots.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/win/WinDialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinHooks.h"
#include "platform/win/WinMenu.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// Class names are matched without regard to case, so registration and every lookup here pass names
// through this. The cast to unsigned char matters because tolower is undefined for negative char
// values, which bytes above 127 become where char is signed.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// One hook for the whole process, called by CreateWindowExA before the new window gets its first
// message. A null hook turns it off.
CreateWindowHook g_createHook = nullptr;
void* g_createHookContext = nullptr;

// Takes the window out of its parent's z-order list but leaves w->parent set; RaiseWithOwned
// relies on that to put it back at the front.
void Unlink(Window* w) {
    if (!w->parent)
        return;
    auto& list = w->parent->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

// Puts a top-level window on top, then every window it owns above it.
void RaiseWithOwned(Window* w) {
    // A child only moves to the front among its siblings; the search for owned windows is for
    // top-level windows.
    if (!IsTopLevel(w)) {
        Unlink(w);
        w->parent->children.insert(w->parent->children.begin(), w);
        return;
    }
    auto& list = Root()->children;
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
    list.insert(list.begin(), w);
    // The owned windows are collected before any is raised, because each recursive call reorders
    // the list being searched.
    std::vector<Window*> owned;
    for (Window* t : list)
        if (t->owner == w)
            owned.push_back(t);
    // Going from the back keeps the owned windows in their order. With A above B, both owned by W,
    // the list becomes W A B, then B W A after raising B, then A B W after raising A.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it)
        RaiseWithOwned(*it);
}

// Changes the bit and the painting that follows from it, but sends no WM_SHOWWINDOW and leaves
// focus and activation alone; ShowWindow deals with those. Asking for the state the window already
// has does nothing, so no repaint is caused.
void SetVisibleFlag(Window* w, bool show) {
    if (show == ((w->style & WS_VISIBLE) != 0))
        return;
    if (show) {
        w->style |= WS_VISIBLE;
        InvalidateWindow(w, nullptr, true, true, true);
    } else {
        // The rectangle is read and the bit cleared before the area is exposed, so that the
        // repaint request goes to what lies beneath and not to the window being hidden.
        RECT before = WindowScreenRect(w);
        w->style &= ~WS_VISIBLE;
        ExposeScreenRect(before);
    }
}

// Drops capture, focus and activation when they lie in the window's subtree. The fields are
// written directly rather than through SetFocus or SetActiveWindow, so this step itself sends no
// messages to a window half torn down.
void ForgetWindowState(Window* w) {
    Desktop& d = TheDesktop();
    auto within = [&](HWND h) { return h && IsDescendant(w, FromHandle(h)); };
    if (within(d.capture))
        d.capture = nullptr;
    if (within(d.focus))
        d.focus = nullptr;
    if (within(d.active))
        d.active = nullptr;
}

// Declared early because DestroyChildren and DestroyTree call each other.
void DestroyTree(Window* w);

// When the active window goes and leaves no owner to take over, the topmost window that can
// take the keyboard does, so that keys still reach someone.
void ActivateTopmostIfNone() {
    Desktop& d = TheDesktop();
    if (d.active)
        return;
    // The children run from the top of the z-order down, so the first match is the topmost one.
    // Hidden, disabled and already destroyed windows are passed over, and so are menu windows.
    for (Window* top : Root()->children)
        if ((top->style & WS_VISIBLE) && !(top->style & WS_DISABLED) && !top->destroyed &&
            top->cls && top->cls->key != kMenuClassName) {
            // The loop must end with this call: activation can reorder the very list being walked.
            SetActiveWindow(top->handle);
            return;
        }
}

void DestroyChildren(Window* w) {
    // Works on a copy, since DestroyTree unlinks each child from w->children. The destroyed flag
    // skips a sibling that some handler destroyed in the meantime.
    std::vector<Window*> kids = w->children;
    for (Window* c : kids)
        if (!c->destroyed)
            DestroyTree(c);
}

// Tears down one window and its subtree. WM_DESTROY reaches a parent before its children,
// WM_NCDESTROY only after they are gone, and the record leaves the handle map last, so both
// messages can still look the window up.
void DestroyTree(Window* w) {
    HWND h = w->handle;
    CallProc(w, WM_DESTROY, 0, 0);
    // The handler may itself have destroyed the window, so the pointer is fetched again through
    // the handle.
    if (!(w = FromHandle(h)))
        return;
    DestroyChildren(w);
    DropTimersOf(h);
    ForgetWindowState(w);
    CallProc(w, WM_NCDESTROY, 0, 0);
    Desktop& d = TheDesktop();
    auto it = d.windows.find(h);
    if (it == d.windows.end())
        return;
    Unlink(w);
    w->destroyed = true;
    // The record moves to the graveyard instead of being freed, because callers further up the
    // stack may still hold a pointer to it. The object stays at the same address; only its
    // ownership changes.
    d.graveyard.push_back(std::move(it->second));
    d.windows.erase(it);
}

}  // namespace

void SetCreateWindowHook(CreateWindowHook hook, void* context) {
    g_createHook = hook;
    g_createHookContext = context;
}

// Fails with 0 for a missing name, a name that is really a small integer, a missing procedure, or
// a name already taken in any mix of cases. Success returns the number of classes now registered,
// which serves as a non-zero result only: the functions here that take a class name refuse small
// integers.
WORD RegisterClassA(const WNDCLASSA* wc) {
    EnsureDesktop();
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !wc->lpfnWndProc)
        return 0;
    Desktop& d = TheDesktop();
    std::string key = Lower(wc->lpszClassName);
    if (d.classes.count(key))
        return 0;
    auto cls = std::make_shared<WindowClass>();
    cls->name = wc->lpszClassName;
    cls->key = key;
    cls->style = wc->style;
    cls->proc = wc->lpfnWndProc;
    cls->instance = wc->hInstance;
    cls->icon = wc->hIcon;
    cls->cursor = wc->hCursor;
    cls->background = wc->hbrBackground;
    d.classes[key] = cls;
    return static_cast<WORD>(d.classes.size());
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
    EnsureDesktop();
    if (!className || IS_INTRESOURCE(className))
        return FALSE;
    // Only the map entry goes. Windows of the class share ownership of its record, so they keep
    // working after this.
    return TheDesktop().classes.erase(Lower(className)) ? TRUE : FALSE;
}

// A null out makes this a plain test of whether the class exists.
BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* out) {
    EnsureDesktop();
    if (!className || IS_INTRESOURCE(className))
        return FALSE;
    auto it = TheDesktop().classes.find(Lower(className));
    if (it == TheDesktop().classes.end())
        return FALSE;
    if (out) {
        *out = WNDCLASSA{};
        out->style = it->second->style;
        out->lpfnWndProc = it->second->proc;
        out->hInstance = it->second->instance;
        out->hIcon = it->second->icon;
        out->hCursor = it->second->cursor;
        out->hbrBackground = it->second->background;
        // Points into the class record rather than at a copy, so the pointer lasts no longer than
        // the record does.
        out->lpszClassName = it->second->name.c_str();
    }
    return TRUE;
}

// Gives the name as it was registered, not the lower-case key, cut to fit with its terminator. For
// "Button" and a size of 4 the buffer gets "But" and the result is 3.
int GetClassNameA(HWND hwnd, LPSTR buffer, int size) {
    Window* w = FromHandle(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    int n = std::min<int>(size - 1, static_cast<int>(w->cls->name.size()));
    std::memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// Builds the record, links it into the z-order, then runs WM_NCCREATE, WM_CREATE, WM_SIZE and
// WM_MOVE before showing it. Any of these handlers may destroy the window, so the pointer is
// looked up again after messages and the result is null if the window did not survive.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parentHwnd, HMENU menuOrId, HINSTANCE instance,
                     LPVOID param) {
    EnsureDesktop();
    Desktop& d = TheDesktop();
    if (!className || IS_INTRESOURCE(className))
        return nullptr;
    auto cit = d.classes.find(Lower(className));
    if (cit == d.classes.end())
        return nullptr;
    Window* parent = nullptr;
    Window* owner = nullptr;
    if (style & WS_CHILD) {
        // A child cannot exist without a valid parent. Any other window hangs under the desktop,
        // and the handle passed in names its owner instead.
        parent = FromHandle(parentHwnd);
        if (!parent)
            return nullptr;
    } else {
        parent = Root();
        if (parentHwnd && parentHwnd != Root()->handle) {
            Window* p = FromHandle(parentHwnd);
            if (!p)
                return nullptr;
            // Ownership is held between top-level windows, so passing a button inside a dialog
            // makes the dialog the owner.
            owner = TopLevelOf(p);
        }
    }
    auto owned = std::make_unique<Window>();
    Window* w = owned.get();
    w->handle = reinterpret_cast<HWND>(d.nextHandle);
    d.nextHandle += 4;
    w->cls = cit->second;
    w->proc = cit->second->proc;
    w->text = windowName && !IS_INTRESOURCE(windowName) ? windowName : "";
    // The window starts hidden whatever the caller asked for; ShowWindow at the end sets the bit,
    // so showing takes its normal path with message, repaint and activation.
    w->style = style & ~WS_VISIBLE;
    w->exStyle = exStyle;
    // A default in x replaces y as well, and one in width replaces height as well; the second
    // value of each pair is not looked at.
    if (x == CW_USEDEFAULT)
        x = y = 40;
    if (width == CW_USEDEFAULT) {
        width = 400;
        height = 300;
    }
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->parent = parent;
    w->owner = owner;
    w->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<UINT_PTR>(menuOrId)) : 0;
    w->instance = instance;
    HWND h = w->handle;
    // The window has to be in the map before the hook or any message runs, since they reach it by
    // handle.
    d.windows[h] = std::move(owned);
    if (style & WS_CHILD)
        parent->children.push_back(w);  // new children go to the bottom: template order
    else
        RaiseWithOwned(w);
    if (g_createHook)
        g_createHook(h, g_createHookContext);

    // Carries the arguments as the procedure should see them: the position and size after defaults
    // are filled in, and the style with WS_VISIBLE still in it.
    CREATESTRUCTA cs{param,
                     instance,
                     menuOrId,
                     parentHwnd,
                     height,
                     width,
                     y,
                     x,
                     static_cast<LONG>(style),
                     w->text.c_str(),
                     className,
                     exStyle};
    // Creation is refused by 0 from WM_NCCREATE or -1 from WM_CREATE, and also fails if either
    // handler destroyed the window. The order of the tests means WM_CREATE is not sent once
    // WM_NCCREATE has refused.
    if (!CallProc(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) || !FromHandle(h) ||
        CallProc(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1 || !FromHandle(h)) {
        DestroyWindow(h);
        return nullptr;
    }
    w = FromHandle(h);
    // A window whose size is pending hears of it when fitting it changes it.
    if (!w->pendingSize) {
        // The client rectangle starts at (0, 0), so right and bottom are its width and height. A
        // client area of 400 by 300 is sent as 0x012C0190.
        RECT c = ClientRectOf(w);
        CallProc(h, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
    }
    if (!(w = FromHandle(h)))
        return nullptr;
    CallProc(h, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
    // Tests the style argument, because the bit was taken out of w->style above.
    if ((w = FromHandle(h)) && (style & WS_VISIBLE))
        ShowWindow(h, SW_SHOW);
    return FromHandle(h) ? h : nullptr;
}

// Takes owned windows down first, then hides the window, destroys its tree and hands activation
// on. The desktop window itself is refused.
BOOL DestroyWindow(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Root())
        return FALSE;
    MenuWindowGone(hwnd);
    // Owned windows go first.
    std::vector<HWND> owned;
    for (Window* t : Root()->children)
        if (t->owner == w)
            owned.push_back(t->handle);
    // Handles are collected rather than pointers, because destroying one owned window can take
    // others with it; a handle that is already gone simply makes the call return FALSE.
    for (HWND o : owned)
        DestroyWindow(o);
    // A handler of an owned window may have destroyed this one already, which still counts as
    // success.
    if (!(w = FromHandle(hwnd)))
        return TRUE;
    // Has to be read now: DestroyTree clears the active window and takes the record away.
    Window* ownerOfActive = (TheDesktop().active == hwnd) ? w->owner : nullptr;
    if (w->style & WS_VISIBLE) {
        RECT before = WindowScreenRect(w);
        w->style &= ~WS_VISIBLE;
        ExposeScreenRect(before);
    }
    DestroyMenusOf(w);
    DestroyTree(w);
    const bool wasActive = ownerOfActive || TheDesktop().active == nullptr;
    // The owner is first in line for activation if it still exists and is enabled. Failing that,
    // ActivateTopmostIfNone looks for another window, and does nothing if one is active.
    if (ownerOfActive && FromHandle(ownerOfActive->handle) &&
        IsWindowEnabled(ownerOfActive->handle))
        SetActiveWindow(ownerOfActive->handle);
    if (wasActive)
        ActivateTopmostIfNone();
    // Comes last, since the code above still uses pointers to records that may be in the
    // graveyard.
    FreeGraveyard();
    return TRUE;
}

BOOL IsWindow(HWND hwnd) {
    return FromHandle(hwnd) ? TRUE : FALSE;
}

// Returns whether the window was visible before, not whether the call worked. WM_SHOWWINDOW is
// sent while the old state still holds, and only when the state really changes.
BOOL ShowWindow(HWND hwnd, int command) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    const bool was = (w->style & WS_VISIBLE) != 0;
    const bool show = command != SW_HIDE;
    if (show != was) {
        CallProc(w, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
        if (!(w = FromHandle(hwnd)))
            return was;
        if (!show) {
            // Focus is taken away from the window or anything inside it before it disappears, so
            // keys do not go on to a hidden control.
            HWND focus = TheDesktop().focus;
            if (focus && IsDescendant(w, FromHandle(focus)))
                SetFocus(nullptr);
        }
        SetVisibleFlag(w, show);
        if (!show && TheDesktop().active == hwnd) {
            // Must be cleared first, because ActivateTopmostIfNone returns at once while any
            // window is active. A visible owner is tried before the topmost window.
            TheDesktop().active = nullptr;
            if (w->owner && (w->owner->style & WS_VISIBLE))
                SetActiveWindow(w->owner->handle);
            ActivateTopmostIfNone();
        }
    }
    // Runs even if the window was already visible, so SW_SHOW also serves to activate. Other
    // commands, such as SW_SHOWNA, show without activating.
    if (show && IsTopLevel(w) && (command == SW_SHOW || command == SW_SHOWNORMAL))
        SetActiveWindow(hwnd);
    return was ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && IsVisibleChain(w) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
    Window* w = FromHandle(hwnd);
    if (!w || w == Root())
        return FALSE;
    // While a size is pending the rectangle's bottom is not valid, and the comparisons below need
    // a true old size.
    SettleSize(w);
    RECT old = w->rect;
    RECT next = old;
    if (!(flags & SWP_NOMOVE))
        next = Offset(next, x - old.left, y - old.top);
    if (!(flags & SWP_NOSIZE)) {
        next.right = next.left + std::max(0, cx);
        next.bottom = next.top + std::max(0, cy);
    }
    // Equal geometry leads to no repaint, no WM_SIZE and no WM_MOVE.
    const bool moved = next.left != old.left || next.top != old.top;
    const bool sized = (next.right - next.left) != (old.right - old.left) ||
                       (next.bottom - next.top) != (old.bottom - old.top);
    if (!(flags & SWP_NOZORDER) && after == HWND_TOP)
        RaiseWithOwned(w);
    if (moved || sized) {
        const bool visible = IsVisibleChain(w);
        // The old area must be read before the rectangle is overwritten; it is then exposed for
        // whatever lay beneath, and the window is invalidated in its new place.
        RECT before = WindowScreenRect(w);
        w->rect = next;
        if (visible && !(flags & SWP_NOREDRAW)) {
            ExposeScreenRect(before);
            InvalidateWindow(w, nullptr, true, true, true);
        }
        if (sized) {
            RECT c = ClientRectOf(w);
            CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
        }
        // The WM_SIZE handler may have destroyed the window. The casts keep the low 16 bits, so a
        // left of -5 travels as 0xFFFB and GET_X_LPARAM reads it back as -5.
        if (moved && FromHandle(hwnd))
            CallProc(hwnd, WM_MOVE, 0,
                     MAKELPARAM(static_cast<WORD>(next.left), static_cast<WORD>(next.top)));
    }
    // Showing and hiding come after the geometry, so a window appears where it will stay.
    // SW_SHOWNA leaves activation alone.
    if ((flags & SWP_SHOWWINDOW) && FromHandle(hwnd))
        ShowWindow(hwnd, SW_SHOWNA);
    if ((flags & SWP_HIDEWINDOW) && FromHandle(hwnd))
        ShowWindow(hwnd, SW_HIDE);
    return TRUE;
}

// The null insert-after argument has no effect because SWP_NOZORDER is always set.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height,
                        SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

// A null handle asks for the desktop window; GetClientRect treats it the same way.
BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
    EnsureDesktop();
    Window* w = hwnd ? FromHandle(hwnd) : Root();
    if (!w || !rect)
        return FALSE;
    *rect = WindowScreenRect(w);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
    EnsureDesktop();
    Window* w = hwnd ? FromHandle(hwnd) : Root();
    if (!w || !rect)
        return FALSE;
    *rect = ClientRectOf(w);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
    Window* w = FromHandle(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOrigin(w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
    Window* w = FromHandle(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = ClientOrigin(w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

// A null handle stands for screen coordinates. With client origins (100, 50) and (30, 20) the
// shift is (70, 30): the point (5, 5) becomes (75, 35), and the result packs the shift as
// 0x001E0046.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
    EnsureDesktop();
    POINT a = from ? ClientOrigin(FromHandle(from)) : POINT{0, 0};
    POINT b = to ? ClientOrigin(FromHandle(to)) : POINT{0, 0};
    for (UINT i = 0; i < count; ++i) {
        points[i].x += a.x - b.x;
        points[i].y += a.y - b.y;
    }
    return MAKELONG(static_cast<WORD>(a.x - b.x), static_cast<WORD>(a.y - b.y));
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
    if (!rect)
        return FALSE;
    // Grows a wanted client rectangle outwards to the window rectangle around it. Insets of 4 on
    // the left and 22 on top turn a corner at (0, 0) into (-4, -22).
    Insets in = NonClientInsets(style, exStyle);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

// Returns whether the window was disabled before the call. WM_ENABLE is sent only on a real
// change, after the style bit has been set or cleared.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    const BOOL wasDisabled = (w->style & WS_DISABLED) ? TRUE : FALSE;
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        CallProc(w, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        // A disabled window must not keep the keyboard, even through a control inside it. Giving
        // up focus and capture can run handlers, hence the fresh lookup before WM_ENABLE.
        HWND focus = TheDesktop().focus;
        if (focus && IsDescendant(w, FromHandle(focus)))
            SetFocus(nullptr);
        if (TheDesktop().capture == hwnd)
            ReleaseCapture();
        if ((w = FromHandle(hwnd)))
            CallProc(w, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Depends on the style: a child gives its parent, any other window its owner, so an unowned
// top-level window gives null and not the desktop.
HWND GetParent(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent ? w->parent->handle : nullptr;
    return w->owner ? w->owner->handle : nullptr;
}

HWND GetWindow(HWND hwnd, UINT relation) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return nullptr;
    switch (relation) {
        case GW_OWNER:
            return w->owner ? w->owner->handle : nullptr;
        case GW_CHILD:
            return w->children.empty() ? nullptr : w->children.front()->handle;
        // The front of the list is the top of the z-order, so next means the window below and
        // previous the one above. The step forward relies on the window being in its parent's
        // list.
        case GW_HWNDNEXT:
        case GW_HWNDPREV: {
            if (!w->parent)
                return nullptr;
            auto& list = w->parent->children;
            auto it = std::find(list.begin(), list.end(), w);
            if (relation == GW_HWNDNEXT) {
                ++it;
                return it == list.end() ? nullptr : (*it)->handle;
            }
            return it == list.begin() ? nullptr : (*(it - 1))->handle;
        }
    }
    return nullptr;
}

HWND GetAncestorTopLevel(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? TopLevelOf(w)->handle : nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd) {
    Window* p = FromHandle(parent);
    Window* w = FromHandle(hwnd);
    // Descendants at any depth count, but a window is not its own child.
    return p && w && p != w && IsDescendant(p, w) ? TRUE : FALSE;
}

HWND GetDesktopWindow() {
    EnsureDesktop();
    return Root()->handle;
}

// Goes through the window procedure, so a control can react to or refuse new text; the stored text
// is not touched here. Null is sent as an empty string.
BOOL SetWindowTextA(HWND hwnd, LPCSTR text) {
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE
                                                                                         : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    // Leaves a proper empty string if the handle is no window or the procedure writes nothing.
    buffer[0] = 0;
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                         reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd) {
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// The named indexes read the window's own fields; any other index is looked up in the per-window
// map. A slot never set gives 0, the same as an invalid handle.
LONG_PTR GetWindowLongPtrA(HWND hwnd, int index) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    switch (index) {
        case GWLP_WNDPROC:
            return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_ID:
            return w->id;
        case GWL_STYLE:
            return static_cast<LONG_PTR>(w->style);
        case GWL_EXSTYLE:
            return static_cast<LONG_PTR>(w->exStyle);
    }
    auto it = w->longs.find(index);
    return it == w->longs.end() ? 0 : it->second;
}

// Returns the previous value, which lets a caller that replaces the procedure keep the old one and
// pass messages on to it.
LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return 0;
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    switch (index) {
        case GWLP_WNDPROC:
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_ID:
            w->id = static_cast<int>(value);
            break;
        case GWL_STYLE:
            // WS_VISIBLE keeps its present value whatever the caller passes, so visibility cannot
            // change here without the message and repaint that ShowWindow brings. Setting a style
            // with the bit on a hidden window leaves it hidden.
            w->style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w->style & WS_VISIBLE);
            w->frameDirty = true;
            break;
        case GWL_EXSTYLE:
            w->exStyle = static_cast<DWORD>(value);
            w->frameDirty = true;
            break;
        default:
            w->longs[index] = value;
    }
    return old;
}

int GetDlgCtrlID(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? w->id : 0;
}

// Searches direct children only, from the top of the z-order. Children are appended as they are
// created, so with duplicate identifiers the earliest one is found unless the order was changed
// since.
HWND GetDlgItem(HWND dialog, int id) {
    Window* w = FromHandle(dialog);
    if (!w)
        return nullptr;
    for (Window* c : w->children)
        if (c->id == id)
            return c->handle;
    return nullptr;
}

BOOL BringWindowToTop(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w)
        return FALSE;
    RaiseWithOwned(w);
    InvalidateWindow(w, nullptr, true, true, true);
    return TRUE;
}

// Looks at top-level windows only and returns the topmost match. A null argument matches anything;
// the class name ignores case, the window text must match exactly.
HWND FindWindowA(LPCSTR className, LPCSTR windowName) {
    EnsureDesktop();
    for (Window* t : Root()->children) {
        if (className && !IS_INTRESOURCE(className) && t->cls->key != Lower(className))
            continue;
        if (windowName && t->text != windowName)
            continue;
        return t->handle;
    }
    return nullptr;
}

namespace winsys {

void DestroyAllWindows() {
    Desktop& d = TheDesktop();
    // Handles are copied first because each DestroyWindow changes the list; one that already went
    // with its owner is passed over harmlessly.
    std::vector<HWND> tops;
    for (Window* t : Root()->children)
        tops.push_back(t->handle);
    for (HWND h : tops)
        DestroyWindow(h);
    // Destroying a window can activate the next one, so these are cleared only after all have
    // gone.
    d.focus = d.active = d.capture = nullptr;
    FreeGraveyard();
}

// Gives the other window system sources access to the file-local RaiseWithOwned. It changes the
// order only and asks for no repaint.
void ReraiseForActivation(Window* w) {
    RaiseWithOwned(w);
}

}  // namespace winsys
