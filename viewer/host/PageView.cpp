#include "viewer/host/PageView.h"

#include <algorithm>
#include <cmath>

#include "platform/win/WinGdi.h"
#include "platform/win/WinUser.h"

namespace viewer {

namespace {

// Device values as whole pixels a window can hold; a page box of absurd or non-finite size
// (its numbers come from the file) gives values at the limit, never undefined ones.
constexpr double kDeviceLimit = 1e9;

double bounded(double v) {
    return std::isfinite(v) ? std::clamp(v, -kDeviceLimit, kDeviceLimit) : 0.0;
}

int pixel(double v) {
    return static_cast<int>(std::floor(bounded(v) + 0.5));
}

const pdf::PdfDocument& pdfOf(const AVPageViewRec& view) {
    return *view.doc->pdf;
}

DeviceSize pageSize(const AVPageViewRec& view) {
    const pdf::PdfDocument& pdf = pdfOf(view);
    return turnedPageSize(pdf.pageBox(view.pageIndex), pdf.pageRotation(view.pageIndex), view.zoom);
}

// Draws the visible part of the page afresh unless the last drawing is of the same area of
// the page. The area is compared in device units: a scroll moves the page under an unchanged
// area of the window.
const PageRendering& visibleRendering(AVPageViewRec& view, const RECT& area) {
    PageRendering& r = view.rendering;
    const int dx = static_cast<int>(view.scrollX), dy = static_cast<int>(view.scrollY);
    if (r.valid && r.pageIndex == view.pageIndex && r.zoom == view.zoom &&
        r.left == area.left + dx && r.top == area.top + dy && r.right == area.right + dx &&
        r.bottom == area.bottom + dy) {
        return r;
    }
    r = PageRendering{};
    r.pageIndex = view.pageIndex;
    r.zoom = view.zoom;
    r.left = area.left + dx;
    r.top = area.top + dy;
    r.right = area.right + dx;
    r.bottom = area.bottom + dy;
    const pdf::Matrix toPixels =
        translated(viewPageToDevice(view), -view.scrollX - area.left, -view.scrollY - area.top);
    try {
        r.raster = pdfOf(view).renderPage(view.pageIndex, toPixels, area.right - area.left,
                                          area.bottom - area.top);
    } catch (const pdf::PdfError& e) {
        // No raster at all: the page shows white, and the reason is kept for the caller.
        r.raster = pdf::RgbRaster{};
        r.raster.problem = e.what();
    }
    r.valid = true;
    ++view.renderCount;
    return r;
}

void blit(HDC dc, const RECT& area, const pdf::RgbRaster& raster) {
    HBITMAP bitmap = CreateBitmapFromRgb(raster.width, raster.height, raster.pixels.data());
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(dc, area.left, area.top, raster.width, raster.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
}

}  // namespace

void clampScroll(AVPageViewRec& view) {
    if (view.doc == nullptr) {
        return;
    }
    const DeviceSize size = pageSize(view);
    const double width = view.aperture.right - view.aperture.left;
    const double height = view.aperture.bottom - view.aperture.top;
    // Whole device units, so that the aperture's corner is a pixel of the window.
    const double maxX = std::max(0.0, bounded(size.width - width));
    const double maxY = std::max(0.0, bounded(size.height - height));
    view.scrollX = std::floor(std::clamp(bounded(view.scrollX), 0.0, maxX));
    view.scrollY = std::floor(std::clamp(bounded(view.scrollY), 0.0, maxY));
    const auto x = static_cast<ASInt32>(view.scrollX);
    const auto y = static_cast<ASInt32>(view.scrollY);
    view.aperture = AVRect{x, y, x + static_cast<ASInt32>(width), y + static_cast<ASInt32>(height)};
}

void syncPageView(AVPageViewRec& view, HWND window) {
    RECT client{};
    if (window != nullptr && GetClientRect(window, &client)) {
        view.aperture = AVRect{0, 0, client.right - client.left, client.bottom - client.top};
    }
    clampScroll(view);
}

pdf::Matrix viewPageToDevice(const AVPageViewRec& view) {
    const pdf::PdfDocument& pdf = pdfOf(view);
    return pageToDevice(pdf.pageBox(view.pageIndex), pdf.pageRotation(view.pageIndex), view.zoom);
}

RECT viewPageRect(const AVPageViewRec& view) {
    const DeviceSize size = pageSize(view);
    const double left = -view.scrollX;
    const double top = -view.scrollY;
    return RECT{pixel(left), pixel(top), pixel(left + size.width), pixel(top + size.height)};
}

RECT deviceToClient(const AVPageViewRec& view, const AVRect& device) {
    // In 64 bits: a plug-in may pass any coordinates.
    auto client = [](ASInt32 v, ASInt32 origin) {
        return pixel(static_cast<double>(static_cast<long long>(v) - origin));
    };
    const int dx = view.aperture.left, dy = view.aperture.top;
    return RECT{client(std::min(device.left, device.right), dx),
                client(std::min(device.top, device.bottom), dy),
                client(std::max(device.left, device.right), dx),
                client(std::max(device.top, device.bottom), dy)};
}

void paintPageView(HWND window, AVPageViewRec* view) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    FillRect(dc, &ps.rcPaint, GetSysColorBrush(COLOR_APPWORKSPACE));
    if (view != nullptr && view->doc != nullptr) {
        syncPageView(*view, window);
        RECT client{};
        GetClientRect(window, &client);
        RECT area{};
        const RECT page = viewPageRect(*view);
        if (IntersectRect(&area, &page, &client)) {
            const PageRendering& r = visibleRendering(*view, area);
            if (r.raster.width > 0) {
                blit(dc, area, r.raster);
            } else {
                FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            }
        }
    }
    EndPaint(window, &ps);
}

}  // namespace viewer
