/*
 * Builds a proposed file name in two steps: buildNameStem stores the part shared by the page's
 * images, and proposedFileName adds the image number when one is saved.
 */
#include "plugin/toolwindow/NameStem.h"

#include "plugin/batch/BatchNaming.h"
#include "plugin/host/DocumentPath.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "sdk/HostCalls.h"

std::string nameStem(const std::string& diPath, std::int64_t pageNumber, std::int64_t pageCount) {
    std::string stem = diPath.substr(diPath.rfind('/') + 1);  // npos + 1 keeps all of it
    // Only the last dot counts: "a.b.pdf" becomes "a.b".
    if (const auto dot = stem.rfind('.'); dot != std::string::npos) {
        stem.erase(dot);
    }
    return stem + "_Page" + pad(pageNumber, digitCount(pageCount)) + "_Image";
}

std::string proposedFileName(const std::string& stem, std::int64_t imageNumber,
                             std::int64_t imageCount) {
    return stem + pad(imageNumber, digitCount(imageCount));
}

void ToolWindow::buildNameStem(AVDoc doc, PDPage page) {
    PDDoc pdDoc = AVDocGetPDDoc(doc);
    const std::string path = documentPath(pdDoc);
    const std::int64_t pageCount = PDDocGetNumPages(pdDoc);
    // The host numbers pages from 0. The leading :: is needed because the member nameStem hides
    // the function.
    nameStem = ::nameStem(path, std::int64_t{PDPageGetNumber(page)} + 1, pageCount);
}
