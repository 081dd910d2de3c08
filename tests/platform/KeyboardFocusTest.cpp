// The dialog manager's keyboard: arrows within a group of radio buttons, Shift+Tab, and the
// caret that blinks on the real clock only.
#include "PlatformTest.h"

namespace {

// Drives one dialog, a group of three radio buttons followed by an edit, through simulated keys
// and a clock the tests move by hand. The fixture creates and shows the dialog anew for each test;
// the tests then set the focus, send keys or advance the clock, and look at the focus, the check
// states or the pixels on the screen.
constexpr int kFirst = 201, kSecond = 202, kThird = 203, kName = 204;

INT_PTR KeepOpen(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

class KeyboardFocus : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        tmpl = MakeTemplate(
            "Keys", 150, 80,
            {
                {"BUTTON", "One", kFirst, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE,
                 0, 7, 7, 60, 10},
                {"BUTTON", "Two", kSecond, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 20, 60, 10},
                {"BUTTON", "Three", kThird, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 7, 33, 60, 10},
                {"EDIT", "", kName, WS_BORDER | WS_TABSTOP | WS_GROUP | WS_VISIBLE, 0, 7, 50, 80,
                 14},
            });
        dialog = CreateDialogIndirectParamA(nullptr, &tmpl, nullptr, KeepOpen, 0);
        ShowWindow(dialog, SW_SHOW);
        desktop::PumpMessages();
    }
    void TearDown() override {
        // The clock mode outlives the fixture, so it is put back here, where it happens even when
        // an ASSERT ends the test early.
        desktop::UseRealClock(false);
        PlatformTest::TearDown();
    }
    HWND item(int id) { return GetDlgItem(dialog, id); }

    DialogTemplate tmpl;
    HWND dialog = nullptr;
};

TEST_F(KeyboardFocus, ArrowsMoveThroughTheGroupAndChooseTheRadioButtonTheyReach) {
    SetFocus(item(kFirst));
    struct Step {
        UINT key;
        int focus;
    };
    // clang-format off
    const Step steps[] = {{VK_DOWN, kSecond}, {VK_RIGHT, kThird}, {VK_DOWN, kFirst}, {VK_UP, kThird}, {VK_LEFT, kSecond}};
    // clang-format on
    for (const Step& s : steps) {
        // Each step starts from where the last one ended. Down on Three wraps to One and Up on One
        // wraps to Three, and the button reached becomes the only one checked.
        user::KeyPress(s.key);
        EXPECT_EQ(GetFocus(), item(s.focus));
        for (int id : {kFirst, kSecond, kThird})
            EXPECT_EQ(user::CheckState(item(id)), id == s.focus ? BST_CHECKED : BST_UNCHECKED);
    }
    // Tab leaves the group, Shift+Tab comes back to it.
    user::KeyPress(VK_TAB, '\t');
    EXPECT_EQ(GetFocus(), item(kName));
    user::KeyDown(VK_SHIFT);
    user::KeyPress(VK_TAB, '\t');
    user::KeyUp(VK_SHIFT);
    // Two is the checked button, but One has the group's WS_TABSTOP and gets the focus.
    EXPECT_EQ(GetFocus(), item(kFirst));
}

TEST_F(KeyboardFocus, TheCaretBlinksOnlyOnTheRealClock) {
    HWND edit = item(kName);
    SetFocus(edit);
    RECT r;
    GetWindowRect(edit, &r);
    // An empty box with the caret at its left: a dark column in a white field.
    auto caretShown = [&] {
        // The edit must stay empty: text has the same colour as the caret and would be taken for
        // it.
        for (int x = r.left + 2; x < r.left + 8; ++x)  // inside the sunken border
            if (desktop::ScreenPixel(x, (r.top + r.bottom) / 2) == GetSysColor(COLOR_WINDOWTEXT))
                return true;
        return false;
    };
    ASSERT_TRUE(caretShown());
    desktop::AdvanceClock(600);
    EXPECT_TRUE(caretShown()) << "headless, the caret stays";
    desktop::UseRealClock(true);
    // Taking the focus away and giving it back starts the caret anew under the real clock, so the
    // times below count from a visible caret.
    SetFocus(nullptr);
    SetFocus(edit);
    desktop::AdvanceClock(540);
    EXPECT_FALSE(caretShown());
    desktop::AdvanceClock(530);
    EXPECT_TRUE(caretShown());
    desktop::AdvanceClock(530);
    // The caret was hidden at 540 and back at 1070; at 1600 it would be hidden again, so it is the
    // key that shows it.
    user::KeyPress(VK_HOME);  // a key shows it at once
    EXPECT_TRUE(caretShown());
}

}  // namespace

TEST_F(KeyboardFocus, ClosingAWindowWithoutOwnerGivesTheKeyboardToTheNextWindow) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Behind";
    RegisterClassA(&wc);
    HWND behind = CreateWindowExA(0, "Behind", "Behind", WS_OVERLAPPED | WS_CAPTION, 0, 0, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    ShowWindow(behind, SW_SHOW);
    // Showing the second window may have activated it. The dialog has to be the active one for its
    // closing to hand activation on.
    SetActiveWindow(dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(GetActiveWindow(), behind);
}
