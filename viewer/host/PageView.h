// The host's page view on its main window: the viewed page drawn by MuPDF at the view's zoom
// and scroll position into the window's client area, grey around it.
#pragma once

#include "platform/win/WinTypes.h"
#include "viewer/host/PageGeometry.h"
#include "viewer/host/Records.h"

namespace viewer {

// Device space is the page's own at the view's zoom: the turned page's top-left corner at the
// origin, whatever the scroll position, so that a device rectangle keeps meaning the same part
// of the page while the view scrolls. The aperture is the part of it the window's client area
// shows: the client rectangle moved by the scroll position.

// Takes the aperture's size from the window's client area (when there is a window), keeps
// the scroll position within the page, and places the aperture there.
void syncPageView(AVPageViewRec& view, HWND window);
void clampScroll(AVPageViewRec& view);

// Page space to device space of the view.
pdf::Matrix viewPageToDevice(const AVPageViewRec& view);
// The page's rectangle in the window's client coordinates, rounded to whole pixels.
RECT viewPageRect(const AVPageViewRec& view);
// A device rectangle in the window's client coordinates.
RECT deviceToClient(const AVPageViewRec& view, const AVRect& device);

// The WM_PAINT handler of the main window; view may be null (no document).
void paintPageView(HWND window, AVPageViewRec* view);

}  // namespace viewer
