// The button class: push buttons, check boxes, radio buttons and group boxes.
#include <algorithm>

#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// Draws and runs push buttons, check boxes, radio buttons and group boxes in one window procedure,
// which reads the kind from the window's style on each message. A mouse click goes through press,
// capture, tracking and release, and only a release inside the client area reaches Clicked; the
// space key and BM_CLICK get there directly. Clicked updates the automatic kinds, then tells the
// parent with BN_CLICKED. The check mark and the pushed look live in ButtonState, and Redraw
// brings changes to them onto the screen through Paint.
struct ButtonState : WindowExtra {
    int check = BST_UNCHECKED;
    bool pushed = false;
    bool tracking = false;
};

ButtonState* StateOf(HWND hwnd) {
    return ControlState<ButtonState>(hwnd);
}

// The kinds are numbers within the BS_TYPEMASK bits, not separate flags, so they are compared with
// == after masking.
DWORD Kind(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongPtrA(hwnd, GWL_STYLE)) & BS_TYPEMASK;
}

bool IsRadio(DWORD kind) {
    return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}
bool IsCheck(DWORD kind) {
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX;
}
bool IsPush(DWORD kind) {
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

void Redraw(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, TRUE);
    UpdateWindow(hwnd);
}

// Checking an automatic radio button unchecks the other radio buttons of its group: the
// siblings from the last WS_GROUP control up to the next one. A button that starts a group
// of its own therefore never unchecks another.
void UncheckGroupOf(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    if (!w || !w->parent)
        return;
    auto& kids = w->parent->children;
    auto it = std::find(kids.begin(), kids.end(), w);
    auto start = it;
    // With siblings A (WS_GROUP), B, C and D (WS_GROUP), a click on A or B gives the range from A
    // up to, but not including, D.
    while (start != kids.begin() && !((*start)->style & WS_GROUP))
        --start;
    auto end = it + 1;
    while (end != kids.end() && !((*end)->style & WS_GROUP))
        ++end;
    // Handles are gathered before the first message goes out, so no iterator into the child list
    // is in use while the siblings handle theirs.
    std::vector<HWND> others;
    // The class is tested first because the low style bits mean something else in other control
    // classes.
    for (auto k = start; k != end; ++k)
        if (*k != w && (*k)->cls->key == "button" && IsRadio((*k)->style & BS_TYPEMASK))
            others.push_back((*k)->handle);
    for (HWND o : others)
        SendMessageA(o, BM_SETCHECK, BST_UNCHECKED, 0);
}

// The automatic kinds change their own mark before the parent is told, so its handler reads the
// new state. The plain check box and radio button only notify and leave the mark to the parent.
void Clicked(HWND hwnd) {
    ButtonState* s = StateOf(hwnd);
    const DWORD kind = Kind(hwnd);
    if (kind == BS_AUTOCHECKBOX) {
        s->check = s->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
        Redraw(hwnd);
    } else if (kind == BS_AUTORADIOBUTTON) {
        // A click on a radio button that is already on leaves it on, but the parent still gets
        // BN_CLICKED.
        if (s->check != BST_CHECKED) {
            s->check = BST_CHECKED;
            Redraw(hwnd);
        }
        UncheckGroupOf(hwnd);
    }
    HWND parent = GetParent(hwnd);
    if (parent)
        SendMessageA(parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), BN_CLICKED),
                     reinterpret_cast<LPARAM>(hwnd));
}

void Paint(HWND hwnd) {
    Window* w = FromHandle(hwnd);
    ButtonState* s = StateOf(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    const DWORD kind = w->style & BS_TYPEMASK;
    const bool enabled = IsWindowEnabled(hwnd) && IsEnabledChain(w);
    const bool focused = GetFocus() == hwnd;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, SysColor(COLOR_BTNTEXT));
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    auto text = [&](RECT area, UINT format) {
        if (enabled) {
            DrawTextA(dc, w->text.c_str(), -1, &area, format);
        } else {
            // Disabled text is drawn twice, light and one pixel down and right, then dark on top,
            // which makes it look engraved.
            SetTextColor(dc, SysColor(COLOR_3DHIGHLIGHT));
            RECT shifted = area;
            OffsetRect(&shifted, 1, 1);
            DrawTextA(dc, w->text.c_str(), -1, &shifted, format);
            SetTextColor(dc, SysColor(COLOR_3DSHADOW));
            DrawTextA(dc, w->text.c_str(), -1, &area, format);
        }
    };
    if (kind == BS_GROUPBOX) {
        // The frame starts at half the text height so that its top line runs through the middle of
        // the caption: a height of 16 puts it at 8.
        const int mid = tm.tmHeight / 2;
        RECT frame{r.left, r.top + mid, r.right, r.bottom};
        // Two frames one pixel apart, the dark one drawn last, form an etched line.
        RECT inner{frame.left + 1, frame.top + 1, frame.right, frame.bottom};
        FrameRect(dc, &inner, GetSysColorBrush(COLOR_3DHIGHLIGHT));
        RECT outer{frame.left, frame.top, frame.right - 1, frame.bottom - 1};
        FrameRect(dc, &outer, GetSysColorBrush(COLOR_3DSHADOW));
        if (!w->text.empty()) {
            SIZE ext;
            GetTextExtentPoint32A(dc, w->text.c_str(), -1, &ext);
            // The filled patch cuts the frame line behind the caption, with two pixels to spare on
            // each side. A caption 40 pixels wide clears 8 to 52 and its text starts at 10.
            RECT label{8, 0, 8 + ext.cx + 4, tm.tmHeight};
            FillRect(dc, &label, GetSysColorBrush(COLOR_BTNFACE));
            label.left += 2;
            text(label, DT_LEFT | DT_TOP | DT_SINGLELINE);
        }
    } else if (IsPush(kind) || kind == BS_OWNERDRAW) {
        RECT b = r;
        FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
        // The dark border takes one pixel on each side, so the face shrinks before it is drawn.
        if (kind == BS_DEFPUSHBUTTON || (focused && IsPush(kind))) {
            FrameRect(dc, &b, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&b, -1, -1);
        }
        DrawFrameControl(dc, &b, DFC_BUTTON, DFCS_BUTTONPUSH | (s->pushed ? DFCS_PUSHED : 0));
        RECT t = b;
        if (s->pushed)
            OffsetRect(&t, 1, 1);
        text(t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (focused) {
            RECT f = b;
            InflateRect(&f, -3, -3);
            DrawFocusRect(dc, &f);
        }
    } else {
        FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
        const bool radio = IsRadio(kind);
        const int box = radio ? 12 : 13;
        // Centres the mark vertically: a 13 pixel box in a height of 20 runs from 3 to 16.
        RECT mark{0, (r.bottom - box) / 2, box, (r.bottom - box) / 2 + box};
        UINT state = (radio ? DFCS_BUTTONRADIO : DFCS_BUTTONCHECK) |
                     (s->check == BST_CHECKED ? DFCS_CHECKED : 0) |
                     (enabled && !s->pushed ? 0 : DFCS_INACTIVE);
        DrawFrameControl(dc, &mark, DFC_BUTTON, state);
        RECT t{box + 4, r.top, r.right, r.bottom};
        text(t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        if (focused) {
            SIZE ext;
            GetTextExtentPoint32A(dc, w->text.c_str(), -1, &ext);
            const int top = (r.bottom - tm.tmHeight) / 2;
            RECT f{t.left - 1, top, std::min<LONG>(r.right, t.left + ext.cx + 1),
                   top + tm.tmHeight};
            DrawFocusRect(dc, &f);
        }
    }
    EndPaint(hwnd, &ps);
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ButtonState* s = StateOf(hwnd);
    const DWORD kind = Kind(hwnd);
    switch (message) {
        case WM_PAINT:
            Paint(hwnd);
            return 0;
        case WM_ERASEBKGND:
            // Reports the background as erased. Push, check and radio buttons fill their own area
            // in Paint, and a group box leaves its inside as it was.
            return 1;
        case WM_NCHITTEST:
            // A group box lets the mouse through, so the controls it surrounds get their clicks.
            return kind == BS_GROUPBOX ? HTTRANSPARENT : HTCLIENT;
        case WM_GETDLGCODE:
            if (kind == BS_GROUPBOX)
                return DLGC_STATIC;
            if (kind == BS_DEFPUSHBUTTON)
                return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
            if (kind == BS_PUSHBUTTON)
                return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
            if (IsRadio(kind))
                return DLGC_BUTTON | DLGC_RADIOBUTTON;
            return DLGC_BUTTON;
        case WM_LBUTTONDOWN:
        // The second press of a quick pair arrives as a double click and has to count as a press
        // too, or fast clicking would lose every other one.
        case WM_LBUTTONDBLCLK:
            if (kind == BS_GROUPBOX)
                return 0;
            SetFocus(hwnd);
            SetCapture(hwnd);
            s->tracking = true;
            s->pushed = true;
            Redraw(hwnd);
            return 0;
        case WM_MOUSEMOVE:
            // The capture keeps moves coming from outside the button, so it pops up when the
            // pointer leaves and goes down again when it returns.
            if (s->tracking) {
                RECT r;
                GetClientRect(hwnd, &r);
                const bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                if (inside != s->pushed) {
                    s->pushed = inside;
                    Redraw(hwnd);
                }
            }
            return 0;
        case WM_LBUTTONUP:
            if (s->tracking) {
                // Cleared before the capture is released, because WM_CAPTURECHANGED would
                // otherwise take this for a cancelled press.
                s->tracking = false;
                ReleaseCapture();
                RECT r;
                GetClientRect(hwnd, &r);
                const bool inside = PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
                // The button is drawn up again before Clicked, since the parent's handler may run
                // for long, for instance in a modal dialog.
                s->pushed = false;
                Redraw(hwnd);
                if (inside)
                    Clicked(hwnd);
            }
            return 0;
        case WM_CAPTURECHANGED:
            // Losing the capture to another window cancels the press without a click. lParam names
            // the new holder, so the button taking the capture again does not count.
            if (s->tracking && reinterpret_cast<HWND>(lParam) != hwnd) {
                s->tracking = false;
                s->pushed = false;
                Redraw(hwnd);
            }
            return 0;
        case WM_KEYUP:
            if (wParam == VK_SPACE && kind != BS_GROUPBOX)
                Clicked(hwnd);
            return 0;
        case BM_CLICK:
            // A sent message reaches a disabled window as well, so the state is checked here.
            if (IsWindowEnabled(hwnd))
                Clicked(hwnd);
            return 0;
        case BM_GETCHECK:
            return (IsCheck(kind) || IsRadio(kind)) ? s->check : BST_UNCHECKED;
        case BM_SETCHECK: {
            // Every value other than BST_CHECKED counts as unchecked. The parent is not notified
            // and the group is not touched, so UncheckGroupOf can send this without setting off
            // further changes.
            const int check = static_cast<int>(wParam) == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            if ((IsCheck(kind) || IsRadio(kind)) && check != s->check) {
                s->check = check;
                Redraw(hwnd);
            }
            return 0;
        }
        case BM_GETSTATE:
            return s->check | (s->pushed ? BST_PUSHED : 0);
        case BM_SETSTATE:
            // Changes only the look; without tracking, a later button release does not click.
            s->pushed = wParam != 0;
            Redraw(hwnd);
            return 0;
        case BM_SETSTYLE: {
            Window* w = FromHandle(hwnd);
            // Only the kind is replaced; WS_GROUP and the other style bits stay.
            w->style = (w->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & BS_TYPEMASK);
            if (lParam)
                Redraw(hwnd);
            return 0;
        }
        case WM_SETTEXT: {
            // The default processing stores the text first, so the redraw shows the new one.
            LRESULT r = DefWindowProcA(hwnd, message, wParam, lParam);
            Redraw(hwnd);
            return r;
        }
        case WM_ENABLE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
            Redraw(hwnd);
            return 0;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

namespace winsys {
WNDPROC ButtonProc() {
    return Proc;
}
}  // namespace winsys
