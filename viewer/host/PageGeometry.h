// Where a page lies in its view: page space (points, y up, the crop box) turned by the page's
// rotation and scaled by the zoom into device space (pixels, y down), with the turned page's
// top-left corner at the device origin. The view's painting and its coordinate operations
// share these, so what is drawn and what RectToDevice answers always agree.
#pragma once

#include "viewer/pdf/PageContent.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer {

// The zoom range of a page view: 1/12 to 64 times.
constexpr double kMinZoom = 1.0 / 12;
constexpr double kMaxZoom = 64.0;

struct DeviceSize {
    double width, height;
};

// Page space to device space for a crop box, a rotation of 0, 90, 180 or 270 degrees
// (clockwise, as /Rotate turns the page on screen) and a zoom.
pdf::Matrix pageToDevice(const pdf::PageBox& box, int rotation, double zoom);
// The turned page's size in device units.
DeviceSize turnedPageSize(const pdf::PageBox& box, int rotation, double zoom);

struct DevicePoint {
    double x, y;
};
DevicePoint apply(const pdf::Matrix& m, double x, double y);
// m followed by a move of (dx, dy).
pdf::Matrix translated(const pdf::Matrix& m, double dx, double dy);

}  // namespace viewer
