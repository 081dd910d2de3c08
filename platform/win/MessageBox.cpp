// Message boxes: a dialog made on the spot, with the text, the buttons of its type, and a log
// of what was shown and answered.
#include <algorithm>
#include <cstdio>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/detail/Controls.h"
#include "platform/win/detail/Core.h"
#include "platform/win/detail/Font.h"

namespace winsys {
void MarkMessageBox(HWND hwnd);
}

using namespace winsys;

namespace {

// Made on first use and never freed, so the list stays valid even for code that runs while static
// objects are being destroyed.
std::vector<MessageBoxRecord>& Log() {
    static auto* log = new std::vector<MessageBoxRecord>();
    return *log;
}

std::function<void(const MessageBoxRecord&)>& Observer() {
    static auto* observer = new std::function<void(const MessageBoxRecord&)>();
    return *observer;
}

// Each pair is the id the box answers with and the label on its button, listed from left to right.
struct BoxButtons {
    std::vector<std::pair<int, const char*>> buttons;
    int escapeResult = 0;  // what Escape answers, 0 when Escape does nothing
};

// The mask drops the icon and default-button bits, so only the button set decides. A set without a
// case of its own gets a lone OK. Yes/No has no neutral answer, hence its escape result of 0.
BoxButtons ButtonsFor(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL:
            return {{{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
        case MB_YESNOCANCEL:
            return {{{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, IDCANCEL};
        case MB_YESNO:
            return {{{IDYES, "&Yes"}, {IDNO, "&No"}}, 0};
        default:
            return {{{IDOK, "OK"}}, IDOK};
    }
}

// lParam points to the BoxButtons on MessageBoxA's stack. That is sound only because the dialog is
// modal: MessageBoxA doesn't return while this procedure can still be called.
INT_PTR CALLBACK_BoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        MarkMessageBox(hwnd);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        const int id = LOWORD(wParam);
        const auto* boxButtons =
            reinterpret_cast<const BoxButtons*>(GetWindowLongPtrA(hwnd, DWLP_USER));
        // Escape and the close box arrive as IDCANCEL even when no such button exists. An OK box
        // then answers IDOK, while a Yes/No box swallows the command and stays open.
        if (id == IDCANCEL && !GetDlgItem(hwnd, IDCANCEL)) {
            if (boxButtons && boxButtons->escapeResult)
                EndDialog(hwnd, boxButtons->escapeResult);
            return TRUE;
        }
        if (GetDlgItem(hwnd, id))
            EndDialog(hwnd, id);
        return TRUE;
    }
    return FALSE;
}

// Four horizontal units make one base unit. Adding the base less one rounds up, so the text never
// gets less room than measured: with a base of 6, 100 pixels give 405 / 6 = 67 units, not 66.
int ToUnitsX(int px) {
    return (px * 4 + kDialogBaseUnitX - 1) / kDialogBaseUnitX;
}
int ToUnitsY(int px) {
    return (px * 8 + kDialogBaseUnitY - 1) / kDialogBaseUnitY;
}

}  // namespace

// This is the live list, not a copy: the next message box may reallocate it, so references to its
// entries must not be kept across one.
const std::vector<MessageBoxRecord>& MessageBoxLog() {
    return Log();
}
void ClearMessageBoxLog() {
    Log().clear();
}
// An empty function turns observing off, as MessageBoxA tests it before the call.
void SetMessageBoxObserver(std::function<void(const MessageBoxRecord&)> observer) {
    Observer() = std::move(observer);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    EnsureDesktop();
    MessageBoxRecord record{caption ? caption : "Error", text ? text : "", type, 0};
    Log().push_back(record);
    // The place is kept as an index because the log can grow and move while the observer runs or
    // the box is open. The entry goes in with answer 0 before the box is shown.
    const size_t index = Log().size() - 1;
    if (Observer())
        Observer()(record);

    // Measure the text in the dialog font, wrapping lines wider than about half the screen.
    const LOGFONTA lf = DialogLogFont(0);
    HFONT font = CreateFontIndirectA(&lf);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, font);
    // Only the width matters going in: DT_CALCRECT draws nothing and replaces the rectangle with
    // the measured size.
    RECT extent{0, 0, std::min(500, GetSystemMetrics(SM_CXSCREEN) / 2), 0};
    DrawTextA(dc, record.text.c_str(), -1, &extent, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    // The font is still selected into the DC, so the DC has to go first.
    DeleteDC(dc);
    DeleteObject(font);

    BoxButtons buttons = ButtonsFor(type);
    const short textW = static_cast<short>(ToUnitsX(extent.right) + 2);
    const short textH = static_cast<short>(std::max(8, ToUnitsY(extent.bottom)));
    const short buttonW = 50, buttonH = 14, gap = 6, margin = 10;
    // Three buttons take 3 * 50 + 2 * 6 = 162 units, which makes the dialog at least 182 wide. A
    // lone OK needs only 70, so the minimum of 100 applies.
    const short rowW =
        static_cast<short>(buttons.buttons.size() * buttonW + (buttons.buttons.size() - 1) * gap);
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = record.caption;
    t.cx = static_cast<short>(std::max<int>({textW + 2 * margin, rowW + 2 * margin, 100}));
    t.cy = static_cast<short>(margin + textH + margin + buttonH + 8);
    t.items.push_back(DialogItemTemplate{"STATIC", record.text, kMessageBoxTextId,
                                         SS_LEFT | WS_VISIBLE, 0, margin, margin, textW, textH});
    // Besides the button style, this index drives the reordering after the loop: with 1, the items
    // text, Yes, No become text, No, Yes. Each button already has its x by then, so the tab order
    // changes but the layout doesn't.
    const int defaultIndex = (type & MB_DEFBUTTON2) && buttons.buttons.size() > 1 ? 1 : 0;
    short x = static_cast<short>((t.cx - rowW) / 2);
    for (size_t i = 0; i < buttons.buttons.size(); ++i) {
        const DWORD kind = static_cast<int>(i) == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        t.items.push_back(
            DialogItemTemplate{"BUTTON", buttons.buttons[i].second, buttons.buttons[i].first,
                               kind | WS_VISIBLE | WS_TABSTOP, 0, x,
                               static_cast<short>(margin + textH + margin), buttonW, buttonH});
        x = static_cast<short>(x + buttonW + gap);
    }
    // The default button gets the focus first.
    if (defaultIndex > 0)
        std::rotate(t.items.begin() + 1, t.items.begin() + 1 + defaultIndex,
                    t.items.begin() + 2 + defaultIndex);
    const int result = static_cast<int>(DialogBoxIndirectParamA(
        nullptr, &t, owner, CALLBACK_BoxProc, reinterpret_cast<LPARAM>(&buttons)));
    // The log may have been cleared while the box was open; without the check the answer would be
    // written past its end.
    if (index < Log().size())
        Log()[index].answer = result;
    return result;
}
