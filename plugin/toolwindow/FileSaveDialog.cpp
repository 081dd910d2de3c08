#include "plugin/toolwindow/FileSaveDialog.h"

#include "plugin/settings/Settings.h"

IMPLEMENT_DYNAMIC(CFileSaveDialog, CFileDialog)

CFileSaveDialog::CFileSaveDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName,
                                 DWORD flags, LPCSTR filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExtension, fileName, flags, filter, parent),
      chosenFormat(settings().saveFormat) {}

void CFileSaveDialog::OnTypeChange() {
    UpdateData(TRUE);
    // The type used last is listed first, so entry 1 is that type and entry 2 the other.
    const bool first = m_ofn.nFilterIndex == 1;
    switch (settings().saveFormat) {
        case 0:
            chosenFormat = first ? 0 : 1;
            break;
        case 1:
            chosenFormat = first ? 1 : 0;
            break;
        default:
            break;
    }
}
