// The dialog templates of the plug-in, in dialog units of "MS Sans Serif" 8. Each lives as long
// as the library.
#pragma once

#include "platform/win/WinDialog.h"

const DialogTemplate& aboutBoxTemplate();
const DialogTemplate& pageRangeTemplate();
const DialogTemplate& preferencesTemplate();
const DialogTemplate& tiffOptionsTemplate();
const DialogTemplate& thumbnailPrefsTemplate();
