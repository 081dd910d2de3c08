// AcroView's document views: the active document, its page view, zoom, scrolling and the
// mapping from page space to device space.
#include <algorithm>
#include <cmath>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

namespace {

AVPageView requiredView(AVPageView view, const char* op) {
    if (view == nullptr || view->doc == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no page view");
    }
    return view;
}

struct DevicePoint {
    double x, y;
};

// Page space (points, y up) to device space of the view: crop box corner at the origin,
// turned by the page's rotation, scaled by the zoom, moved by the scroll position.
DevicePoint toDevice(const AVPageViewRec& view, double x, double y) {
    const pdf::PdfDocument& pdf = *view.doc->pdf;
    pdf::PageBox box = pdf.pageBox(view.pageIndex);
    double w = box.x1 - box.x0;
    double h = box.y1 - box.y0;
    double u = x - box.x0;  // from the left edge
    double v = box.y1 - y;  // from the top edge
    double ru = u, rv = v;
    switch (pdf.pageRotation(view.pageIndex)) {
        case 90:
            ru = h - v;
            rv = u;
            break;
        case 180:
            ru = w - u;
            rv = h - v;
            break;
        case 270:
            ru = v;
            rv = w - u;
            break;
        default:
            break;
    }
    return {view.aperture.left + ru * view.zoom - view.scrollX,
            view.aperture.top + rv * view.zoom - view.scrollY};
}

ASInt32 toDeviceUnit(double v) {
    return static_cast<ASInt32>(std::clamp(std::floor(v + 0.5), -1e9, 1e9));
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

void AVPageViewZoomTo(AVPageView view, AVZoomType, ASFixed scale) {
    requiredView(view, "AVPageViewZoomTo");
    if (scale > 0) {
        view->zoom = fixedToDouble(scale);
    }
}

void AVPageViewRectToDevice(AVPageView view, const ASFixedRect* pageRect, AVRect* deviceRect) {
    requiredView(view, "AVPageViewRectToDevice");
    if (pageRect == nullptr || deviceRect == nullptr) {
        throw ASException(kASErrBadParameter, "AVPageViewRectToDevice: no rectangle");
    }
    DevicePoint a = toDevice(*view, fixedToDouble(pageRect->left), fixedToDouble(pageRect->top));
    DevicePoint b =
        toDevice(*view, fixedToDouble(pageRect->right), fixedToDouble(pageRect->bottom));
    *deviceRect = {toDeviceUnit(std::min(a.x, b.x)), toDeviceUnit(std::min(a.y, b.y)),
                   toDeviceUnit(std::max(a.x, b.x)), toDeviceUnit(std::max(a.y, b.y))};
}

void AVPageViewScrollToRect(AVPageView view, const AVRect* rect, ASBool, ASBool, ASInt16 margin) {
    requiredView(view, "AVPageViewScrollToRect");
    if (rect == nullptr) {
        throw ASException(kASErrBadParameter, "AVPageViewScrollToRect: no rectangle");
    }
    // Bring the rectangle's top-left corner (less the margin) to the aperture's.
    view->scrollX += rect->left - margin - view->aperture.left;
    view->scrollY += rect->top - margin - view->aperture.top;
}

void AVPageViewDrawNow(AVPageView view) {
    ++requiredView(view, "AVPageViewDrawNow")->drawCount;
}

void AVPageViewInvertRect(AVPageView view, const AVRect* rect, ASBool) {
    requiredView(view, "AVPageViewInvertRect");
    if (rect != nullptr) {
        view->invertedRects.push_back(*rect);
    }
}

}  // namespace viewer::hostops
