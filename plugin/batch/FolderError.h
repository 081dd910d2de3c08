// The message shown when the document folder of a run cannot be made: the folder and the
// reason in words, so that the user knows what to change.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

// The reason for a last-error code of the directory call, e.g. "Permission denied".
std::string folderErrorText(DWORD error);

// "Cannot create the folder /out/report.pdf: Permission denied"; folder may use "\".
std::string folderErrorMessage(const std::string& folder, DWORD error);
