// The list box: chosen by click, double click, arrows and letters, notifying its parent, and
// scrolled to keep the selection in sight.
#include <vector>

#include "PlatformTest.h"

namespace {

constexpr int kList = 301;

struct Notice {
    WORD code;
    int selection;
};
std::vector<Notice>* g_notices = nullptr;

INT_PTR Record(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG)
        return TRUE;
    if (message == WM_COMMAND && LOWORD(wParam) == kList && g_notices)
        g_notices->push_back({HIWORD(wParam), static_cast<int>(SendDlgItemMessageA(
                                                  dialog, kList, LB_GETCURSEL, 0, 0))});
    return FALSE;
}

class ListBox : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        g_notices = &notices;
        tmpl = MakeTemplate(
            "List", 120, 80,
            {{"LISTBOX", "", kList, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY,
              0, 7, 7, 100, 50}});
        dialog = CreateDialogIndirectParamA(nullptr, &tmpl, nullptr, Record, 0);
        ShowWindow(dialog, SW_SHOW);
        list = GetDlgItem(dialog, kList);
        for (const char* e : {"[..]", "alpha.pdf", "beta.pdf", "bravo.pdf", "c1", "c2", "c3", "c4",
                              "c5", "c6", "c7", "zulu.pdf"})
            SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        desktop::PumpMessages();
    }
    void TearDown() override {
        g_notices = nullptr;
        PlatformTest::TearDown();
    }
    POINT rowCentre(int row) {  // client coordinates of a visible row
        return POINT{20, row * lineHeight() + lineHeight() / 2};
    }
    // The dialog font's 13 pixels and a pixel above and below.
    static int lineHeight() { return 15; }

    std::vector<Notice> notices;
    DialogTemplate tmpl;
    HWND dialog = nullptr, list = nullptr;
};

TEST_F(ListBox, ClicksAndKeysSelectAndTellTheParent) {
    ASSERT_TRUE(user::ClickAt(list, rowCentre(2)));
    EXPECT_EQ(user::Text(list), "");
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(user::DoubleClickAt(list, rowCentre(1)));
    struct Step {
        UINT vk;
        char ch;
        int selection;
    };
    // clang-format off
    const Step steps[] = {
        {VK_DOWN, 0, 2}, {VK_UP, 0, 1}, {VK_END, 0, 11}, {VK_DOWN, 0, 11}, {VK_HOME, 0, 0},
        {VK_UP, 0, 0}, {0, 'b', 2}, {0, 'b', 3}, {0, 'b', 2}, {VK_NEXT, 0, 7},  // a page: 5 rows
    };
    // clang-format on
    for (const Step& s : steps) {
        user::KeyPress(s.vk, s.ch);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), s.selection);
    }
    ASSERT_GE(notices.size(), 3u);
    EXPECT_EQ(notices[0].code, LBN_SELCHANGE);
    EXPECT_EQ(notices[0].selection, 2);
    // The double click: a change of selection, then the double click on that entry.
    EXPECT_EQ(notices[1].code, LBN_SELCHANGE);
    EXPECT_EQ(notices[2].code, LBN_DBLCLK);
    EXPECT_EQ(notices[2].selection, 1);
    // Keys that do not move the selection tell nothing.
    size_t changes = 0;
    for (const Notice& n : notices)
        changes += n.code == LBN_SELCHANGE;
    EXPECT_EQ(changes, 2u + 8u);
}

TEST_F(ListBox, TheSelectionStaysInSightAndTextsReadBack) {
    user::Click(list);
    user::KeyPress(VK_END);
    const int top = static_cast<int>(SendMessageA(list, LB_GETTOPINDEX, 0, 0));
    EXPECT_GT(top, 0);
    EXPECT_LE(11 - top, 50 * 13 / 8 / lineHeight());
    char text[32] = {};
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 11, reinterpret_cast<LPARAM>(text)), 8);
    EXPECT_STREQ(text, "zulu.pdf");
    EXPECT_EQ(SendMessageA(list, LB_GETTEXT, 12, reinterpret_cast<LPARAM>(text)), LB_ERR);
    EXPECT_EQ(SendMessageA(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>("BETA.PDF")),
              2);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
    user::KeyPress(VK_DOWN);  // an empty list has nothing to select
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), -1);
}

}  // namespace
