// Menu bars and drop-down menus, used with mouse and keyboard as a person uses them.
#include <vector>

#include "PlatformTest.h"

namespace {

// Runs menus through simulated mouse and keyboard input and checks which commands reach the owner
// window. The fixture builds a File and a Help drop-down, hangs them on a bar and gives the bar to
// a window whose procedure records command ids and opened popups in the current test's Seen, found
// through g_seen. Tests open menus by title, mnemonic, accelerator or TrackPopupMenu, then compare
// the recorded commands and check that no menu is left open. Modal calls are answered by steps
// queued in Script before the call.
constexpr UINT kOpen = 101, kQuit = 102, kGrey = 103, kDeep = 104, kAbout = 105;

struct Seen {
    std::vector<UINT> commands;
    std::vector<HMENU> initPopups;
};
Seen* g_seen = nullptr;

// g_seen is used without a check, so it must point at a Seen before a window of this class can get
// either message.
LRESULT OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND)
        g_seen->commands.push_back(LOWORD(wParam));
    if (message == WM_INITMENUPOPUP)
        g_seen->initPopups.push_back(reinterpret_cast<HMENU>(wParam));
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

class Menus : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_seen = &seen;
        WNDCLASSA wc{};
        wc.lpfnWndProc = OwnerProc;
        wc.hbrBackground = GetSysColorBrush(COLOR_APPWORKSPACE);
        wc.lpszClassName = "MenuOwner";
        RegisterClassA(&wc);
        file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, kOpen, "&Open...\tCtrl+O");
        AppendMenuA(file, MF_STRING | MF_GRAYED, kGrey, "&Greyed");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, kQuit, "&Quit\tCtrl+Q");
        HMENU help = CreatePopupMenu();
        about = CreatePopupMenu();
        AppendMenuA(about, MF_STRING, kDeep, "&Deep");
        AppendMenuA(help, MF_POPUP, reinterpret_cast<UINT_PTR>(about), "&About");
        AppendMenuA(help, MF_STRING | MF_CHECKED, kAbout, "&Checked");
        bar = CreateMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
        owner = CreateWindowExA(0, "MenuOwner", "Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0,
                                0, 400, 300, nullptr, nullptr, nullptr, nullptr);
        // From here the bar belongs to the window and is destroyed with it, together with the
        // drop-downs attached to it. That is why TearDown destroys no menu.
        SetMenu(owner, bar);
        desktop::PumpMessages();
    }
    void TearDown() override {
        g_seen = nullptr;
        PlatformTest::TearDown();
    }
    // Null when no menu window is open, which the tests use as the sign that a drop-down has
    // closed.
    HWND dropDown() { return user::FindWindowByClass(kMenuClassName); }

    Seen seen;
    HMENU bar = nullptr, file = nullptr, about = nullptr;
    HWND owner = nullptr;
};

TEST_F(Menus, TheBarTakesTheTopOfTheWindowOutOfItsClientArea) {
    RECT client, window;
    GetClientRect(owner, &client);
    GetWindowRect(owner, &window);
    POINT origin{0, 0};
    ClientToScreen(owner, &origin);
    // Frame 3, caption 18, bar 19.
    EXPECT_EQ(origin.y, window.top + 3 + 18 + 19);
    EXPECT_EQ(client.bottom, 300 - 3 - 18 - 19 - 3);
    // The window stands at 0,0, so screen and window coordinates agree: y 26 lies in the bar,
    // which covers 21 to 39. The pixel check below uses x 390, right of both titles, where only
    // the bar's background is drawn.
    EXPECT_EQ(SendMessageA(owner, WM_NCHITTEST, 0, MAKELPARAM(20, 3 + 18 + 5)), HTMENU);
    // The bar is drawn in the menu colour.
    EXPECT_EQ(desktop::ScreenPixel(390, 3 + 18 + 5), GetSysColor(COLOR_MENU));
}

TEST_F(Menus, ClickingTitlesAndItemsChoosesTheCommandOnce) {
    // Paths name items by their visible text, without the ampersand and without the shortcut after
    // the tab.
    ASSERT_TRUE(user::ChooseMenu(owner, {"File", "Open..."}));
    EXPECT_EQ(seen.commands, std::vector<UINT>{kOpen});
    // WM_INITMENUPOPUP comes once for the drop-down that opens and carries its handle, so an owner
    // can update the items at that moment.
    EXPECT_EQ(seen.initPopups, std::vector<HMENU>{file});
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_FALSE(IsMenuActive());
    // Through a submenu; checked items are chosen like others.
    ASSERT_TRUE(user::ChooseMenu(owner, {"Help", "About", "Deep"}));
    ASSERT_TRUE(user::ChooseMenu(owner, {"Help", "Checked"}));
    EXPECT_EQ(seen.commands, (std::vector<UINT>{kOpen, kDeep, kAbout}));
}

TEST_F(Menus, DisabledItemsAndSeparatorsChooseNothing) {
    EXPECT_FALSE(user::ChooseMenu(owner, {"File", "Greyed"}));
    EXPECT_FALSE(user::ChooseMenu(owner, {"File", "Missing"}));
    // The call names the bar although the item sits in File: a lookup by command also searches the
    // submenus. GetMenuState below finds it the same way.
    EnableMenuItem(bar, kOpen, MF_GRAYED);  // by command, found in the drop-down
    EXPECT_FALSE(user::ChooseMenu(owner, {"File", "Open..."}));
    EXPECT_TRUE(seen.commands.empty());
    EXPECT_FALSE(IsMenuActive());
    EXPECT_EQ(GetMenuState(bar, kOpen, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
}

TEST_F(Menus, AClickOutsideClosesTheMenuAndReachesNoWindow) {
    // Inside the File title: the bar starts at y 21, below frame and caption.
    POINT title{10, 3 + 18 + 9};
    user::MouseDown(title);
    user::MouseUp(title);
    ASSERT_NE(dropDown(), nullptr);
    user::MouseDown(POINT{300, 250});
    user::MouseUp(POINT{300, 250});
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_TRUE(seen.commands.empty());
    // A second click on an open menu's title closes it too.
    user::MouseDown(title);
    user::MouseUp(title);
    user::MouseDown(title);
    user::MouseUp(title);
    EXPECT_EQ(dropDown(), nullptr);
}

TEST_F(Menus, TheKeyboardOpensNavigatesAndChooses) {
    struct Case {
        const char* name;
        // The pair (0, 0) releases Alt and has to follow each (0, 'x'), or Alt would still be down
        // for the next keys. Any other pair is a plain key press with its character. After Alt+F
        // the first item is already selected, so in the third case one Down reaches Greyed and the
        // next passes the separator to Quit.
        std::vector<std::pair<UINT, char>> keys;  // (0, 'x') is Alt+x
        std::vector<UINT> expected;
    };
    // clang-format off
    const std::vector<Case> cases = {
        {"F10, Enter opens File, Enter chooses its first",   {{VK_F10, 0}, {VK_RETURN, '\r'}, {VK_RETURN, '\r'}}, {kOpen}},
        {"Alt+F, Q by mnemonic",                             {{0, 'f'}, {0, 0}, {'Q', 'q'}},                        {kQuit}},
        {"Down skips the separator, not the greyed item",    {{0, 'f'}, {0, 0}, {VK_DOWN, 0}, {VK_DOWN, 0}, {VK_RETURN, '\r'}}, {kQuit}},
        {"Up wraps to the last item",                        {{0, 'f'}, {0, 0}, {VK_UP, 0}, {VK_RETURN, '\r'}},     {kQuit}},
        {"Right moves to Help, Right opens About's submenu", {{0, 'f'}, {0, 0}, {VK_RIGHT, 0}, {VK_RIGHT, 0}, {VK_RETURN, '\r'}}, {kDeep}},
        {"Enter on a greyed item does nothing",              {{0, 'f'}, {0, 0}, {VK_DOWN, 0}, {VK_RETURN, '\r'}, {VK_ESCAPE, 0x1B}, {VK_ESCAPE, 0x1B}}, {}},
        {"Escape closes the drop-down, then the bar",        {{0, 'f'}, {0, 0}, {VK_ESCAPE, 0x1B}, {VK_ESCAPE, 0x1B}, {VK_RETURN, '\r'}}, {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one owner and one record, so each starts with an empty list and the
        // owner active to receive the keys.
        seen.commands.clear();
        SetActiveWindow(owner);
        for (auto [vk, ch] : c.keys) {
            if (vk == 0 && ch != 0) {
                user::KeyDown(VK_MENU);
                // Virtual-key codes of letters are the capital letters' codes, so 'f' has to
                // become 'F'.
                user::KeyPress(static_cast<UINT>(std::toupper(ch)), 0);
            } else if (vk == 0) {
                user::KeyUp(VK_MENU);
            } else {
                user::KeyPress(vk, ch);
            }
        }
        EXPECT_EQ(seen.commands, c.expected);
        EXPECT_FALSE(IsMenuActive());
        // Closes a menu that a failed case left open, so that it does not swallow the next case's
        // keys.
        EndMenu();
    }
}

TEST_F(Menus, AltAloneGivesTheBarTheKeyboardAndTakesItBack) {
    SetActiveWindow(owner);
    user::KeyDown(VK_MENU);
    user::KeyUp(VK_MENU);
    EXPECT_TRUE(IsMenuActive());
    // Alt pressed and released with no key between activates the bar itself; no drop-down opens
    // until another key asks for one.
    EXPECT_EQ(dropDown(), nullptr);
    user::KeyDown(VK_MENU);
    user::KeyUp(VK_MENU);
    EXPECT_FALSE(IsMenuActive());
}

TEST_F(Menus, AcceleratorsSendCommandsOnlyWithTheirModifiers) {
    // Modifiers must match exactly: the first entry needs Control, the second needs it to be up.
    // Of the four presses below only Control+O and the last Page Down match, which gives kOpen and
    // kQuit.
    const ACCEL keys[] = {{FVIRTKEY | FCONTROL, 'O', kOpen}, {FVIRTKEY, VK_NEXT, kQuit}};
    HACCEL table = CreateAcceleratorTableA(keys, 2);
    SetWindowAccelerators(owner, table);
    SetActiveWindow(owner);
    user::KeyPress('O', 'o');  // without Control: a character
    user::KeyDown(VK_CONTROL);
    user::KeyPress('O', 'o');
    user::KeyPress(VK_NEXT);  // with Control held: no match
    user::KeyUp(VK_CONTROL);
    user::KeyPress(VK_NEXT);
    EXPECT_EQ(seen.commands, (std::vector<UINT>{kOpen, kQuit}));
    // A floating window the owner owns is served by the owner's keys.
    HWND floating = CreateWindowExA(0, "MenuOwner", "Floating", WS_POPUP | WS_CAPTION, 50, 50, 100,
                                    80, owner, nullptr, nullptr, nullptr);
    ShowWindow(floating, SW_SHOW);
    // The key test that follows means something only if the floating window, not the owner, has
    // the keyboard.
    ASSERT_EQ(GetActiveWindow(), floating);
    user::KeyPress(VK_NEXT);
    EXPECT_EQ(seen.commands.size(), 3u);
    // A disabled window's table is not used: a modal dialog above it has the keyboard.
    EnableWindow(owner, FALSE);
    // Pressed once from the floating window and once with activation asked for the owner; the
    // count stays at 3 both times.
    user::KeyPress(VK_NEXT);
    SetActiveWindow(owner);
    user::KeyPress(VK_NEXT);
    EXPECT_EQ(seen.commands.size(), 3u);
    DestroyAcceleratorTable(table);
}

TEST_F(Menus, TheOpenMenuIsOnTheCanvas) {
    user::MouseDown(POINT{10, 3 + 18 + 9});
    user::MouseUp(POINT{10, 3 + 18 + 9});
    HWND drop = dropDown();
    ASSERT_NE(drop, nullptr);
    RECT r;
    GetWindowRect(drop, &r);
    // 39 is the bar's last row, so the drop-down overlaps the bar by one pixel.
    EXPECT_EQ(r.top, 3 + 18 + 19 - 1);  // just under the title
    // The title is highlighted while its menu is open; hovering an item highlights it.
    EXPECT_EQ(desktop::ScreenPixel(4, 3 + 18 + 3), GetSysColor(COLOR_HIGHLIGHT));
    // The pointer goes to y 11 of the drop-down, within the first item. The pixel checked next, at
    // x 6 and y 5, belongs to the same item but lies away from the pointer.
    user::MouseMove(POINT{r.left + 10, r.top + 3 + 8});
    EXPECT_EQ(desktop::ScreenPixel(r.left + 6, r.top + 3 + 2), GetSysColor(COLOR_HIGHLIGHT));
    EndMenu();
    EXPECT_EQ(desktop::ScreenPixel(4, 3 + 18 + 3), GetSysColor(COLOR_MENU));
}

TEST_F(Menus, AModalBoxOverTheOwnerClosesItsMenu) {
    // A box that comes up while a menu is open (a timer's, a plug-in's alert) has the keys:
    // Enter answers the box, and chooses nothing of the menu.
    user::MouseDown(POINT{10, 3 + 18 + 9});
    user::MouseUp(POINT{10, 3 + 18 + 9});
    ASSERT_TRUE(IsMenuActive());
    // Starts as true so that the test also fails if the step that looks at the menu never runs.
    bool openDuringBox = true;
    Script::Get()
        .waitForMessageBox()
        .step("look at the menu",
              [&](Script&, std::string&) {
                  openDuringBox = IsMenuActive();
                  return Script::Result::Done;
              })
        .pressEnter();
    // The call blocks until the box is answered, so the script has to be queued before it. Its
    // steps run while the box is up.
    EXPECT_EQ(MessageBoxA(owner, "Something happened.", "Owner", MB_OK), IDOK);
    // Delivers whatever is still queued, so that a late menu command would show up in seen.
    desktop::PumpMessages();
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
    EXPECT_FALSE(openDuringBox);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_TRUE(seen.commands.empty());
}

TEST_F(Menus, DestroyingTheOwnerClosesItsMenu) {
    user::MouseDown(POINT{10, 3 + 18 + 9});
    user::MouseUp(POINT{10, 3 + 18 + 9});
    ASSERT_TRUE(IsMenuActive());
    DestroyWindow(owner);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_EQ(dropDown(), nullptr);
    // GetMenuItemCount returns -1 for a handle that is no longer a menu.
    EXPECT_EQ(GetMenuItemCount(bar), -1);  // the bar went with its window
}

}  // namespace

namespace {

TEST_F(Menus, APopupMenuOfItsOwnIsModalAndHandsBackOrSendsTheChoice) {
    HMENU popup = CreatePopupMenu();
    AppendMenuA(popup, MF_STRING, kOpen, "&Open");
    AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Empty");
    AppendMenuA(popup, MF_STRING, kQuit, "&Quit");
    // The step runs later, inside TrackPopupMenu, when this lambda has long returned. It therefore
    // keeps its own copy of the path.
    auto choose = [](std::vector<std::string> path) {
        Script::Get().step("choose from the open menu", [path](Script&, std::string&) {
            return user::ChooseOpenMenuItem(path) ? Script::Result::Done : Script::Result::Failed;
        });
    };
    auto keys = [](std::vector<UINT> vks) {
        Script::Get().step("press keys in the open menu", [vks](Script&, std::string&) {
            for (UINT vk : vks)
                user::KeyPress(vk, vk == VK_ESCAPE ? 0x1B : 0);
            return Script::Result::Done;
        });
    };
    choose({"Quit"});
    // With TPM_RETURNCMD the return value is the command id itself, and 0 means nothing was
    // chosen. Without the flag, as further down, the return value tells only success and the
    // command goes to the owner as WM_COMMAND.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), BOOL(kQuit));
    desktop::PumpMessages();
    EXPECT_TRUE(seen.commands.empty()) << "a command handed back is not sent as well";
    choose({"Open"});
    EXPECT_TRUE(TrackPopupMenu(popup, 0, 100, 100, 0, owner, nullptr));
    desktop::PumpMessages();
    EXPECT_EQ(seen.commands, std::vector<UINT>{kOpen});
    // Down, Down, Enter: the last item; Escape: nothing; no steps at all: nothing either.
    keys({VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
    // A popup opened this way starts with no item selected, so the three Downs pass Open and Empty
    // and stop on Quit.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), BOOL(kQuit));
    keys({VK_ESCAPE});
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    // No step is queued for this call. The menu closes with 0 instead of waiting forever, and the
    // script does not count that as a failure, as the check on failed() shows.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 100, 100, 0, owner, nullptr), 0);
    EXPECT_FALSE(IsMenuActive());
    EXPECT_EQ(dropDown(), nullptr);
    EXPECT_FALSE(Script::Get().failed());
    // This popup is attached to no window, so the test destroys it; its submenu goes with it.
    DestroyMenu(popup);
}

}  // namespace
