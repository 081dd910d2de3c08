// The host's page view on its main window: the viewed page drawn by MuPDF at the view's zoom
// and scroll position into the window's client area, grey around it.
#pragma once

#include "platform/win/WinTypes.h"
#include "viewer/host/PageGeometry.h"
#include "viewer/host/Records.h"

namespace viewer {

// Takes the aperture from the window's client area (when there is a window) and keeps the
// scroll position within the page.
void syncPageView(AVPageViewRec& view, HWND window);
void clampScroll(AVPageViewRec& view);

// Page space to device space of the view (the window's client coordinates).
pdf::Matrix viewPageToDevice(const AVPageViewRec& view);
// The page's rectangle in device units, rounded to whole pixels.
RECT viewPageRect(const AVPageViewRec& view);

// The WM_PAINT handler of the main window; view may be null (no document).
void paintPageView(HWND window, AVPageViewRec* view);

}  // namespace viewer
