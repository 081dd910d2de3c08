// The class library's process-wide services: module handles, the message box, the wait
// cursor. Include this (or platform/mfc/AfxAll.h for everything).
#pragma once

#include <string>

#include "platform/mfc/MfcExport.h"
#include "platform/win/WinDialog.h"

// The module whose resources dialogs and bitmaps come from (the plug-in sets its own).
MFC_API HINSTANCE AfxGetResourceHandle();
MFC_API void AfxSetResourceHandle(HINSTANCE instance);
MFC_API HINSTANCE AfxGetInstanceHandle();
// The caption of the library's message boxes; "Orlenta" unless set.
MFC_API const char* AfxGetAppName();
MFC_API void AfxSetAppName(const std::string& name);

// A message box owned by the active window, captioned with the application name.
MFC_API int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);

// The wait cursor: 1 turns it on (nesting), -1 off, 0 shows it again after another cursor.
MFC_API void AfxDoWaitCursor(int code);
MFC_API int AfxWaitCursorDepth();

class MFC_API CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    void Restore();
};
