/*
 * Turns calls on the control classes into window messages and converts between std::string and the
 * character buffers those messages use. The controls hold the text, items and selection; nothing
 * is cached here.
 */
#include "platform/mfc/Controls.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

void CEdit::SetSel(int start, int end, BOOL noScroll) const {
    SendMessage(EM_SETSEL, static_cast<WPARAM>(start), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}

void CEdit::GetSel(int& start, int& end) const {
    DWORD a = 0, b = 0;
    // The positions come back through the pointers because the message's return value has only 16
    // bits for each.
    SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
    start = static_cast<int>(a);
    end = static_cast<int>(b);
}

void CEdit::ReplaceSel(const std::string& text) const {
    // The zero WPARAM means the replacement cannot be undone by the user.
    SendMessage(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

int CComboBox::AddString(const std::string& text) const {
    return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
}

int CComboBox::InsertString(int index, const std::string& text) const {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(index),
                                        reinterpret_cast<LPARAM>(text.c_str())));
}

void CComboBox::GetLBText(int index, std::string& text) const {
    text.clear();
    const LRESULT n = SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
    // A negative length means there is no such item; text is then left empty.
    if (n < 0)
        return;
    // The length excludes the terminating null the control also writes: a 5-character item needs 6
    // bytes here and is cut back to 5 below.
    text.assign(static_cast<size_t>(n) + 1, '\0');
    SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(n));
}

int CComboBox::FindStringExact(int start, const std::string& text) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(start),
                                        reinterpret_cast<LPARAM>(text.c_str())));
}
