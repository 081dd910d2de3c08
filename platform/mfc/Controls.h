// Control classes: thin wrappers over the standard controls' messages.
#pragma once

#include <string>

#include "platform/mfc/Wnd.h"

// The methods are const because they change the control behind the handle, not this object.
class MFC_API CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
  public:
    int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
    void SetCheck(int check) const { SendMessage(BM_SETCHECK, static_cast<WPARAM>(check)); }
    // Besides the check state this carries the pushed and focus bits, so compare it through a
    // mask.
    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
};

class MFC_API CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
  public:
    // Selects characters start to end (-1: to the end) and, unless noScroll, scrolls the caret
    // into view.
    void SetSel(int start, int end, BOOL noScroll = FALSE) const;
    void GetSel(int& start, int& end) const;
    void ReplaceSel(const std::string& text) const;
    // Limits what the user can enter; text set by the program is not cut.
    void SetLimitText(UINT max) const { SendMessage(EM_LIMITTEXT, max); }
    BOOL SetReadOnly(BOOL readOnly = TRUE) const {
        return static_cast<BOOL>(SendMessage(EM_SETREADONLY, static_cast<WPARAM>(readOnly)));
    }
};

// Item indexes start at zero, and the int results are negative when the control reports an error.
class MFC_API CComboBox : public CWnd {
    DECLARE_DYNAMIC(CComboBox)
  public:
    int AddString(const std::string& text) const;
    int InsertString(int index, const std::string& text) const;
    int DeleteString(UINT index) const {
        // Returns how many items remain; items after the deleted one move down by one index.
        return static_cast<int>(SendMessage(CB_DELETESTRING, index));
    }
    void ResetContent() const { SendMessage(CB_RESETCONTENT); }
    int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
    // Gives -1 when nothing is selected.
    int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
    // An index of -1 clears the selection.
    int SetCurSel(int index) const {
        return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(index)));
    }
    void GetLBText(int index, std::string& text) const;
    // A start of -1 searches from the first item; the whole string must match, but case is
    // ignored.
    int FindStringExact(int start, const std::string& text) const;
};

// Adds no messages of its own, only a run-time type distinct from CWnd.
class MFC_API CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
};

class MFC_API CScrollBar : public CWnd {
    DECLARE_DYNAMIC(CScrollBar)
};
