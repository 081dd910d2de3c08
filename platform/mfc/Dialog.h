// The class library's dialog: a window made from a dialog template, run modally by DoModal
// (which returns the EndDialog result) or modelessly by Create.
#pragma once

#include "platform/mfc/Wnd.h"

class MFC_API CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
  public:
    CDialog();
    // The template is resource templateId of the library's resource handle.
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Uses a template given directly instead of a resource.
    void InitModalIndirect(const DialogTemplate* tmpl, CWnd* parent = nullptr);
    virtual INT_PTR DoModal();
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    using CWnd::Create;  // the window's own Create stays callable beside the template one
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    INT_PTR m_nModalResult = -1;

  protected:
    const DialogTemplate* Template() const;
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    const DialogTemplate* m_lpDialogTemplate = nullptr;
    DECLARE_MESSAGE_MAP()
};
