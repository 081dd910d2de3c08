// The double click on a row: the host's page view zoomed and scrolled to the image, marked.
#include <algorithm>
#include <cstdint>

#include "plugin/toolwindow/ImageBox.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "sdk/HostCalls.h"

namespace {

constexpr double kMargin = 5;           // points around the image
constexpr std::int16_t kMarkInset = 2;  // device units inside the scrolled-to rectangle

}  // namespace

void ToolWindow::locateSelectedImage() {
    AVDoc doc = AVAppGetActiveDoc();
    AVPageView view = doc != nullptr ? AVDocGetPageView(doc) : nullptr;
    PDPage page = view != nullptr ? AVPageViewGetPage(view) : nullptr;
    // The image's placement means something only on the page it belongs to, whose content
    // must still be held for its element to be read.
    if (page == nullptr || page != lastPage || doc != heldContent_.document() ||
        !heldContent_.held()) {
        clearPanel();
        return;
    }
    const std::size_t k = thumbnailPanel.selectedIndex;
    if (k >= pageImages.size()) {
        return;
    }
    AVRect aperture{};
    AVPageViewGetAperture(view, &aperture);
    const auto devW = static_cast<std::int16_t>(aperture.right - aperture.left);
    const auto devH = static_cast<std::int16_t>(aperture.bottom - aperture.top);

    ASFixedMatrix matrix{};
    PDEElementGetMatrix(pageImages[k].element, &matrix);
    ImageBox box = imageBox(matrix);
    box.minX -= kMargin;
    box.maxX += kMargin;
    box.minY -= kMargin;
    box.maxY += kMargin;
    const double bw = box.maxX - box.minX;
    const double bh = box.maxY - box.minY;

    const ASInt32 rotation = PDPageGetRotate(page);
    const bool quarterTurn = rotation % 180 != 0;
    const double zoom =
        quarterTurn ? std::min(devW / bh, devH / bw) : std::min(devW / bw, devH / bh);
    AVPageViewZoomTo(view, kAVZoomNoVary, toFixedTruncated(zoom));

    const ASFixedRect pageRect{toFixedTruncated(box.minX), toFixedTruncated(box.minY),
                               toFixedTruncated(box.maxX), toFixedTruncated(box.maxY)};
    AVRect device{};
    AVPageViewRectToDevice(view, &pageRect, &device);
    AVPageViewScrollToRect(view, &device, kASFalse, kASFalse, 0);
    AVPageViewDrawNow(view);

    const AVRect mark{static_cast<std::int16_t>(device.left + kMarkInset),
                      static_cast<std::int16_t>(device.top + kMarkInset),
                      static_cast<std::int16_t>(device.right - kMarkInset),
                      static_cast<std::int16_t>(device.bottom - kMarkInset)};
    AVPageViewInvertRect(view, &mark, kASFalse);
}
