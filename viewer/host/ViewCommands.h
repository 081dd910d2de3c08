// What the host's View menu, its keys and the mouse wheel do to the active document's page
// view: change the page, the zoom or the scroll position, then repaint the main window and
// update its title. Each does nothing without an active document.
#pragma once

#include <string>

namespace viewer::view {

void nextPage();
void previousPage();
void firstPage();
void lastPage();
void goToPage(int pageIndex);  // zero-based; out of range does nothing
void zoomIn();
void zoomOut();
void fitPage();
void fitWidth();
// Scrolls the page by dy device pixels (positive: down); past an end of the page, a wheel
// turn goes on to the next or previous page.
void scrollBy(int dy);

// "Orlenta", or "Orlenta - NAME.pdf - page N of M" with a document open.
std::string windowTitle();
void refreshTitle();

}  // namespace viewer::view
