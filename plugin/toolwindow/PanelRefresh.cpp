// Filling the thumbnail panel from the page in view, and emptying it.
#include <optional>

#include "plugin/images/ImageList.h"
#include "plugin/render/Thumbnail.h"
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/BusyCursor.h"
#include "plugin/toolwindow/ThumbnailCell.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"

namespace {

// The row's thumbnail size under the display rule; {0, 0} shows the placeholder.
ThumbnailSize shownSize(const PageImage& image, const Settings& s) {
    switch (s.thumbnailMode) {
        case 0:
            return thumbnailSize(image);
        case 2: {
            // The host's data length alone decides: nothing is read for an image not shown.
            const std::uint32_t bytes = PDEImageGetDataLen(image.element);
            const std::uint32_t size = s.thumbnailSizeUnit == 0 ? bytes / 1024 : bytes / 1048576;
            if (static_cast<std::int64_t>(size) < s.thumbnailSizeLimit) {
                return thumbnailSize(image);
            }
            return ThumbnailSize{0, 0};
        }
        default:
            return ThumbnailSize{0, 0};
    }
}

}  // namespace

void ToolWindow::gatherPageImages(AVDoc doc, PDPage page) {
    pageImages.clear();
    heldContent_.release();
    PDEContent content = nullptr;
    try {
        content = heldContent_.acquire(doc, page);
    } catch (const ASException&) {
        return;  // a page whose content cannot be read shows no images; the host says why
    }
    ImageList elements;
    try {
        collectPageImages(content, elements);
    } catch (const ASException&) {
        // The elements gathered before the failure are still shown.
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        PageImage image;
        try {
            if (image.readAttributes(elements[i])) {
                pageImages.push_back(image);  // inline images are left out
            }
        } catch (const ASException&) {
            // An image whose attributes cannot be read is left out too.
        }
    }
    if (pageImages.empty()) {
        heldContent_.release();
    }
}

void ToolWindow::refresh() {
    AVDoc doc = AVAppGetActiveDoc();
    AVPageView view = doc != nullptr ? AVDocGetPageView(doc) : nullptr;
    PDPage page = view != nullptr ? AVPageViewGetPage(view) : nullptr;
    if (page == nullptr) {
        clearPanel();
        return;
    }
    if (page == lastPage) {
        return;
    }
    if (settings().toolWindowCollapsed) {
        clearPanel();
        return;
    }
    lastPage = page;
    {
        BusyCursor busy;
        gatherPageImages(doc, page);

        std::vector<ThumbnailSize> sizes;
        sizes.reserve(pageImages.size());
        for (const PageImage& image : pageImages) {
            try {
                sizes.push_back(shownSize(image, settings()));
            } catch (const ASException&) {
                sizes.push_back(ThumbnailSize{0, 0});  // no length known: nothing is read
            }
        }
        thumbnailPanel.populate(sizes);  // every row at once, before any thumbnail exists
        if (pageImages.empty()) {
            saveButton.EnableWindow(FALSE);
            infoPanel.clear();
        } else {
            saveButton.EnableWindow(TRUE);
            showImageInfo(0);
        }

        for (std::size_t i = 0; i < sizes.size() && i < thumbnailPanel.cells.size(); ++i) {
            if (sizes[i].width == 0 || sizes[i].height == 0) {
                continue;
            }
            std::vector<std::uint8_t> rgb;
            try {
                rgb = renderThumbnail(pageImages[i], sizes[i].width, sizes[i].height);
            } catch (const ASException&) {
                continue;  // samples the host cannot deliver: the row keeps its dot pattern
            }
            thumbnailPanel.cells[i]->setThumbnail(std::move(rgb));
        }
    }
    buildNameStem(doc, page);
}

void ToolWindow::clearPanel() {
    if (pageImages.empty()) {
        return;
    }
    pageImages.clear();
    heldContent_.release();
    lastPage = nullptr;
    saveButton.EnableWindow(FALSE);
    infoPanel.clear();
    thumbnailPanel.populate({});
}

bool ToolWindow::shownPageInView() {
    AVDoc doc = AVAppGetActiveDoc();
    AVPageView view = doc != nullptr ? AVDocGetPageView(doc) : nullptr;
    PDPage page = view != nullptr ? AVPageViewGetPage(view) : nullptr;
    return page != nullptr && page == lastPage && doc == heldContent_.document() &&
           heldContent_.held();
}
