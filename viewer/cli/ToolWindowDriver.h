// The tool window as a person at the screen uses it: opened from its menu command, rows
// clicked and double-clicked, rolled up, scrolled, and the info strip read. Everything goes
// through the window system (menu execution, clicks, scroll requests), never the plug-in's
// own objects: the command line does not link the plug-in.
#pragma once

#include <string>

#include "platform/win/WinTypes.h"

namespace viewer::cli {

// The window and control identifiers the tool window is known by.
inline constexpr char kToolWindowCommand[] = "KLOV:ORAlone";
inline constexpr char kToolWindowTitle[] = "Orlenta";
inline constexpr int kThumbnailPanelId = 105;
inline constexpr int kRollButtonId = 108;
inline constexpr int kInfoPanelId = 0;
inline constexpr int kRowHeight = 43;  // rows are 44 pixels high and overlap by one
// The refresh timer's period: one tick later the panel shows the page in view.
inline constexpr unsigned kRefreshPeriodMs = 300;

// The info strip's five texts, read from what its last paint drew where each value stands
// (an empty value is not drawn).
struct InfoTexts {
    std::string width, height, color, xResolution, yResolution;
};

class ToolWindowDriver {
  public:
    // Runs the menu command and lets the refresh timer tick; false, with problem set, when
    // the command is unavailable or no tool window appears.
    bool open(std::string& problem);
    // Lets the refresh timer tick, so that the window follows the page in view.
    void tick();

    HWND window() const { return window_; }
    HWND panel() const;
    // The number of rows the panel holds now.
    int rowCount() const;
    // Scrolls the panel by n lines, as clicks on its down arrow would.
    void scrollLines(int n);
    // Drags the size grip down to near the screen's bottom edge, so that the list shows as
    // many rows as the screen allows.
    bool stretchToScreenBottom();
    // Clicks row index (zero-based), scrolling it into view first; false when there is no
    // such row.
    bool clickRow(int index);
    bool doubleClickRow(int index);
    bool clickRollButton();
    // False when there is no info panel or it shows none of its labels.
    bool readInfo(InfoTexts& out) const;

  private:
    HWND row(int index) const;
    // Scrolls by pages until the row is within the panel's client area.
    void reveal(int index);
    // Brings the row into view and presses it with click (a single or a double click).
    bool pressRow(int index, bool (*click)(HWND, POINT));

    HWND window_ = nullptr;
};

}  // namespace viewer::cli
