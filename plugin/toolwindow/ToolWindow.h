// The floating tool window: one object for the whole process, constructed closed when the
// plug-in is loaded. Opening creates its windows inside that object; closing destroys them and
// keeps the object for the next opening. It follows the page the host shows: one thumbnail row
// per image, the selected image's details, a single-image save and a locate double click.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "plugin/images/PageImage.h"
#include "plugin/toolwindow/BitmapButton.h"
#include "plugin/toolwindow/HeldPageContent.h"
#include "plugin/toolwindow/ImageInfoPanel.h"
#include "plugin/toolwindow/ThumbnailPanel.h"
#include "sdk/CoreTypes.h"

class ToolWindow : public CWnd {
  public:
    ToolWindow();
    ~ToolWindow() override;

    // The one tool window of the process.
    static ToolWindow& instance();
    // The "Tool window" command is enabled while no tool window is open.
    static bool canOpen();

    // Creates the window (hidden) and its children, owned by owner; only while canOpen().
    BOOL create(HWND owner);
    // Rolls the window up to its caption, or unrolls it to its remembered height.
    void toggleCollapsed();

    // Fills the panel for the page in view; returns at once while that page is unchanged.
    void refresh();
    // Empties the rows, the info texts and the image list.
    void clearPanel();
    // Fills the info texts from pageImages[index] and repaints the info panel.
    void showImageInfo(unsigned index);
    // The default file-name stem of a single save, for the page now shown.
    void buildNameStem(AVDoc doc, PDPage page);
    // Writes pageImages[selectedIndex] to one file the user names.
    void saveSelectedImage();
    // Zooms and scrolls the host's page view to the selected image and marks it.
    void locateSelectedImage();

    bool canOpen_ = true;
    ThumbnailPanel thumbnailPanel;
    BitmapButton saveButton;
    BitmapButton closeButton;
    BitmapButton rollButton;
    BitmapButton prefsButton;
    ImageInfoPanel infoPanel;
    std::vector<PageImage> pageImages;
    std::uint8_t dragMode = 0;  // 0 none, 1 moving, 2 resizing
    POINT dragStart{};
    RECT captionRect{};
    RECT lastDragRect{};
    RECT gripRect{};
    UINT_PTR refreshTimer = 0;
    PDPage lastPage = nullptr;
    std::string nameStem;
    CFont captionFont;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnPaint();
    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);
    void OnClose();
    void OnDestroy();
    void OnTimer(UINT_PTR id);
    BOOL OnMouseWheel(UINT flags, short delta, CPoint point);

  private:
    // Places the caption, the grip and the children for the current client size.
    void layout();
    void rememberPlacement();
    RECT dragTarget(CPoint point) const;
    bool onGrip(CPoint point) const;

    DECLARE_MESSAGE_MAP()

  private:
    // The page content the elements of pageImages belong to, held while pageImages is filled.
    HeldPageContent heldContent_;
    // Empties pageImages, then fills it from page (of doc) and holds the page's content.
    void gatherPageImages(AVDoc doc, PDPage page);
    // The page the panel shows is still the one in view, its content still held.
    bool shownPageInView();
};
