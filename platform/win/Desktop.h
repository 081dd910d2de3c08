// The headless desktop: an off-screen canvas that every window paints on, a clock that only
// moves when told to, and snapshots as PNG. An interactive display plugs in through Display.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinExport.h"
#include "platform/win/WinTypes.h"

namespace desktop {

constexpr int kDefaultWidth = 1280;
constexpr int kDefaultHeight = 1024;

// Destroys every window, timer and pending message, and starts again with an empty desktop
// of the given size and the clock at 0. Classes stay registered.
WIN_API void Reset(int width = kDefaultWidth, int height = kDefaultHeight);
WIN_API SIZE Size();

// Dispatches posted messages and pending paints until there are none left.
WIN_API void PumpMessages();
// Paints every window that waits for painting, and nothing else.
WIN_API void UpdateAll();

// Lets ms milliseconds pass: due timers fire in order, each followed by the messages it caused.
WIN_API void AdvanceClock(DWORD ms);
WIN_API DWORD Now();

// Snapshots, after painting what is pending. A window's snapshot is its screen rectangle
// (frame included) as the desktop shows it.
WIN_API bool SaveDesktopPng(const std::string& path);
WIN_API bool SaveWindowPng(HWND hwnd, const std::string& path);
// The colour of one screen pixel, after painting what is pending.
WIN_API COLORREF ScreenPixel(int x, int y);
// Raw access to the canvas for a display, after painting what is pending: width x height x 3
// bytes, red, green, blue.
WIN_API const BYTE* CanvasPixels();

// Where the canvas changed since the last call, after painting what is pending; the whole
// canvas after a reset or resize.
WIN_API std::vector<RECT> TakeDirtyRects();
// Whether a quit message was dispatched (PostQuitMessage).
WIN_API bool QuitPosted();
// Changes the desktop's size keeping its windows; everything is painted again.
WIN_API void Resize(int width, int height);

// What a run has needed so far, for tests that keep a run without a display light: whether
// the canvas has its pixels (the first paint or read makes them; a reset or resize drops them),
// and how many fonts have looked for and opened their face (the first measuring or drawing).
WIN_API bool CanvasPixelsMade();
WIN_API int FontFacesOpened();

// The real clock: from now on the desktop clock follows elapsed real time (it never goes back
// and AdvanceClock still moves it on). A display turns it on; off, the clock stays put again.
WIN_API void UseRealClock(bool on = true);
WIN_API bool RealClockInUse();
// With the real clock: brings the clock to now and fires the timers that are due.
WIN_API void RunDueTimers();
// Milliseconds until the next timer is due by the desktop clock, -1 when there is none.
WIN_API long MillisecondsToNextTimer();

// An interactive display: shows the canvas and feeds real input. While one is installed,
// modal loops wait on it when they run out of messages instead of asking the scripted user.
class WIN_API Display {
  public:
    virtual ~Display();
    // Shows the canvas; called after painting.
    virtual void Present() = 0;
    // Blocks until input or a timer is due, delivers it through the input functions of
    // ScriptedUser.h (MouseDown, KeyPress, ...) or AdvanceClock, and returns.
    virtual void WaitForInput() = 0;
};
WIN_API void SetDisplay(Display* display);
WIN_API Display* CurrentDisplay();

}  // namespace desktop
