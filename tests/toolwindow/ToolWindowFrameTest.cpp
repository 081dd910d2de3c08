// The tool window's frame on the real host: opening from the menu, moving and resizing by
// dragging, rolling up across a restart, its buttons, and how it looks.
#include "ToolWindowHost.h"

namespace {

constexpr int kPanel = 105;
constexpr int kClose = 107;
constexpr int kRoll = 108;
constexpr int kSave = 1100;
constexpr int kPrefs = 9001;

constexpr int kCollapsed = 22;

class ToolWindowFrame : public ToolWindowHost {};

TEST_F(ToolWindowFrame, MenuCommandOpensItOnceAndCloseButtonEnablesItAgain) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(IsWindowVisible(w));
    EXPECT_EQ(user::Text(w), "Orlenta");
    EXPECT_EQ(GetWindow(w, GW_OWNER), app->mainWindow());
    const RECT placed = screenRect(w);
    EXPECT_TRUE(EqualRect(&kStartRect, &placed));
    EXPECT_FALSE(app->menuItemEnabled(kCommand));

    // The host runs a disabled command when asked to; it still makes no second window.
    app->executeMenuItem(kCommand);
    EXPECT_EQ(app->modelessDialogs().size(), 1u);

    click(child(w, kClose));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(app->modelessDialogs().empty());
    EXPECT_TRUE(app->menuItemEnabled(kCommand));

    // Closed with its button, it stays closed at the next start.
    restartHost();
    EXPECT_EQ(toolWindow(), nullptr);
    EXPECT_TRUE(app->menuItemEnabled(kCommand));
}

TEST_F(ToolWindowFrame, ChildrenSitWhereTheLayoutPutsThem) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    struct Place {
        int id;
        RECT client;
    };
    // For a 200 x 200 window.
    // clang-format off
    const Place places[] = {
        {kPanel, {  3,  71, 197, 181}},
        {kSave,  {152, 181, 182, 197}},
        {kClose, {185,   6, 195,  15}},
        {kRoll,  {173,   6, 183,  15}},
        {kPrefs, {161,   6, 171,  15}},
    };
    // clang-format on
    for (const Place& p : places) {
        HWND c = child(w, p.id);
        ASSERT_NE(c, nullptr) << p.id;
        RECT r = screenRect(c);
        MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_TRUE(EqualRect(&r, &p.client))
            << p.id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
        EXPECT_TRUE(IsWindowVisible(c)) << p.id;
    }
    EXPECT_FALSE(IsWindowEnabled(child(w, kSave)));  // no image yet
}

TEST_F(ToolWindowFrame, GripDraggedPastTheMinimumGivesTheMinimumWithTheCornerFixed) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    dragGrip(w, -150, -120);
    const RECT r = screenRect(w);
    EXPECT_EQ(r.left, kStartRect.left);
    EXPECT_EQ(r.top, kStartRect.top);
    EXPECT_EQ(r.right - r.left, 190);
    EXPECT_EQ(r.bottom - r.top, 150);

    // Outwards it follows the pointer, and the children follow the new size.
    dragGrip(w, 60, 90);
    EXPECT_EQ(size(w).cx, 250);
    EXPECT_EQ(size(w).cy, 240);
    RECT save = screenRect(child(w, kSave));
    EXPECT_EQ(save.left - r.left, 250 - 48);
    EXPECT_EQ(save.top - r.top, 240 - 19);
}

TEST_F(ToolWindowFrame, PointerOverTheGripShowsTheSizingArrowOnlyWhileUnrolled) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    auto cursorOver = [w](POINT client) {
        user::MouseMove(screenPoint(w, client));
        const CursorInfo* info = DescribeCursor(GetCursor());
        return info != nullptr ? info->standardId : 0;
    };
    constexpr int kSizeNwse = 32642;
    constexpr int kArrow = 32512;
    EXPECT_EQ(cursorOver(POINT{190, 190}), kSizeNwse);
    EXPECT_EQ(cursorOver(POINT{100, 120}), kArrow);
    click(child(w, kRoll));
    EXPECT_EQ(cursorOver(POINT{190, 18}), kArrow);
}

// The frame drawn while dragging inverts the screen, and each move erases the one before.
TEST_F(ToolWindowFrame, DragFrameFollowsThePointerAndIsGoneAfterTheRelease) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    const RECT r = screenRect(w);
    const POINT belowWindow{r.left + 50, r.bottom + 39};  // the moved frame's bottom edge
    const COLORREF before = desktop::ScreenPixel(belowWindow.x, belowWindow.y);
    user::MouseDown(screenPoint(w, POINT{40, 10}));
    user::MouseMove(screenPoint(w, POINT{40, 50}));
    EXPECT_EQ(desktop::ScreenPixel(belowWindow.x, belowWindow.y), before ^ 0xFFFFFFu);
    user::MouseMove(screenPoint(w, POINT{40, 60}));
    EXPECT_EQ(desktop::ScreenPixel(belowWindow.x, belowWindow.y), before);
    user::MouseUp(screenPoint(w, POINT{40, 60}));
    desktop::PumpMessages();
    EXPECT_EQ(screenRect(w).top, r.top + 50);
    // Where the window was, the host shows again, with no frame left over.
    EXPECT_EQ(desktop::ScreenPixel(r.left + 50, r.top), before);
    EXPECT_EQ(desktop::ScreenPixel(r.left, r.top + 20), before);
}

// A placement from a damaged or foreign settings file still gives a window that can be seen
// and used.
TEST_F(ToolWindowFrame, AbsurdStoredPlacementGivesAUsableWindow) {
    struct Stored {
        const char* what;
        ToolWindowRect rect;
        bool collapsed;
        std::int32_t expandedHeight;
        RECT expected;  // once unrolled
    };
    // clang-format off
    const Stored cases[] = {
        {"inside out",        {400, 300, 100, 50},   false, 100, {400, 300, 590, 450}},
        {"overflowing width", {-2147483647 - 1, 50, 2147483647, 250}, false, 100,
                                                                     {-32767, 50, 0, 250}},
        {"no expanded height", {100, 100, 300, 122}, true,  0,   {100, 100, 300, 250}},
        {"huge expanded height", {100, 100, 300, 122}, true, 1 << 30, {100, 100, 300, 250}},
    };
    // clang-format on
    for (const Stored& c : cases) {
        SCOPED_TRACE(c.what);
        Settings stored;
        stored.toolWindowOpen = true;
        stored.toolWindowCollapsed = c.collapsed;
        stored.toolWindowRect = c.rect;
        stored.toolWindowExpandedHeight = c.expandedHeight;
        restartWith(stored);
        HWND w = toolWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(size(w).cy, kCollapsed);  // reopened rolled up, whatever was stored
        click(child(w, kRoll));
        const RECT r = screenRect(w);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right - r.left, c.expected.right - c.expected.left);
        EXPECT_EQ(r.bottom - r.top, c.expected.bottom - c.expected.top);
    }
}

TEST_F(ToolWindowFrame, CaptionDragMovesItAlsoWhenRolledUpButTheGripThenDoesNothing) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    user::Drag(w, POINT{40, 10}, POINT{10, 60});
    desktop::PumpMessages();
    EXPECT_EQ(screenRect(w).left, kStartRect.left - 30);
    EXPECT_EQ(screenRect(w).top, kStartRect.top + 50);
    EXPECT_EQ(size(w).cx, 200);
    EXPECT_EQ(size(w).cy, 200);

    click(child(w, kRoll));
    ASSERT_EQ(size(w).cy, kCollapsed);
    const RECT rolled = screenRect(w);
    // Where the grip's rectangle lies for a window this small, below the caption bar.
    user::Drag(w, POINT{190, 18}, POINT{250, 90});
    desktop::PumpMessages();
    const RECT after = screenRect(w);
    EXPECT_TRUE(EqualRect(&rolled, &after));

    user::Drag(w, POINT{40, 10}, POINT{80, 40});
    desktop::PumpMessages();
    EXPECT_EQ(screenRect(w).left, rolled.left + 40);
    EXPECT_EQ(screenRect(w).top, rolled.top + 30);
    EXPECT_EQ(size(w).cy, kCollapsed);
}

TEST_F(ToolWindowFrame, RollingUpAndDownRestoresTheHeightAndHidesTheLowerChildren) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    dragGrip(w, 30, -27);
    const SIZE expanded = size(w);
    ASSERT_EQ(expanded.cy, 173);

    click(child(w, kRoll));
    EXPECT_EQ(size(w).cx, expanded.cx);
    EXPECT_EQ(size(w).cy, kCollapsed);
    EXPECT_FALSE(IsWindowVisible(child(w, kPanel)));
    EXPECT_FALSE(IsWindowVisible(child(w, kSave)));
    for (int id : {kClose, kRoll, kPrefs}) {
        EXPECT_TRUE(IsWindowVisible(child(w, id))) << id;
    }

    click(child(w, kRoll));
    EXPECT_EQ(size(w).cy, expanded.cy);
    EXPECT_TRUE(IsWindowVisible(child(w, kPanel)));
    EXPECT_TRUE(IsWindowVisible(child(w, kSave)));
}

// A window left open reopens rolled up at the next start, whether it was rolled up or not,
// and unrolling it then gives back the height it had before.
TEST_F(ToolWindowFrame, LeftOpenItReopensRolledUpAndUnrollsToItsEarlierHeight) {
    for (bool rolledAtQuit : {true, false}) {
        SCOPED_TRACE(rolledAtQuit ? "rolled up at quit" : "unrolled at quit");
        HWND w = toolWindow() != nullptr ? toolWindow() : openThroughMenu();
        ASSERT_NE(w, nullptr);
        if (size(w).cy == kCollapsed) {
            click(child(w, kRoll));
        }
        dragGrip(w, 0, rolledAtQuit ? 40 : -20);
        const RECT expanded = screenRect(w);
        if (rolledAtQuit) {
            click(child(w, kRoll));
        }

        restartHost();
        w = toolWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_FALSE(app->menuItemEnabled(kCommand));
        EXPECT_EQ(screenRect(w).left, expanded.left);
        EXPECT_EQ(screenRect(w).top, expanded.top);
        EXPECT_EQ(size(w).cy, kCollapsed);
        EXPECT_FALSE(IsWindowVisible(child(w, kPanel)));

        click(child(w, kRoll));
        const RECT unrolled = screenRect(w);
        EXPECT_TRUE(EqualRect(&unrolled, &expanded));
    }
}

TEST_F(ToolWindowFrame, ButtonReleasedOutsideSendsNothingAndBackInsideSends) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    HWND close = child(w, kClose);
    const POINT inside = screenPoint(close, POINT{5, 4});
    const POINT outside = screenPoint(close, POINT{5, 30});
    const POINT corner{0, 0};  // face when up, black when pressed
    const COLORREF up = pixel(close, corner);

    user::MouseDown(inside);
    EXPECT_EQ(pixel(close, corner), RGB(0, 0, 0));
    user::MouseMove(outside);
    EXPECT_EQ(pixel(close, corner), up);
    user::MouseUp(outside);
    desktop::PumpMessages();
    EXPECT_TRUE(IsWindow(w));
    EXPECT_FALSE(app->menuItemEnabled(kCommand));

    user::MouseDown(inside);
    user::MouseMove(outside);
    user::MouseMove(inside);
    EXPECT_EQ(pixel(close, corner), RGB(0, 0, 0));
    user::MouseUp(inside);
    desktop::PumpMessages();
    EXPECT_FALSE(IsWindow(w));
    EXPECT_TRUE(app->menuItemEnabled(kCommand));
}

TEST_F(ToolWindowFrame, DisabledSaveButtonShowsItsGreyedPictureAndSendsNothing) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    HWND save = child(w, kSave);
    // The diskette's outline is black when enabled; greyed it is dark grey.
    EXPECT_EQ(pixel(save, POINT{9, 2}), RGB(128, 128, 128));
    EXPECT_FALSE(user::Click(save));
    desktop::PumpMessages();
    EXPECT_TRUE(IsWindow(w));
}

TEST_F(ToolWindowFrame, PreferencesButtonRunsTheDialogOverTheToolWindow) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    HWND owner = nullptr;
    Script::Get()
        .waitForWindow("Orlenta Preferences")
        .saveWindowPng(artifact("thumbnail_prefs_dialog.png"))
        .step("owner",
              [&owner](Script& s, std::string&) {
                  owner = GetWindow(s.current(), GW_OWNER);
                  return Script::Result::Done;
              })
        .expectCheck(1057, BST_CHECKED)
        .pressEscape();
    click(child(w, kPrefs));
    EXPECT_EQ(Script::Get().pending(), 0u);
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
    EXPECT_EQ(owner, w);
    EXPECT_TRUE(IsWindow(w));
}

// The frame as drawn: border, caption, text, the caption buttons and the grip, checked at
// chosen pixels; the snapshots are kept for a person to look at.
TEST_F(ToolWindowFrame, FrameLooksLikeADesktopToolWindow) {
    HWND w = openThroughMenu();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(desktop::SaveWindowPng(w, artifact("tool_window.png")));
    const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
    struct Expected {
        POINT at;
        COLORREF color;
        const char* what;
    };
    // clang-format off
    const Expected expected[] = {
        {{  0,   0}, GetSysColor(COLOR_BTNFACE),      "outer border, top-left"},
        {{199, 199}, RGB(0, 0, 0),                    "outer border, bottom-right"},
        {{  1,   1}, GetSysColor(COLOR_BTNHIGHLIGHT), "inner border, top-left"},
        {{198, 198}, GetSysColor(COLOR_BTNSHADOW),    "inner border, bottom-right"},
        {{  3,   3}, caption,                         "caption, corner"},
        {{140,  10}, caption,                         "caption, right of the title"},
        {{ 60,  70}, RGB(0, 0, 0),                    "line above the list"},
        {{ 60, 181}, RGB(0, 0, 0),                    "line below the list"},
        {{185,   6}, GetSysColor(COLOR_BTNFACE),      "close button, outer bevel"},
        {{186,   7}, GetSysColor(COLOR_BTNHIGHLIGHT), "close button, inner bevel"},
        {{194,  14}, RGB(0, 0, 0),                    "close button, bottom-right"},
        {{187,   8}, RGB(0, 0, 0),                    "close button, the cross"},
    };
    // clang-format on
    for (const Expected& e : expected) {
        EXPECT_EQ(pixel(w, e.at), e.color) << e.what;
    }
    // The title is written in white somewhere in its place.
    bool white = false;
    for (int x = 10; x < 60 && !white; ++x) {
        for (int y = 3; y < 15 && !white; ++y) {
            white = pixel(w, POINT{x, y}) == RGB(255, 255, 255);
        }
    }
    EXPECT_TRUE(white);

    click(child(w, kRoll));
    ASSERT_TRUE(desktop::SaveWindowPng(w, artifact("tool_window_rolled_up.png")));
    // Rolled up, the border closes right under the caption, with no lines and no grip.
    EXPECT_EQ(pixel(w, POINT{60, 20}), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(pixel(w, POINT{199, 21}), RGB(0, 0, 0));
    EXPECT_EQ(pixel(w, POINT{60, 10}), caption);
}

}  // namespace
