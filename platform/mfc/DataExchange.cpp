/*
 * Moves values between a dialog's controls and variables, in the direction given by
 * m_bSaveAndValidate. A DDX function first has the CDataExchange look up the control, which also
 * records it, so that a later Fail knows where to put the focus. A control that is missing is
 * skipped without failing the exchange. Whole numbers share one template that parses, checks the
 * range and prompts; the other functions copy text or exchange state by messages.
 */
#include "platform/mfc/DataExchange.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "platform/mfc/Afx.h"
#include "platform/mfc/Wnd.h"

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}

HWND CDataExchange::PrepareCtrl(int id) {
    lastControl_ = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, id) : nullptr;
    lastWasEdit_ = false;
    return lastControl_;
}

HWND CDataExchange::PrepareEditCtrl(int id) {
    HWND h = PrepareCtrl(id);
    // Set after PrepareCtrl, which clears the flag.
    lastWasEdit_ = true;
    return h;
}

void CDataExchange::Fail() {
    // The flag is set in both directions, but the focus moves only when reading from the controls.
    m_bFailed = true;
    if (!lastControl_ || !m_bSaveAndValidate)
        return;
    ::SetFocus(lastControl_);
    // Selects the whole text so that typing replaces the rejected entry.
    if (lastWasEdit_)
        ::SendMessageA(lastControl_, EM_SETSEL, 0, -1);
}

namespace {

std::string TextOf(HWND h) {
    CWnd* w = CWnd::FromHandle(h);
    std::string s;
    if (w)
        w->GetWindowText(s);
    return s;
}

// Writes only when the text differs, so an unchanged control is not repainted or reset.
void SetTextIfChanged(HWND h, const std::string& text) {
    if (h && TextOf(h) != text)
        ::SetWindowTextA(h, text.c_str());
}

// A whole number: blanks around it, an optional sign, digits, and nothing else.
bool ParseInteger(const std::string& text, long long low, long long high, long long& out) {
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t')
        ++p;
    if (!*p)
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would
    // reject a good number.
    errno = 0;
    const long long v = std::strtoll(p, &end, 10);
    if (end == p || errno == ERANGE)
        return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    // Anything left after the trailing blanks rejects the text: "12 " gives 12, "12x" fails. Out
    // is written only on success.
    if (*end || v < low || v > high)
        return false;
    out = v;
    return true;
}

// The limits must fit T, since they are what keeps the cast from long long from changing the
// value. With the unsigned limits, "-5" parses as -5 and is refused by the lower bound of 0
// instead of wrapping.
template <typename T>
void ExchangeInteger(CDataExchange* dx, int id, T& value, long long low, long long high,
                     const char* prompt) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareEditCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate) {
        long long v = 0;
        if (!ParseInteger(TextOf(h), low, high, v)) {
            // The box is shown before Fail, so the focus is set after the user has closed it. The
            // variable keeps its old value.
            AfxMessageBox(prompt, MB_OK | MB_ICONEXCLAMATION);
            dx->Fail();
            return;
        }
        value = static_cast<T>(v);
    } else {
        SetTextIfChanged(h, std::to_string(value));
    }
}

}  // namespace

void DDX_Text(CDataExchange* dx, int id, int& value) {
    ExchangeInteger(dx, id, value, INT_MIN, INT_MAX, kIntegerPrompt);
}

void DDX_Text(CDataExchange* dx, int id, unsigned int& value) {
    ExchangeInteger(dx, id, value, 0, UINT_MAX, kUnsignedPrompt);
}

void DDX_Text(CDataExchange* dx, int id, long& value) {
    ExchangeInteger(dx, id, value, LONG_MIN, LONG_MAX, kIntegerPrompt);
}

void DDX_Text(CDataExchange* dx, int id, std::string& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareEditCtrl(id);
    if (!h)
        return;
    if (dx->m_bSaveAndValidate)
        value = TextOf(h);
    else
        SetTextIfChanged(h, value);
}

void DDX_Radio(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed)
        return;
    HWND first = dx->PrepareCtrl(id);
    if (!first)
        return;
    // Stays -1 if no button in the group turns out to be checked.
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND h = first; h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        // The group ends at the next sibling with WS_GROUP; the first button normally has that
        // style itself and is exempt.
        if (h != first && (::GetWindowLongPtrA(h, GWL_STYLE) & WS_GROUP))
            break;
        const DWORD kind = static_cast<DWORD>(::GetWindowLongPtrA(h, GWL_STYLE)) & BS_TYPEMASK;
        // Other controls between the buttons take no index: for radio, label, radio, the second
        // button is index 1.
        if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON)
            continue;
        if (dx->m_bSaveAndValidate) {
            if (::SendMessageA(h, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(h, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Check(CDataExchange* dx, int id, int& value) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!h)
        return;
    // A three-state box can also yield BST_INDETERMINATE here.
    if (dx->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessageA(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessageA(h, BM_SETCHECK, value == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED, 0);
}

void DDX_CBIndex(CDataExchange* dx, int id, int& index) {
    if (dx->m_bFailed)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (!h)
        return;
    // No selection reads as -1, and writing -1 back clears the selection.
    if (dx->m_bSaveAndValidate)
        index = static_cast<int>(::SendMessageA(h, CB_GETCURSEL, 0, 0));
    else
        ::SendMessageA(h, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control) {
    // Works alike in both directions; the handle test keeps repeated exchanges from subclassing
    // the control again.
    if (control.m_hWnd)
        return;
    HWND h = dx->PrepareCtrl(id);
    if (h)
        control.SubclassWindow(h);
}
