// The dialog manager: dialogs from templates, the modal loop, default dialog behaviour and the
// keyboard interface (Enter, Escape, Tab).
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinMenu.h"
#include "platform/win/WinResources.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace winsys {

// Kept in the window's extra data, where StateOf finds it. EndDialog writes ended and result, and
// the modal loop reads them later through DialogEnded. The font is owned here because the dialog
// and its controls are handed the same handle and need it for as long as the dialog exists.
struct DialogState : WindowExtra {
    DLGPROC proc = nullptr;
    HFONT font = nullptr;
    bool ended = false;
    INT_PTR result = 0;
    bool messageBox = false;
    // The control that had the focus when the dialog was last deactivated. It is a handle that may
    // have gone stale, so DefDlgProcA checks it before use.
    HWND lastFocus = nullptr;
    ~DialogState() override {
        if (font)
            DeleteObject(font);
    }
};

// Other windows may carry a different kind of extra data or none, and the cast turns both into
// null. Callers use that null as the test for "not a dialog".
DialogState* StateOf(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    return w ? dynamic_cast<DialogState*>(w->extra.get()) : nullptr;
}

bool IsMessageBoxWindow(HWND hwnd) {
    DialogState* s = StateOf(hwnd);
    return s && s->messageBox;
}

void MarkMessageBox(HWND hwnd) {
    if (DialogState* s = StateOf(hwnd))
        s->messageBox = true;
}

// Leaves *result untouched unless the dialog has ended, so a caller can preset it; result itself
// may be null.
bool DialogEnded(HWND hwnd, INT_PTR* result) {
    DialogState* s = StateOf(hwnd);
    if (!s || !s->ended)
        return false;
    if (result)
        *result = s->result;
    return true;
}

// Looks at the control's own style bits and not at its parents. That matters during creation, when
// the dialog is still hidden and a check of the whole chain would find nothing to focus.
static bool Focusable(Window* c) {
    return (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED);
}

// Lists direct children in the dialog's own order, which is thus the Tab order. Controls nested
// deeper are not included.
static std::vector<Window*> TabStops(HWND dialog) {
    std::vector<Window*> out;
    if (Window* d = FromHandle(dialog))
        for (Window* c : d->children)
            if ((c->style & WS_TABSTOP) && Focusable(c))
                out.push_back(c);
    return out;
}

// Focus given by the dialog manager: an edit box gets all its text selected.
static void DialogFocus(HWND control) {
    if (!control)
        return;
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
    SetFocus(control);
}

// Button types are values within a masked field, not separate flags, so the type is compared after
// masking. IDOK is the fallback even when no such control exists, which is why callers look the id
// up again.
int DefaultButtonId(HWND dialog) {
    Window* d = FromHandle(dialog);
    if (!d)
        return IDOK;
    for (Window* c : d->children)
        if (c->cls->key == "button" && (c->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            return c->id;
    return IDOK;
}

}  // namespace winsys

namespace {

constexpr LRESULT kHasDefId = 0x534B;

// Offers the message to the dialog procedure first and to DefDlgProcA if that returns 0. The state
// is attached after CreateWindowExA returns, so messages sent during creation find no state and go
// straight to the default.
LRESULT DialogWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* s = StateOf(hwnd);
    if (s && s->proc) {
        INT_PTR r = s->proc(hwnd, message, wParam, lParam);
        // The raw answer is returned, 0 included, because CreateDialogIndirectParamA uses it to
        // decide who sets the focus.
        if (message == WM_INITDIALOG)
            return r;
        // Nonzero means handled. The message's real result is then the value stored under
        // DWLP_MSGRESULT; a stored 0 counts as not set, and r is returned.
        if (r)
            return GetWindowLongPtrA(hwnd, DWLP_MSGRESULT) ? GetWindowLongPtrA(hwnd, DWLP_MSGRESULT)
                                                           : r;
    }
    return DefDlgProcA(hwnd, message, wParam, lParam);
}

// Turns dialog units into pixels: 4 horizontal units make one kDialogBaseUnitX and 8 vertical
// units one kDialogBaseUnitY, rounded to the nearest pixel by MulDiv.
POINT Units(short x, short y) {
    return POINT{MulDiv(x, kDialogBaseUnitX, 4), MulDiv(y, kDialogBaseUnitY, 8)};
}

}  // namespace

namespace winsys {
WNDPROC DialogProc() {
    return DialogWndProc;
}
}  // namespace winsys

LRESULT DefDlgProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    DialogState* s = StateOf(hwnd);
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_CLOSE: {
            // Closing is turned into a Cancel command, so the dialog procedure decides what
            // happens. A disabled Cancel button blocks it, and a missing one does not. Returning
            // here keeps DefWindowProcA from destroying the window.
            HWND cancel = GetDlgItem(hwnd, IDCANCEL);
            if (!cancel || IsWindowEnabled(cancel))
                SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(cancel));
            return 0;
        }
        case WM_ACTIVATE:
            if (LOWORD(wParam)) {
                // The focus goes to the first that applies: a child that already has it, the
                // control remembered at the last deactivation, the first tab stop, or the dialog
                // itself.
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus))
                    return 0;
                if (s && s->lastFocus && IsChild(hwnd, s->lastFocus) &&
                    IsWindowEnabled(s->lastFocus)) {
                    SetFocus(s->lastFocus);
                } else {
                    auto stops = TabStops(hwnd);
                    SetFocus(stops.empty() ? hwnd : stops.front()->handle);
                }
            } else if (s) {
                // Remembers the focused control for the next activation; focus elsewhere leaves
                // the earlier memory in place.
                HWND focus = GetFocus();
                if (focus && IsChild(hwnd, focus))
                    s->lastFocus = focus;
            }
            return 0;
        case DM_GETDEFID: {
            const int id = DefaultButtonId(hwnd);
            // The id is in the low word and the marker in the high word, so a sender can tell a
            // found button from the plain 0 that means none.
            return GetDlgItem(hwnd, id) ? MAKELONG(static_cast<WORD>(id), kHasDefId) : 0;
        }
        case WM_COMMAND:
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    EnsureDesktop();
    if (!tmpl)
        return nullptr;
    LOGFONTA lf{};
    // A negative height asks for character height instead of cell height. Points become pixels at
    // 96 per inch: 8 points give 768 / 72, rounded to 11, so lfHeight is -11.
    lf.lfHeight = -MulDiv(tmpl->pointSize ? tmpl->pointSize : 8, 96, 72);
    lf.lfWeight = FW_NORMAL;
    // At most LF_FACESIZE - 1 characters are copied into a zeroed structure, so a long name is cut
    // and still ends in 0.
    std::strncpy(lf.lfFaceName, tmpl->fontFace.c_str(), LF_FACESIZE - 1);
    HFONT font = CreateFontIndirectA(&lf);

    // The dialog is created hidden and shown at the end, so its controls and WM_INITDIALOG are
    // finished before it appears.
    DWORD style = tmpl->style & ~WS_VISIBLE;
    DWORD exStyle = tmpl->exStyle;
    if (tmpl->style & DS_MODALFRAME)
        exStyle |= WS_EX_DLGMODALFRAME;
    if (!(style & WS_CHILD))
        style |= WS_POPUP;
    // The template gives the size of the client area; the frame is added around it to get the
    // window's size.
    POINT size = Units(tmpl->cx, tmpl->cy);
    RECT r{0, 0, size.x, size.y};
    AdjustWindowRectEx(&r, style, FALSE, exStyle);
    const int width = r.right - r.left, height = r.bottom - r.top;
    int x, y;
    if (style & WS_CHILD) {
        POINT at = Units(tmpl->x, tmpl->y);
        x = at.x;
        y = at.y;
    } else {
        // Dialogs stand centred over their owner, or over the desktop, and fully on screen.
        RECT over = Root()->rect;
        if (parent && IsWindowVisible(parent))
            GetWindowRect(GetAncestorTopLevel(parent), &over);
        x = over.left + (over.right - over.left - width) / 2;
        y = over.top + (over.bottom - over.top - height) / 2;
        // Keeps the whole dialog on screen: on a 1280 wide desktop a 400 wide dialog centred to x
        // 1000 moves back to 880. For a dialog wider than the desktop, max makes the upper limit
        // 0, since std::clamp needs a limit no lower than its minimum.
        x = std::clamp(x, 0, std::max(0, static_cast<int>(Root()->rect.right) - width));
        y = std::clamp(y, 0, std::max(0, static_cast<int>(Root()->rect.bottom) - height));
    }
    HWND hwnd = CreateWindowExA(exStyle, kDialogClassName, tmpl->caption.c_str(), style, x, y,
                                width, height, parent, nullptr, instance, nullptr);
    if (!hwnd) {
        // No DialogState owns the font yet, so it is freed by hand. After the state is attached,
        // the state's destructor does this.
        DeleteObject(font);
        return nullptr;
    }
    auto state = std::make_unique<DialogState>();
    state->proc = proc;
    state->font = font;
    // Must come before the messages below: from here on DialogWndProc passes them to the dialog
    // procedure.
    FromHandle(hwnd)->extra = std::move(state);
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    for (const DialogItemTemplate& item : tmpl->items) {
        DWORD itemStyle = item.style | WS_CHILD;
        DWORD itemEx = item.exStyle;
        std::string cls = item.windowClass;
        // The upper-case copy serves just the comparison, so "Edit" and "EDIT" are treated alike;
        // the window is created with the name as given.
        for (char& c : cls)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // Bordered edit boxes get the sunken 3-D edge in dialogs.
        if (cls == "EDIT" && (itemStyle & WS_BORDER)) {
            itemStyle &= ~WS_BORDER;
            itemEx |= WS_EX_CLIENTEDGE;
        }
        POINT at = Units(item.x, item.y);
        POINT extent = Units(item.cx, item.cy);
        // For a child window the menu parameter carries the control id, the one GetDlgItem
        // searches for.
        HWND control = CreateWindowExA(itemEx, item.windowClass.c_str(), item.text.c_str(),
                                       itemStyle, at.x, at.y, extent.x, extent.y, hwnd,
                                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)),
                                       instance, nullptr);
        // One control that cannot be created gives up the whole dialog. The font is not deleted
        // here because the state owns it by now.
        if (!control) {
            DestroyWindow(hwnd);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    auto stops = TabStops(hwnd);
    HWND first = stops.empty() ? nullptr : stops.front()->handle;
    // A nonzero answer asks for the default focus; 0 means the dialog procedure has placed it. The
    // procedure may also have destroyed the dialog, hence the IsWindow checks from here on.
    if (SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam) &&
        IsWindow(hwnd)) {
        // Collected again because WM_INITDIALOG may have hidden, disabled or destroyed controls.
        stops = TabStops(hwnd);
        if (!stops.empty())
            DialogFocus(stops.front()->handle);
    }
    if (IsWindow(hwnd) && (tmpl->style & WS_VISIBLE))
        ShowWindow(hwnd, SW_SHOW);
    return IsWindow(hwnd) ? hwnd : nullptr;
}

// Each round does one thing and then checks again whether the dialog is gone or ended. Messages
// come first, then the script's idle step, then the display. -1 means the window was destroyed
// without a recorded result.
INT_PTR RunModalDialogLoop(HWND dialog) {
    for (;;) {
        INT_PTR result = 0;
        if (!IsWindow(dialog))
            return -1;
        if (DialogEnded(dialog, &result))
            return result;
        if (DispatchOne()) {
            // A quit ends the dialog as cancelled, and the next round returns that result. The
            // flag is not cleared here, so an outer loop can see it too.
            if (TheDesktop().quitPosted)
                EndDialog(dialog, IDCANCEL);
            continue;
        }
        Script& script = Script::Get();
        if (script.runIdle(dialog))
            continue;
        if (desktop::Display* display = desktop::CurrentDisplay()) {
            display->Present();
            display->WaitForInput();
            continue;
        }
        // No message, no idle step and no display means that nothing else could wake this loop, so
        // it takes the value of stuck as the result instead of spinning.
        EndDialog(dialog, script.stuck(dialog));
    }
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const DialogTemplate* tmpl, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
    HWND hwnd = CreateDialogIndirectParamA(instance, tmpl, parent, proc, initParam);
    if (!hwnd)
        return -1;
    HWND owner = parent ? GetAncestorTopLevel(parent) : nullptr;
    // Just an owner that was enabled is enabled again afterwards. A second dialog over the same
    // owner finds it disabled and leaves it so for the first one.
    const bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    INT_PTR result = 0;
    // The dialog procedure may call EndDialog during WM_INITDIALOG. The loop is then skipped and
    // the recorded result returned.
    if (!DialogEnded(hwnd, &result)) {
        // An open menu would take the keys and clicks meant for the dialog: it closes, as a
        // menu does when its window loses the input.
        winsys::EndMenuTracking();
        ShowWindow(hwnd, SW_SHOW);
        result = RunModalDialogLoop(hwnd);
    }
    // The owner is enabled before the dialog is destroyed, because a disabled window cannot take
    // the activation, which would otherwise pass to some other window.
    if (reenable && IsWindow(owner)) {
        EnableWindow(owner, TRUE);
        if (IsWindowVisible(owner))
            SetActiveWindow(owner);
    }
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    return result;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    return CreateDialogIndirectParamA(instance, FindDialogResource(instance, name), parent, proc,
                                      initParam);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                        LPARAM initParam) {
    const DialogTemplate* tmpl = FindDialogResource(instance, name);
    if (!tmpl)
        return -1;
    return DialogBoxIndirectParamA(instance, tmpl, parent, proc, initParam);
}

// Just records the result; the window stays until the modal code notices and destroys it. A later
// call replaces the result, and a window that is not a dialog gives FALSE.
BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogState* s = StateOf(dialog);
    if (!s)
        return FALSE;
    s->ended = true;
    s->result = result;
    return TRUE;
}

// TRUE means the message was dealt with here, by a dialog key or by normal dispatch, so the caller
// must not dispatch it again. FALSE means it belongs to another window.
BOOL IsDialogMessageA(HWND dialog, MSG* msg) {
    if (!msg || !IsWindow(dialog))
        return FALSE;
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    // The target control says which keys it wants for itself. In the switch below, a break hands
    // such a key on to the normal dispatch at the end.
    const LRESULT code = msg->hwnd ? SendMessageA(msg->hwnd, WM_GETDLGCODE, msg->wParam, 0) : 0;
    if (msg->message == WM_KEYDOWN && !(code & DLGC_WANTALLKEYS)) {
        switch (msg->wParam) {
            case VK_TAB: {
                if (code & DLGC_WANTTAB)
                    break;
                DialogFocus(GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
                return TRUE;
            }
            case VK_LEFT:
            case VK_UP:
            case VK_RIGHT:
            case VK_DOWN: {
                // Arrows move the focus within a group; a radio button they reach is chosen.
                if (code & DLGC_WANTARROWS)
                    break;
                HWND focus = GetFocus();
                HWND next = focus
                                ? GetNextDlgGroupItem(
                                      dialog, focus, msg->wParam == VK_LEFT || msg->wParam == VK_UP)
                                : nullptr;
                if (next && next != focus) {
                    DialogFocus(next);
                    if (SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)
                        SendMessageA(next, BM_CLICK, 0, 0);
                }
                return TRUE;
            }
            case VK_RETURN: {
                HWND focus = GetFocus();
                int id = DefaultButtonId(dialog);
                // A focused push button takes Enter ahead of the default button. Radio buttons and
                // check boxes report neither push button code, so Enter on them still goes to the
                // default.
                if (focus && IsChild(dialog, focus) && (code & DLGC_BUTTON) &&
                    (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
                    id = GetDlgCtrlID(focus);
                HWND button = GetDlgItem(dialog, id);
                // A disabled button swallows Enter with a beep. When no control has the id, the
                // command is still sent, with a null control handle.
                if (button && !IsWindowEnabled(button)) {
                    MessageBeep(0);
                    return TRUE;
                }
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
            case VK_ESCAPE: {
                HWND button = GetDlgItem(dialog, IDCANCEL);
                SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
                return TRUE;
            }
        }
    }
    // The key press has already done its work for Enter, Escape and Tab, so the matching
    // characters are dropped before they reach a control. A tab character still passes to a
    // control that wants tabs.
    if (msg->message == WM_CHAR && !(code & DLGC_WANTALLKEYS) &&
        (msg->wParam == '\r' || msg->wParam == 0x1B ||
         (msg->wParam == '\t' && !(code & DLGC_WANTTAB))))
        return TRUE;
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}

// Uses the same scale as Units and rounds each edge by itself.
BOOL MapDialogRect(HWND, LPRECT rect) {
    if (!rect)
        return FALSE;
    rect->left = MulDiv(rect->left, kDialogBaseUnitX, 4);
    rect->right = MulDiv(rect->right, kDialogBaseUnitX, 4);
    rect->top = MulDiv(rect->top, kDialogBaseUnitY, 8);
    rect->bottom = MulDiv(rect->bottom, kDialogBaseUnitY, 8);
    return TRUE;
}

LONG GetDialogBaseUnits() {
    return static_cast<LONG>(MAKELONG(kDialogBaseUnitX, kDialogBaseUnitY));
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    auto stops = TabStops(dialog);
    if (stops.empty())
        return nullptr;
    auto it =
        std::find_if(stops.begin(), stops.end(), [&](Window* w) { return w->handle == control; });
    const long n = static_cast<long>(stops.size());
    Window* d = FromHandle(dialog);
    Window* c = FromHandle(control);
    if (it == stops.end() && d && c && c->parent == d) {
        // A control without a tab stop (a radio button reached by the arrows) tabs on from its
        // place in the dialog's order: to the next stop after it, or back to its group's.
        auto at = std::find(d->children.begin(), d->children.end(), c);
        long before = 0;
        for (auto k = d->children.begin(); k != at; ++k)
            if (std::find(stops.begin(), stops.end(), *k) != stops.end())
                ++before;
        // The count of stops before the control gives its place. With 3 stops and 1 before it,
        // forward is stops[1] and backward (1 + 3 - 1) % 3 = 0. With all 3 before it, forward
        // wraps to stops[0].
        return stops[static_cast<size_t>(previous ? (before + n - 1) % n : before % n)]->handle;
    }
    // A null control, or one that is not a direct child of the dialog, starts from the end of the
    // order that suits the direction.
    if (it == stops.end())
        return previous ? stops.back()->handle : stops.front()->handle;
    // Adding n - 1 steps back without a negative remainder: with 3 stops, back from 0 gives 2, and
    // forward from 2 gives 0.
    long i = (it - stops.begin() + (previous ? n - 1 : 1)) % n;
    return stops[static_cast<size_t>(i)]->handle;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    Window* d = FromHandle(dialog);
    Window* c = FromHandle(control);
    if (!d || !c)
        return nullptr;
    auto& kids = d->children;
    auto it = std::find(kids.begin(), kids.end(), c);
    if (it == kids.end())
        return nullptr;
    // The group runs from a WS_GROUP control to the next one.
    auto start = it;
    // The control's own WS_GROUP flag stops the walk back at once, as it starts the group. The
    // walk forward begins one further on, so that the same flag does not also end it.
    while (start != kids.begin() && !((*start)->style & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != kids.end() && !((*end)->style & WS_GROUP))
        ++end;
    std::vector<Window*> group(start, end);
    auto pos = std::find(group.begin(), group.end(), c) - group.begin();
    const long n = static_cast<long>(group.size());
    // Steps over hidden and disabled members. The last step, k = n, comes back to the control
    // itself, which is returned when no other member can take the focus.
    for (long k = 1; k <= n; ++k) {
        // The remainder of a negative number is negative in C++, so n is added and the remainder
        // taken again: from position 0 of 3, one step back is -1, then 2.
        long i = ((pos + (previous ? -k : k)) % n + n) % n;
        if (Focusable(group[static_cast<size_t>(i)]))
            return group[static_cast<size_t>(i)]->handle;
    }
    return control;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
    return SetWindowTextA(GetDlgItem(dialog, id), text);
}

// Returns 0 both for the number 0 and for failure; *translated tells them apart and is TRUE just
// when the whole text was a number in range.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    std::string text = user::Text(control);
    const char* p = text.c_str();
    while (*p == ' ')
        ++p;
    char* end = nullptr;
    // strtoll reports overflow through errno and does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    long long v = std::strtoll(p, &end, 10);
    if (end == p || errno)
        return 0;
    while (*end == ' ')
        ++end;
    // Spaces may follow the digits, nothing else: "12  " gives 12 and "12 px" fails.
    if (*end)
        return 0;
    // Parsing in 64 bits lets both 32-bit ranges be tested. "-1" is accepted when signed and comes
    // back as 0xFFFFFFFF; when unsigned it is refused.
    if (isSigned ? (v < INT32_MIN || v > INT32_MAX) : (v < 0 || v > UINT32_MAX))
        return 0;
    if (translated)
        *translated = TRUE;
    return static_cast<UINT>(v);
}

// The same bits print differently: 0xFFFFFFFF becomes "-1" when signed and "4294967295" otherwise.
BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
    std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, s.c_str());
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    HWND b = GetDlgItem(dialog, id);
    if (!b)
        return FALSE;
    SendMessageA(b, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    return static_cast<UINT>(SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0));
}

// Goes through every id in the range, both ends included, and skips ids without a control. A
// checkId outside the range clears them all.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
    for (int id = firstId; id <= lastId; ++id)
        if (HWND b = GetDlgItem(dialog, id))
            SendMessageA(b, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
    return TRUE;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}
