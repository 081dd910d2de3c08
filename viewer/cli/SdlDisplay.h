// The desktop on a real display: one SDL window as large as the desktop, showing the canvas
// where it changed, and the real mouse and keyboard fed to the window system through the
// scripted user's input functions. Timers follow the real clock while it is installed.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win/Desktop.h"
#include "platform/win/WinTypes.h"

struct SDL_Window;
union SDL_Event;

namespace viewer::cli {

class SdlDisplay : public desktop::Display {
  public:
    // Opens the window; on failure returns null and says why in problem.
    static std::unique_ptr<SdlDisplay> open(int width, int height, std::string& problem);
    ~SdlDisplay() override;

    void Present() override;
    // The window's size now.
    void size(int& width, int& height) const;
    void WaitForInput() override;

    // The window whose size follows the SDL window's (the host's main window).
    void setMainWindow(HWND hwnd) { main_ = hwnd; }
    // At most this long between returns from WaitForInput, -1 for no limit.
    void setLongestWait(int ms) { longestWait_ = ms; }
    // Called after each frame is shown, in every loop that waits for input.
    void setAfterPresent(std::function<void()> hook) { afterPresent_ = std::move(hook); }

  private:
    explicit SdlDisplay(SDL_Window* window);
    void handle(const SDL_Event& event);
    void resized(int width, int height);
    void uploadAll();

    SDL_Window* window_;
    HWND main_ = nullptr;
    int longestWait_ = -1;
    std::string shownTitle_;
    std::function<void()> afterPresent_;
};

}  // namespace viewer::cli
