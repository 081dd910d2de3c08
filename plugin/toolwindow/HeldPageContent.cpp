/*
 * Keeps an acquired page and its content as a pair: acquire gives up the old pair before taking a
 * new one, release hands it back to the host, and forget only clears the handles.
 */
#include "plugin/toolwindow/HeldPageContent.h"

#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

PDEContent HeldPageContent::acquire(AVDoc doc, PDPage viewedPage) {
    release();
    ++generation_;
    PDPage page = PDDocAcquirePage(AVDocGetPDDoc(doc), PDPageGetNumber(viewedPage));
    try {
        content_ = PDPageAcquirePDEContent(page, hostServices().extensionID);
    } catch (...) {
        PDPageRelease(page);
        throw;
    }
    doc_ = doc;
    page_ = page;
    return content_;
}

void HeldPageContent::release() {
    if (content_ == nullptr) {
        return;
    }
    ++generation_;
    // Copied and cleared before the host is called, so an error raised there leaves no handle to
    // release twice.
    AVDoc doc = doc_;
    PDPage page = page_;
    doc_ = nullptr;
    page_ = nullptr;
    content_ = nullptr;
    if (AVAppGetActiveDoc() == doc) {
        PDPageReleasePDEContent(page, hostServices().extensionID);
        PDPageRelease(page);
    }
}

void HeldPageContent::forget() {
    if (content_ != nullptr) {
        ++generation_;
    }
    doc_ = nullptr;
    page_ = nullptr;
    content_ = nullptr;
}
