/*
 * Connects the in-memory desktop to one SDL window. WaitForInput is the centre: it runs due
 * timers, presents what changed, sleeps until input or the next timer, then passes each event to
 * handle(). Output goes the other way, from the desktop's canvas into the window surface, by
 * rectangles in Present or whole in uploadAll after a resize or exposure. Both sides share the
 * desktop's list of dirty rectangles, which is emptied by taking it.
 */
#include "viewer/cli/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinUser.h"
#include "viewer/cli/SdlKeys.h"

namespace viewer::cli {

namespace {

POINT pointOf(int x, int y) {
    return POINT{x, y};
}

// The canvas's RGB rows into the window surface's pixels, for one rectangle.
void copyRect(SDL_Surface* surface, const BYTE* canvas, int canvasWidth, const RECT& r) {
    // The rectangle must already lie inside both canvas and surface, as nothing is checked here.
    const SDL_PixelFormat* format = surface->format;
    for (int y = r.top; y < r.bottom; ++y) {
        // Canvas rows are packed at 3 bytes a pixel: with a width of 100, x 2 in row 1 starts at
        // byte (100 + 2) * 3 = 306. Surface rows are stepped by pitch instead, because SDL may pad
        // them.
        const BYTE* src = canvas + (static_cast<size_t>(y) * canvasWidth + r.left) * 3;
        auto* row = static_cast<BYTE*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch;
        if (format->BytesPerPixel == 4) {
            auto* dst = reinterpret_cast<Uint32*>(row) + r.left;
            for (int x = r.left; x < r.right; ++x, src += 3) {
                *dst++ = SDL_MapRGB(format, src[0], src[1], src[2]);
            }
        } else {
            for (int x = r.left; x < r.right; ++x, src += 3) {
                const Uint32 pixel = SDL_MapRGB(format, src[0], src[1], src[2]);
                // Only the pixel's own bytes are copied; storing a whole Uint32 would spill into
                // the next pixel.
                std::memcpy(row + static_cast<size_t>(x) * format->BytesPerPixel, &pixel,
                            format->BytesPerPixel);
            }
        }
    }
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::open(int width, int height, std::string& problem) {
    // Only a real screen will do: SDL would otherwise fall back to drawing off screen.
    const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
    // A variable that is set but empty counts as no display.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool hasWayland = wayland != nullptr && *wayland != 0;
    const bool hasX11 = x11 != nullptr && *x11 != 0;
    const std::string where = hasWayland ? std::string(wayland) : hasX11 ? std::string(x11) : "";
    // With both displays named the hint is "wayland,x11", so Wayland is tried first. A driver the
    // user chose through SDL_VIDEODRIVER is left alone, and the check after SDL_Init is skipped
    // for it too.
    if (!chosen) {
        // Only the kinds of display the environment names are tried.
        std::string drivers = hasWayland ? "wayland" : "";
        if (hasX11) {
            drivers += drivers.empty() ? "x11" : ",x11";
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        problem = "the display " + where + " could not be opened";
        return nullptr;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!chosen && (driver == nullptr ||
                    (std::strcmp(driver, "x11") != 0 && std::strcmp(driver, "wayland") != 0))) {
        problem = "the display " + where + " could not be opened";
        SDL_Quit();
        return nullptr;
    }
    // No larger than the screen has room for.
    SDL_Rect usable{0, 0, width, height};
    // The window can end up smaller than asked: 1920x1200 on a screen with 1920x1040 free gives
    // 1920x1040. The caller learns the result from size(). If the bounds cannot be read, the size
    // asked for stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        width = std::min(width, usable.w);
        height = std::min(height, usable.h);
    }
    SDL_Window* window =
        SDL_CreateWindow("Orlenta", usable.x, usable.y, width, height, SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        // The error text is copied before SDL_Quit, which may discard it.
        problem = SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_StartTextInput();
    // The constructor is private, so std::make_unique could not call it.
    return std::unique_ptr<SdlDisplay>(new SdlDisplay(window));
}

SdlDisplay::SdlDisplay(SDL_Window* window) : window_(window) {
    desktop::UseRealClock();
}

SdlDisplay::~SdlDisplay() {
    // Another display may have been installed since; only this one's own registration is
    // withdrawn, so the desktop keeps no pointer to a destroyed object.
    if (desktop::CurrentDisplay() == this) {
        desktop::SetDisplay(nullptr);
    }
    SDL_DestroyWindow(window_);
    SDL_Quit();
}

void SdlDisplay::size(int& width, int& height) const {
    SDL_GetWindowSize(window_, &width, &height);
}

void SdlDisplay::uploadAll() {
    const SIZE size = desktop::Size();
    // SDL makes a window's surface invalid when the window is resized, so it is asked for each
    // time and not kept.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    const BYTE* canvas = desktop::CanvasPixels();
    // Canvas and surface can differ in size for a while around a resize. The smaller of each
    // dimension keeps the copy inside both.
    const RECT all{0, 0, std::min<LONG>(size.cx, surface->w), std::min<LONG>(size.cy, surface->h)};
    SDL_LockSurface(surface);
    copyRect(surface, canvas, size.cx, all);
    SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurface(window_);
}

void SdlDisplay::Present() {
    std::vector<RECT> dirty = desktop::TakeDirtyRects();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface != nullptr && !dirty.empty()) {
        const SIZE size = desktop::Size();
        const BYTE* canvas = desktop::CanvasPixels();
        const RECT bounds{0, 0, std::min<LONG>(size.cx, surface->w),
                          std::min<LONG>(size.cy, surface->h)};
        std::vector<SDL_Rect> rects;
        SDL_LockSurface(surface);
        for (const RECT& d : dirty) {
            // Each dirty rectangle is cut to the shared area. One from x 700 to 900 on a surface
            // 800 wide becomes 700 to 800; one wholly outside comes out empty and is skipped.
            const RECT r{std::max(d.left, bounds.left), std::max(d.top, bounds.top),
                         std::min(d.right, bounds.right), std::min(d.bottom, bounds.bottom)};
            if (r.right <= r.left || r.bottom <= r.top) {
                continue;
            }
            copyRect(surface, canvas, size.cx, r);
            rects.push_back(SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top});
        }
        SDL_UnlockSurface(surface);
        if (!rects.empty()) {
            SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
        }
    }
    // The window manager shows the host's title; it changes after the pixels it goes with.
    char title[512] = {};
    // The title is set only when it differs from the last one shown, which spares the window
    // manager a call for each frame. An empty title leaves the old one standing.
    if (main_ != nullptr && GetWindowTextA(main_, title, sizeof title) > 0 &&
        shownTitle_ != title) {
        shownTitle_ = title;
        SDL_SetWindowTitle(window_, title);
    }
}

void SdlDisplay::resized(int width, int height) {
    // The order matters: the desktop gets its new size first, then the main window is fitted to
    // it, then the messages are pumped so that the windows can repaint before the canvas is shown.
    desktop::Resize(width, height);
    if (main_ != nullptr) {
        SetWindowPos(main_, nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    desktop::PumpMessages();
    // The rectangles gathered so far are dropped because uploadAll shows the whole canvas; the
    // next Present would only copy them again.
    desktop::TakeDirtyRects();
    uploadAll();
}

void SdlDisplay::handle(const SDL_Event& e) {
    // Input is stamped with the real time it came at: double clicks are timed by it.
    desktop::RunDueTimers();
    switch (e.type) {
        case SDL_QUIT:
            PostQuitMessage(0);
            desktop::PumpMessages();
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                resized(e.window.data1, e.window.data2);
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                uploadAll();
            }
            break;
        case SDL_MOUSEMOTION:
            user::MouseMove(pointOf(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) {
                user::MouseDown(pointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                user::MouseUp(pointOf(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            int x = 0, y = 0;
            // The wheel event's own x and y are scroll amounts, so the pointer's position is asked
            // for separately.
            SDL_GetMouseState(&x, &y);
            // Two notches up give 2 * 120 = 240, the unit that Windows wheel messages use.
            user::Wheel(pointOf(x, y), e.wheel.y * WHEEL_DELTA);
            break;
        }
        case SDL_KEYDOWN: {
            const KeyMapping k = mapKey(e.key.keysym.sym);
            // Pressing C alone sends nothing here and waits for SDL_TEXTINPUT, since sending both
            // would type it twice. Ctrl+C goes out at once as the virtual key 'C' with character
            // 0.
            const bool command = (SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) != 0;
            if (k.modifier) {
                user::KeyDown(k.vk);
            } else if (!k.text || command) {
                // Printable keys give their characters as text input, unless Control or
                // Alt make them a command.
                if (k.vk != 0) {
                    user::KeyPress(k.vk, command ? 0 : k.ch);
                }
            }
            break;
        }
        case SDL_KEYUP: {
            const KeyMapping k = mapKey(e.key.keysym.sym);
            // Other keys go in as a single KeyPress when they go down, so only modifiers have a
            // release to pass on.
            if (k.modifier) {
                user::KeyUp(k.vk);
            }
            break;
        }
        case SDL_TEXTINPUT:
            // Mirrors the test in SDL_KEYDOWN: with Control or Alt held, the key has already been
            // sent as a command.
            if ((SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) == 0) {
                for (const char* p = e.text.text; *p != 0; ++p) {
                    user::KeyPress(keyOfCharacter(*p), *p);
                }
            }
            break;
    }
}

void SdlDisplay::WaitForInput() {
    // Timers run before Present so that whatever they draw is part of this frame.
    desktop::RunDueTimers();
    Present();
    if (afterPresent_) {
        afterPresent_();
    }
    // Sleep until the next timer is due or input comes: nothing runs while nothing happens.
    long wait = desktop::MillisecondsToNextTimer();
    // A negative wait means no timer is pending. With a limit of 100, both a timer due in 500 ms
    // and no timer at all give 100; with no limit and no timer, the call below blocks until input
    // comes.
    if (longestWait_ >= 0 && (wait < 0 || wait > longestWait_)) {
        wait = longestWait_;
    }
    SDL_Event event;
    // At least 1 ms is waited, so a timer that is already due does not turn the caller's loop into
    // a busy one.
    const int got = wait < 0 ? SDL_WaitEvent(&event)
                             : SDL_WaitEventTimeout(&event, static_cast<int>(std::max(1L, wait)));
    if (got != 0) {
        handle(event);
        // The queue is emptied before returning, so a burst of mouse moves costs one Present at
        // the next call and not one for each move.
        while (SDL_PollEvent(&event) != 0) {
            handle(event);
        }
    }
    desktop::RunDueTimers();
}

}  // namespace viewer::cli
