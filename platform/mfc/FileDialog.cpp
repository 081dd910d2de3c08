/*
 * Runs the system's file-name dialog and keeps the path chosen in it. The constructor copies its
 * texts into the object; DoModal points m_ofn at those copies and blocks until the dialog ends.
 * Meanwhile the static hook finds the object again through lCustData, attaches it to the dialog
 * window and turns notifications into virtual calls. The name getters cut their results from
 * file_, the buffer the system fills.
 */
#include "platform/mfc/FileDialog.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

CFileDialog::CFileDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                         LPCSTR filter, CWnd* parent)
    : open_(openFileDialog) {
    m_pParentWnd = parent;
    if (defaultExtension)
        defaultExtension_ = defaultExtension;
    // file_ starts zeroed and its last byte is not copied to, so a long name is cut but still
    // terminated.
    if (fileName)
        std::strncpy(file_, fileName, sizeof file_ - 1);
    if (filter) {
        // "A|*.a|B|*.b||" becomes the system's NUL-separated pairs ended by an empty text.
        filter_ = filter;
        for (char& c : filter_)
            if (c == '|')
                c = '\0';
        // This also ends a filter that lacks the closing bars: "A|*.a" becomes A, NUL, *.a, NUL,
        // NUL.
        filter_.push_back('\0');
        filter_.push_back('\0');
    }
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.Flags = flags | OFN_ENABLEHOOK | OFN_EXPLORER;
    m_ofn.nFilterIndex = 1;
}

CFileDialog::~CFileDialog() = default;

INT_PTR CFileDialog::DoModal() {
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    m_ofn.lpstrFilter = filter_.empty() ? nullptr : filter_.data();
    m_ofn.lpstrFile = file_;
    m_ofn.nMaxFile = sizeof file_;
    m_ofn.lpstrDefExt = defaultExtension_.empty() ? nullptr : defaultExtension_.c_str();
    m_ofn.lpfnHook = &CFileDialog::Hook;
    m_ofn.lCustData = reinterpret_cast<LPARAM>(this);
    // The save call serves both forms; without this, picking an existing file to open would ask
    // about replacing it.
    if (open_)
        m_ofn.Flags &= ~OFN_OVERWRITEPROMPT;
    const BOOL ok = ::GetSaveFileNameA(&m_ofn);
    // A handle left here would keep the hook from attaching on the next run.
    if (m_hWnd)
        Detach();
    m_nModalResult = ok ? IDOK : IDCANCEL;
    return m_nModalResult;
}

UINT_PTR CFileDialog::Hook(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        auto* ofn = reinterpret_cast<OPENFILENAMEA*>(lParam);
        auto* self = reinterpret_cast<CFileDialog*>(ofn->lCustData);
        if (self && !self->m_hWnd)
            self->Attach(hwnd);
        return 0;
    }
    if (message == WM_NOTIFY) {
        auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
        auto* self = reinterpret_cast<CFileDialog*>(n->lpOFN->lCustData);
        if (!self)
            return 0;
        if (n->hdr.code == CDN_TYPECHANGE)
            self->OnTypeChange();
        if (n->hdr.code == CDN_INITDONE)
            self->OnInitDone();
    }
    return 0;
}

void CFileDialog::OnTypeChange() {}
void CFileDialog::OnInitDone() {}

std::string CFileDialog::GetPathName() const {
    return file_;
}

std::string CFileDialog::GetFileName() const {
    std::string p = file_;
    // Without a separator, npos + 1 wraps to 0 and the whole text is kept.
    return p.substr(p.find_last_of("/\\") + 1);
}

std::string CFileDialog::GetFileExt() const {
    std::string name = GetFileName();
    // The folder is already cut off, so "v1.2/notes" has no extension.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

std::string CFileDialog::GetFileTitle() const {
    std::string name = GetFileName();
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
