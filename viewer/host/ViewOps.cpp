// AcroView's document views: the active document, its page view, zoom, scrolling and the
// mapping from page space to device space (see PageView.h).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/win/Desktop.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinUser.h"
#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"
#include "viewer/host/PageView.h"

namespace viewer::hostops {

namespace {

// A view of the open document, with its aperture taken from the main window now.
AVPageView requiredView(AVPageView view, const char* op) {
    if (view == nullptr || view->doc == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no page view");
    }
    syncPageView(*view, HostApp::instance().mainWindow());
    return view;
}

// A device coordinate as a whole unit; values from an absurd page box stop at the limit.
ASInt32 toDeviceUnit(double v) {
    if (!std::isfinite(v)) {
        return v > 0 ? 1000000000 : -1000000000;
    }
    return static_cast<ASInt32>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
}

// The scroll that shows [low, high) of a device axis within [apLow, apHigh): none when it is
// visible, centred when it fits, else the favoured edge.
double scrollToShow(double low, double high, double apLow, double apHigh, bool favorLow) {
    if (low >= apLow && high <= apHigh) {
        return 0;
    }
    if (high - low <= apHigh - apLow) {
        return (low + high) / 2 - (apLow + apHigh) / 2;
    }
    return favorLow ? low - apLow : high - apHigh;
}

// A device coordinate as the plug-in may have narrowed it to 16 bits (its device rectangles
// are 16-bit): while the aperture lies beyond the 16-bit range on that axis, a value within the
// range stands for the one of its 65536-apart values nearest to the aperture's middle.
ASInt32 widened(ASInt32 v, ASInt32 apLow, ASInt32 apHigh) {
    constexpr long long kSpan = 65536;
    if (v < INT16_MIN || v > INT16_MAX || (apLow >= INT16_MIN && apHigh <= INT16_MAX)) {
        return v;
    }
    const long long middle = (static_cast<long long>(apLow) + apHigh) / 2;
    const long long x = middle - v + kSpan / 2;  // turns = floor(x / kSpan)
    const long long turns = x >= 0 ? x / kSpan : -((-x + kSpan - 1) / kSpan);
    return static_cast<ASInt32>(v + turns * kSpan);
}

AVRect widenedToAperture(const AVRect& r, const AVRect& ap) {
    return AVRect{widened(r.left, ap.left, ap.right), widened(r.top, ap.top, ap.bottom),
                  widened(r.right, ap.left, ap.right), widened(r.bottom, ap.top, ap.bottom)};
}

void repaint() {
    InvalidateRect(HostApp::instance().mainWindow(), nullptr, FALSE);
}

}  // namespace

AVDoc AVAppGetActiveDoc() {
    return HostApp::instance().activeDoc();
}

PDDoc AVDocGetPDDoc(AVDoc doc) {
    if (doc == nullptr) {
        throw ASException(kASErrBadParameter, "AVDocGetPDDoc: no document");
    }
    return &doc->pdDoc;
}

AVPageView AVDocGetPageView(AVDoc doc) {
    if (doc == nullptr) {
        throw ASException(kASErrBadParameter, "AVDocGetPageView: no document");
    }
    return &doc->view;
}

PDPage AVPageViewGetPage(AVPageView view) {
    requiredView(view, "AVPageViewGetPage");
    return &view->doc->page(view->pageIndex);
}

PDPageNumber AVPageViewGetPageNum(AVPageView view) {
    return requiredView(view, "AVPageViewGetPageNum")->pageIndex;
}

void AVPageViewGetAperture(AVPageView view, AVRect* aperture) {
    requiredView(view, "AVPageViewGetAperture");
    if (aperture != nullptr) {
        *aperture = view->aperture;
    }
}

void AVPageViewZoomTo(AVPageView view, AVZoomType type, ASFixed scale) {
    requiredView(view, "AVPageViewZoomTo");
    // Only a fixed scale is served; a scale of zero or less is no zoom at all, and the rest
    // is held to what the view can show.
    if (type != kAVZoomNoVary || scale <= 0) {
        return;
    }
    const double zoom = std::clamp(fixedToDouble(scale), kMinZoom, kMaxZoom);
    if (zoom == view->zoom) {
        return;
    }
    // The page point at the aperture's top-left corner stays there.
    view->scrollX *= zoom / view->zoom;
    view->scrollY *= zoom / view->zoom;
    view->zoom = zoom;
    clampScroll(*view);
    repaint();
}

void AVPageViewRectToDevice(AVPageView view, const ASFixedRect* pageRect, AVRect* deviceRect) {
    requiredView(view, "AVPageViewRectToDevice");
    if (pageRect == nullptr || deviceRect == nullptr) {
        throw ASException(kASErrBadParameter, "AVPageViewRectToDevice: no rectangle");
    }
    const pdf::Matrix m = viewPageToDevice(*view);
    const double x0 = fixedToDouble(pageRect->left), x1 = fixedToDouble(pageRect->right);
    const double y0 = fixedToDouble(pageRect->top), y1 = fixedToDouble(pageRect->bottom);
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (DevicePoint p : {apply(m, x0, y0), apply(m, x1, y0), apply(m, x1, y1), apply(m, x0, y1)}) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    *deviceRect = {toDeviceUnit(minX), toDeviceUnit(minY), toDeviceUnit(maxX), toDeviceUnit(maxY)};
}

void AVPageViewScrollToRect(AVPageView view, const AVRect* rect, ASBool favorLeft, ASBool favorTop,
                            ASInt16 margin) {
    requiredView(view, "AVPageViewScrollToRect");
    if (rect == nullptr) {
        throw ASException(kASErrBadParameter, "AVPageViewScrollToRect: no rectangle");
    }
    const AVRect ap = view->aperture;
    const double left = std::min(rect->left, rect->right) - static_cast<double>(margin);
    const double right = std::max(rect->left, rect->right) + static_cast<double>(margin);
    const double top = std::min(rect->top, rect->bottom) - static_cast<double>(margin);
    const double bottom = std::max(rect->top, rect->bottom) + static_cast<double>(margin);
    view->scrollX += scrollToShow(left, right, ap.left, ap.right, favorLeft != 0);
    view->scrollY += scrollToShow(top, bottom, ap.top, ap.bottom, favorTop != 0);
    clampScroll(*view);
    repaint();
}

void AVPageViewDrawNow(AVPageView view) {
    ++requiredView(view, "AVPageViewDrawNow")->drawCount;
    RedrawWindow(HostApp::instance().mainWindow(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW);
}

void AVPageViewInvertRect(AVPageView view, const AVRect* rect, ASBool) {
    requiredView(view, "AVPageViewInvertRect");
    if (rect == nullptr) {
        return;
    }
    const AVRect mark = widenedToAperture(*rect, view->aperture);
    view->invertedRects.push_back(mark);
    // On what the screen shows now: a paint still pending would cover the mark again.
    desktop::UpdateAll();
    HWND window = HostApp::instance().mainWindow();
    HDC dc = GetDC(window);
    const RECT r = deviceToClient(*view, mark);
    InvertRect(dc, &r);
    ReleaseDC(window, dc);
}

}  // namespace viewer::hostops
