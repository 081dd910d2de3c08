// A clean desktop, script and message-box log for every test.
#pragma once

#include <gtest/gtest.h>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/Windows.h"

// Starts a test with a 640 by 480 desktop, a reset script and a cleared message-box log, then
// resets desktop and script afterwards so that nothing carries over. A fixture overriding SetUp or
// TearDown must call these too.
class PlatformTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::Reset(640, 480);
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        ClearMessageBoxLog();
    }
    void TearDown() override {
        desktop::Reset(640, 480);
        Script::Get().reset();
    }
};

// A small template in the designers' dialog font.
inline DialogTemplate MakeTemplate(std::string caption, short cx, short cy,
                                   std::vector<DialogItemTemplate> items) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = std::move(caption);
    t.cx = cx;
    t.cy = cy;
    t.items = std::move(items);
    return t;
}

// ScreenToClient converts one point, so both corners go through it: screen (110, 90) with the
// client origin at (100, 80) becomes (10, 10).
inline RECT ClientRectIn(HWND control, HWND dialog) {
    RECT r;
    GetWindowRect(control, &r);
    POINT a{r.left, r.top}, b{r.right, r.bottom};
    ScreenToClient(dialog, &a);
    ScreenToClient(dialog, &b);
    return RECT{a.x, a.y, b.x, b.y};
}
