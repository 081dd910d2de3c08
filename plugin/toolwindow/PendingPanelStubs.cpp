// Stand-ins for the panels and the tool window's page work until they are built: empty child
// windows of the shared class and operations that do nothing, so that the frame links and runs.
#include "plugin/toolwindow/ImageInfoPanel.h"
#include "plugin/toolwindow/SharedWindowClass.h"
#include "plugin/toolwindow/ThumbnailPanel.h"
#include "plugin/toolwindow/ToolWindow.h"

BOOL ThumbnailPanel::create(const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, sharedWindowClass(), "", WS_CHILD | WS_VSCROLL, rect, parent, id);
}

void ThumbnailPanel::populate(const std::vector<ThumbnailSize>&) {}

BOOL ThumbnailPanel::handleWheel(UINT, short, CPoint) {
    return TRUE;
}

BOOL ImageInfoPanel::create(const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, sharedWindowClass(), "", WS_CHILD, rect, parent, id);
}

void ImageInfoPanel::clear() {}

void ToolWindow::refresh() {}
void ToolWindow::clearPanel() {}
void ToolWindow::showImageInfo(unsigned) {}
void ToolWindow::buildNameStem(AVDoc, PDPage) {}
void ToolWindow::saveSelectedImage() {}
void ToolWindow::locateSelectedImage() {}
