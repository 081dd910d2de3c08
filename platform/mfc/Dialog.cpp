/*
 * Runs template-based dialogs on top of CWnd's message map. DoModal and Create find the template,
 * hook the coming window to this object and let the system create it. WM_INITDIALOG then fills the
 * controls through OnInitDialog; OK reads them back before closing, and Cancel closes without
 * reading.
 */
#include "platform/mfc/Dialog.h"

#include "platform/mfc/Afx.h"
#include "platform/win/WinResources.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

namespace {
// The dialog procedure of library dialogs: everything goes through the message map.
INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM) {
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}
}  // namespace

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() = default;

void CDialog::InitModalIndirect(const DialogTemplate* tmpl, CWnd* parent) {
    m_lpDialogTemplate = tmpl;
    if (parent)
        m_pParentWnd = parent;
}

const DialogTemplate* CDialog::Template() const {
    // A template given directly wins over the resource id.
    if (m_lpDialogTemplate)
        return m_lpDialogTemplate;
    return FindDialogResource(AfxGetResourceHandle(), MAKEINTRESOURCE(m_nIDHelp));
}

INT_PTR CDialog::DoModal() {
    const DialogTemplate* tmpl = Template();
    // Refuses to run without a template or while the object already has a window.
    if (!tmpl || m_hWnd)
        return -1;
    // Must come just before the creation call, which is when the window gets tied to this object.
    AfxHookWindowCreate(this);
    m_nModalResult = ::DialogBoxIndirectParamA(
        AfxGetResourceHandle(), tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
    // Detaches a handle still held after the dialog ends, so that DoModal can be called again.
    if (m_hWnd)
        UnsubclassWindow();
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    if (m_hWnd)
        return FALSE;
    m_nIDHelp = templateId;
    if (parent)
        m_pParentWnd = parent;
    const DialogTemplate* tmpl = Template();
    if (!tmpl)
        return FALSE;
    AfxHookWindowCreate(this);
    HWND h = ::CreateDialogIndirectParamA(
        AfxGetResourceHandle(), tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr, AfxDlgProc, 0);
    // Succeeds only if the new window was really attached to this object.
    return h && h == m_hWnd;
}

void CDialog::EndDialog(int result) {
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    // TRUE lets the dialog manager set the initial focus.
    return TRUE;
}

void CDialog::OnOK() {
    // A failed validation keeps the dialog open with the entry at fault focused.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}
