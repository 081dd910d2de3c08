#include "viewer/host/ViewCommands.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "platform/win/WinUser.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/PageView.h"

namespace viewer::view {

namespace {

// The zoom steps of Zoom In and Zoom Out.
// clang-format off
constexpr double kZoomSteps[] = {0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0, 6.0, 8.0};
// clang-format on
constexpr int kMargin = 8;  // pixels left around a fitted page

AVPageViewRec* activeView() {
    if (!HostApp::exists() || HostApp::instance().activeDoc() == nullptr) {
        return nullptr;
    }
    return &HostApp::instance().activeDoc()->view;
}

// The page's size in points as the view shows it, rotation applied.
void pageSize(const AVPageViewRec& v, double& width, double& height) {
    pdf::PageBox box = v.doc->pdf->pageBox(v.pageIndex);
    width = std::max(1.0, box.x1 - box.x0);
    height = std::max(1.0, box.y1 - box.y0);
    if (v.doc->pdf->pageRotation(v.pageIndex) % 180 != 0) {
        std::swap(width, height);
    }
}

RECT viewArea() {
    RECT r{0, 0, 0, 0};
    GetClientRect(HostApp::instance().mainWindow(), &r);
    return r;
}

void changed() {
    InvalidateRect(HostApp::instance().mainWindow(), nullptr, TRUE);
    refreshTitle();
}

// The page view's own rule: the aperture is the client area, scrolled no further than the page.
void clampScroll(AVPageViewRec& v) {
    syncPageView(v, HostApp::instance().mainWindow());
}

// Held to the page view's own range, not the steps': a zoom a plug-in set beyond the steps
// stays until a step is chosen, and a fit may go past them.
void setZoom(AVPageViewRec& v, double zoom) {
    v.zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    clampScroll(v);
    changed();
}

}  // namespace

void goToPage(int pageIndex) {
    AVPageViewRec* v = activeView();
    if (v == nullptr || pageIndex < 0 || pageIndex >= v->doc->pdf->pageCount()) {
        return;
    }
    HostApp::instance().goToPage(pageIndex);
    changed();
}

void nextPage() {
    if (AVPageViewRec* v = activeView()) {
        goToPage(v->pageIndex + 1);
    }
}

void previousPage() {
    if (AVPageViewRec* v = activeView()) {
        goToPage(v->pageIndex - 1);
    }
}

void firstPage() {
    goToPage(0);
}

void lastPage() {
    if (AVPageViewRec* v = activeView()) {
        goToPage(v->doc->pdf->pageCount() - 1);
    }
}

void zoomIn() {
    if (AVPageViewRec* v = activeView()) {
        auto next = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), v->zoom + 1e-9);
        setZoom(*v, next == std::end(kZoomSteps) ? v->zoom : *next);
    }
}

void zoomOut() {
    if (AVPageViewRec* v = activeView()) {
        auto below = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), v->zoom - 1e-9);
        setZoom(*v, below == std::begin(kZoomSteps) ? v->zoom : *std::prev(below));
    }
}

void fitPage() {
    if (AVPageViewRec* v = activeView()) {
        double w, h;
        pageSize(*v, w, h);
        const RECT area = viewArea();
        const double zx = (area.right - area.left - 2 * kMargin) / w;
        const double zy = (area.bottom - area.top - 2 * kMargin) / h;
        v->scrollX = v->scrollY = 0;
        setZoom(*v, std::min(zx, zy));
    }
}

void fitWidth() {
    if (AVPageViewRec* v = activeView()) {
        double w, h;
        pageSize(*v, w, h);
        const RECT area = viewArea();
        v->scrollX = 0;
        setZoom(*v, (area.right - area.left - 2 * kMargin) / w);
    }
}

void scrollBy(int dy) {
    AVPageViewRec* v = activeView();
    if (v == nullptr || dy == 0) {
        return;
    }
    const double before = v->scrollY;
    v->scrollY += dy;
    clampScroll(*v);
    if (v->scrollY != before) {
        changed();
        return;
    }
    const int page = v->pageIndex;
    if (dy > 0 && page + 1 < v->doc->pdf->pageCount()) {
        goToPage(page + 1);
    } else if (dy < 0 && page > 0) {
        goToPage(page - 1);
        // Coming back up, the previous page shows its bottom.
        v->scrollY = 1e12;
        clampScroll(*v);
    }
}

std::string windowTitle() {
    AVPageViewRec* v = activeView();
    if (v == nullptr) {
        return "Orlenta";
    }
    const std::string& path = v->doc->pdf->path();
    const size_t slash = path.find_last_of('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return "Orlenta - " + name + " - page " + std::to_string(v->pageIndex + 1) + " of " +
           std::to_string(v->doc->pdf->pageCount());
}

void refreshTitle() {
    if (!HostApp::exists()) {
        return;
    }
    HWND main = HostApp::instance().mainWindow();
    const std::string title = windowTitle();
    char current[512] = {};
    GetWindowTextA(main, current, sizeof current);
    if (title != current) {
        SetWindowTextA(main, title.c_str());
    }
}

}  // namespace viewer::view
