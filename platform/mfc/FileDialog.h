// The common file dialog of the class library (save form). The filter is given in the
// library's form, "Description|*.ext|...||"; m_ofn.nFilterIndex is the 1-based type shown and,
// after the dialog, the type chosen. While the dialog runs, the object is attached to it, so
// UpdateData and GetDlgItem work in OnTypeChange.
#pragma once

#include <string>

#include "platform/mfc/Dialog.h"
#include "platform/win/WinShell.h"

class MFC_API CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
  public:
    CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension = nullptr, LPCSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR filter = nullptr,
                CWnd* parent = nullptr);
    ~CFileDialog() override;

    INT_PTR DoModal() override;
    std::string GetPathName() const;
    std::string GetFileName() const;
    std::string GetFileExt() const;
    std::string GetFileTitle() const;

    OPENFILENAMEA m_ofn{};

  protected:
    // The user picked another entry of the type list.
    virtual void OnTypeChange();
    virtual void OnInitDone();

  private:
    static UINT_PTR Hook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    BOOL open_;
    std::string filter_;
    std::string defaultExtension_;
    char file_[MAX_PATH * 4] = {};
};
