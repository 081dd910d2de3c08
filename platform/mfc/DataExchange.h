// Dialog data exchange: moving values between controls and members, both ways. A failed read
// shows the library's prompt (for numbers), puts the focus on the control and stops the
// exchange: every later DDX call of that exchange does nothing, and UpdateData returns FALSE.
#pragma once

#include <string>

#include "platform/mfc/MfcExport.h"
#include "platform/win/WinUser.h"

class CWnd;

class MFC_API CDataExchange {
  public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    bool m_bFailed = false;

    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Marks the exchange failed and gives the last prepared control the focus (an edit box
    // gets its text selected).
    void Fail();

  private:
    HWND lastControl_ = nullptr;
    bool lastWasEdit_ = false;
};

// The prompt shown when a field meant to hold a whole number does not.
inline constexpr const char* kIntegerPrompt = "Please enter an integer.";
inline constexpr const char* kUnsignedPrompt = "Please enter a positive integer.";

MFC_API void DDX_Text(CDataExchange* dx, int id, int& value);
MFC_API void DDX_Text(CDataExchange* dx, int id, unsigned int& value);
MFC_API void DDX_Text(CDataExchange* dx, int id, long& value);
MFC_API void DDX_Text(CDataExchange* dx, int id, std::string& value);
// A radio group starting at id: value is the index of the checked button, -1 for none.
MFC_API void DDX_Radio(CDataExchange* dx, int id, int& value);
MFC_API void DDX_Check(CDataExchange* dx, int id, int& value);
MFC_API void DDX_CBIndex(CDataExchange* dx, int id, int& index);
// Attaches the control object to the dialog's control (once).
MFC_API void DDX_Control(CDataExchange* dx, int id, CWnd& control);
