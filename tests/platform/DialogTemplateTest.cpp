// Dialogs built from templates: pixels for dialog units, and the behaviour of their controls.
#include "PlatformTest.h"

namespace {

// Builds dialogs from in-memory templates and checks where their controls land and how they react
// to simulated input. A test describes its controls to MakeTemplate, creates a modeless dialog
// from the result, drives it through window messages and the user:: helpers, reads its state back
// and destroys it. Tests that need no notifications use a procedure that handles nothing; the
// others pass a pointer to a local log through the creation parameter and collect WM_COMMAND in
// it.
INT_PTR NoProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// The page-range dialog's layout: 186 x 95 units with controls whose places are known.
DialogTemplate PageRangeLike() {
    // The last four numbers of a control are x, y, width and height in dialog units. A combo box's
    // height includes its open list, so the 72 here does not show in the closed box.
    return MakeTemplate(
        "Layout", 186, 95,
        {{"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 129, 7, 50, 14},
         {"BUTTON", "Page Range", -1, BS_GROUPBOX | WS_VISIBLE, 0, 8, 9, 115, 73},
         {"BUTTON", "All", 1052, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 15, 20, 36, 10},
         {"EDIT", "", 1055, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 37, 60, 25, 14},
         {"COMBOBOX", "", 1043, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE, 0, 57, 21,
          93, 72}});
}

}  // namespace

TEST_F(PlatformTest, ControlsStandAtTheirDialogUnitsInPixels) {
    DialogTemplate t = PageRangeLike();
    HWND dlg = CreateDialogIndirectParamA(nullptr, &t, nullptr, NoProc, 0);
    ASSERT_TRUE(dlg);
    RECT client;
    GetClientRect(dlg, &client);
    // Base units 6 x 13: x * 6 / 4 and y * 13 / 8, rounded.
    EXPECT_EQ(client.right, 279);
    EXPECT_EQ(client.bottom, 154);
    // Position and size are rounded separately and then added, halves going up: the edit at x 37,
    // 25 wide, starts at 55.5, so 56, and is 37.5, so 38, wide, which puts its right edge at 94.
    // Converting 37 + 25 in one go would give 93.
    struct Case {
        int id;
        RECT expected;
    } cases[] = {
        {IDOK, {194, 11, 269, 34}},  // 129,7 50x14
        {1052, {23, 33, 77, 49}},    // 15,20 36x10
        {1055, {56, 98, 94, 121}},   // 37,60 25x14
        {1043, {86, 34, 226, 55}},   // 57,21 93 wide; a closed list is one line high
    };
    for (const Case& c : cases) {
        RECT r = ClientRectIn(GetDlgItem(dlg, c.id), dlg);
        EXPECT_EQ(r.left, c.expected.left) << c.id;
        EXPECT_EQ(r.top, c.expected.top) << c.id;
        EXPECT_EQ(r.right, c.expected.right) << c.id;
        EXPECT_EQ(r.bottom, c.expected.bottom) << c.id;
    }
    // The window adds a 3-pixel modal frame and an 18-pixel caption to the client area.
    RECT w;
    GetWindowRect(dlg, &w);
    EXPECT_EQ(w.right - w.left, 279 + 6);
    EXPECT_EQ(w.bottom - w.top, 154 + 6 + 18);
    DestroyWindow(dlg);
}

// A group runs from a control with WS_GROUP up to the next one that has it. Y has no WS_GROUP and
// so belongs to X; Box has it, which ends that group.
TEST_F(PlatformTest, RadioGroupsAndCheckBoxesFollowTheirStyles) {
    DialogTemplate t = MakeTemplate(
        "Radios", 200, 100,
        {// Three one-button groups: the system unchecks none of them.
         {"BUTTON", "A", 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 5, 5, 40, 10},
         {"BUTTON", "B", 11, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 5, 20, 40, 10},
         {"BUTTON", "C", 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 5, 35, 40, 10},
         // One group of two: checking one unchecks the other.
         {"BUTTON", "X", 20, BS_AUTORADIOBUTTON | WS_GROUP | WS_VISIBLE, 0, 60, 5, 40, 10},
         {"BUTTON", "Y", 21, BS_AUTORADIOBUTTON | WS_VISIBLE, 0, 60, 20, 40, 10},
         {"BUTTON", "Box", 30, BS_AUTOCHECKBOX | WS_GROUP | WS_VISIBLE, 0, 60, 40, 40, 10},
         {"BUTTON", "Plain", 31, BS_CHECKBOX | WS_VISIBLE, 0, 60, 55, 40, 10}});
    HWND dlg = CreateDialogIndirectParamA(nullptr, &t, nullptr, NoProc, 0);
    ShowWindow(dlg, SW_SHOW);
    auto check = [&](int id) { return IsDlgButtonChecked(dlg, id); };

    user::Click(GetDlgItem(dlg, 10));
    user::Click(GetDlgItem(dlg, 11));
    EXPECT_EQ(check(10), BST_CHECKED);  // not unchecked by the system
    EXPECT_EQ(check(11), BST_CHECKED);

    user::Click(GetDlgItem(dlg, 20));
    user::Click(GetDlgItem(dlg, 21));
    EXPECT_EQ(check(20), BST_UNCHECKED);
    EXPECT_EQ(check(21), BST_CHECKED);

    user::Click(GetDlgItem(dlg, 30));
    EXPECT_EQ(check(30), BST_CHECKED);
    user::Click(GetDlgItem(dlg, 30));
    EXPECT_EQ(check(30), BST_UNCHECKED);
    user::Click(GetDlgItem(dlg, 31));  // not automatic: the program checks it
    EXPECT_EQ(check(31), BST_UNCHECKED);

    // A disabled button takes no clicks.
    EnableWindow(GetDlgItem(dlg, 12), FALSE);
    EXPECT_FALSE(user::Click(GetDlgItem(dlg, 12)));
    // The raw mouse events go to a point inside the disabled button without user::Click, which has
    // just refused it. C was not clicked while enabled, so it must still be unchecked.
    POINT p{10, 10};
    ClientToScreen(GetDlgItem(dlg, 12), &p);
    user::MouseDown(p);
    user::MouseUp(p);
    EXPECT_EQ(check(12), BST_UNCHECKED);
    DestroyWindow(dlg);
}

TEST_F(PlatformTest, DigitsOnlyEditRefusesLettersAndReadOnlyRefusesAll) {
    DialogTemplate t = MakeTemplate(
        "Edits", 150, 60,
        {{"EDIT", "", 1, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 5, 5,
          60, 14},
         {"EDIT", "fixed", 2, ES_READONLY | WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5, 25, 60, 14},
         {"EDIT", "", 3, WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5, 45, 20, 14}});
    HWND dlg = CreateDialogIndirectParamA(nullptr, &t, nullptr, NoProc, 0);
    ShowWindow(dlg, SW_SHOW);
    // A refused character does not stop those after it: a, - and b are dropped and the three
    // digits stay.
    user::Type(GetDlgItem(dlg, 1), "1a2-b3");
    EXPECT_EQ(user::Text(GetDlgItem(dlg, 1)), "123");
    user::ReplaceText(GetDlgItem(dlg, 1), "7");
    EXPECT_EQ(user::Text(GetDlgItem(dlg, 1)), "7");
    user::Type(GetDlgItem(dlg, 2), "xyz");
    EXPECT_EQ(user::Text(GetDlgItem(dlg, 2)), "fixed");
    // Without automatic scrolling an edit takes no more than it can show.
    user::Type(GetDlgItem(dlg, 3), "WWWWWWWWWWWWWWWW");
    // 20 units make a box 30 pixels wide, room for some of the 16 letters but not all. The exact
    // count depends on the glyph widths, so only its bounds are checked.
    const std::string narrow = user::Text(GetDlgItem(dlg, 3));
    EXPECT_GT(narrow.size(), 0u);
    EXPECT_LT(narrow.size(), 16u);
    DestroyWindow(dlg);
}

TEST_F(PlatformTest, EnterPressesTheDefaultButtonAndEscapeCancels) {
    struct Log {
        std::vector<int> commands;
    } log;
    // A lambda without captures converts to a plain dialog procedure, so the log arrives as the
    // creation parameter: WM_INITDIALOG stores the pointer in DWLP_USER and later messages read it
    // there. The log must outlive the dialog. Returning TRUE for WM_INITDIALOG lets the dialog
    // manager focus the first tab stop.
    auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_INITDIALOG)
            SetWindowLongPtrA(h, DWLP_USER, l);
        if (m == WM_COMMAND)
            reinterpret_cast<Log*>(GetWindowLongPtrA(h, DWLP_USER))->commands.push_back(LOWORD(w));
        return m == WM_INITDIALOG;
    };
    DialogTemplate t = MakeTemplate(
        "Keys", 150, 60,
        {{"EDIT", "", 5, WS_BORDER | WS_VISIBLE | WS_TABSTOP, 0, 5, 5, 60, 14},
         {"BUTTON", "Go", 7, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 90, 5, 50, 14},
         {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 90, 25, 50,
          14}});
    HWND dlg =
        CreateDialogIndirectParamA(nullptr, &t, nullptr, proc, reinterpret_cast<LPARAM>(&log));
    ShowWindow(dlg, SW_SHOW);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 5));  // the first tab stop
    user::PressEnter();
    user::PressEscape();
    user::KeyPress(VK_TAB);
    EXPECT_EQ(GetFocus(), GetDlgItem(dlg, 7));
    user::KeyPress(VK_TAB);
    user::PressEnter();  // a focused push button answers Enter itself
    // Enter in the edit presses default button 7, Escape sends IDCANCEL, and Enter on the focused
    // Cancel sends it again. The procedure only records commands, so Escape leaves the dialog open
    // for the keys that follow.
    EXPECT_EQ(log.commands, (std::vector<int>{7, IDCANCEL, IDCANCEL}));
    DestroyWindow(dlg);
}

TEST_F(PlatformTest, ADropDownListOpensUnderItsBoxAndAClickChoosesAnEntry) {
    struct Log {
        int changes = 0;
    } log;
    auto proc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> INT_PTR {
        if (m == WM_INITDIALOG)
            SetWindowLongPtrA(h, DWLP_USER, l);
        if (m == WM_COMMAND && HIWORD(w) == CBN_SELCHANGE)
            ++reinterpret_cast<Log*>(GetWindowLongPtrA(h, DWLP_USER))->changes;
        return m == WM_INITDIALOG;
    };
    DialogTemplate t = MakeTemplate(
        "Lists", 150, 100,
        {{"COMBOBOX", "", 1062, CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP,
          0, 10, 10, 60, 43}});
    HWND dlg =
        CreateDialogIndirectParamA(nullptr, &t, nullptr, proc, reinterpret_cast<LPARAM>(&log));
    ShowWindow(dlg, SW_SHOW);
    HWND combo = GetDlgItem(dlg, 1062);
    for (const char* s : {"MB", "KB", "GB", "TB"})
        SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    // The index counts in sorted order, so 0 is GB although MB was added first. Selecting by
    // message does not notify the parent, which is why one click below brings changes to exactly
    // 1.
    SendMessageA(combo, CB_SETCURSEL, 0, 0);
    EXPECT_EQ(user::Text(combo), "GB");  // sorted: GB, KB, MB, TB

    user::Click(combo);
    ASSERT_TRUE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    HWND list = user::FindWindowByClass("ComboLBox");
    ASSERT_TRUE(list);
    RECT box, drop;
    GetWindowRect(combo, &box);
    GetWindowRect(list, &drop);
    EXPECT_EQ(drop.top, box.bottom);
    EXPECT_EQ(drop.left, box.left);
    // 43 units are 70 pixels for box and list: 49 left for 15-pixel lines shows three.
    const int line = 15;
    // y is 18, which falls in the second 15-pixel line, 15 to 29.
    user::ClickAt(list, POINT{5, line + 3});  // the second entry
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(user::Text(combo), "KB");
    EXPECT_EQ(log.changes, 1);

    // A press outside the open list closes it without choosing.
    user::Click(combo);
    user::MouseDown(POINT{drop.right + 40, drop.bottom + 20});
    user::MouseUp(POINT{drop.right + 40, drop.bottom + 20});
    EXPECT_FALSE(SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_EQ(user::Text(combo), "KB");
    EXPECT_EQ(log.changes, 1);
    DestroyWindow(dlg);
}
