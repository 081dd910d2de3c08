// The save-file dialog of a single save: remembers which of its two types the user picked.
#pragma once

#include <cstdint>

#include "platform/mfc/FileDialog.h"

class CFileSaveDialog : public CFileDialog {
    DECLARE_DYNAMIC(CFileSaveDialog)
  public:
    // chosenFormat starts as Settings' saveFormat: the type listed first.
    CFileSaveDialog(BOOL openFileDialog, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags,
                    LPCSTR filter, CWnd* parent);

    std::int32_t chosenFormat;  // 0 PSD, 1 TIFF

  protected:
    void OnTypeChange() override;
};
