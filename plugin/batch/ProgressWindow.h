// The small captioned window that stands on screen while a batch run writes files: the
// document, the page range, the page and the image being processed. While it is shown the
// host is held modal and the wait cursor is on.
#pragma once

#include <chrono>
#include <string>

#include "platform/mfc/Gdi.h"
#include "platform/mfc/Wnd.h"
#include "sdk/CoreTypes.h"

class ProgressWindow : public CWnd {
  public:
    ProgressWindow();
    ~ProgressWindow() override;

    // Fills the lines and creates the window, still hidden; first and last are one-based.
    bool create(const std::string& docName, int first, int last);
    // Shows the window and paints it at once.
    void show();
    // Hides the window; does nothing when it is not shown.
    void hide();
    // n is the one-based page number; the image line goes back to its bare label.
    void setPage(int n);
    // n is the one-based image number within the page.
    void setImage(int n);
    // Releases the host window record, the font and the window; a second call does nothing.
    void destroy();

    AVWindow hostWindow = nullptr;  // stands for this window in the host's modal calls
    CFont font;
    std::string fileLine;
    std::string rangeLine;
    std::string pageLine;
    std::string imageLine;

  protected:
    void OnPaint();
    void OnShowWindow(BOOL show, UINT status);

  private:
    enum class Urgency { now, atFramePace };
    void repaint(Urgency urgency);

    std::chrono::steady_clock::time_point lastPaint_{};

    bool modal_ = false;  // the show-state handler began the host's modal state
    DECLARE_MESSAGE_MAP()
};
