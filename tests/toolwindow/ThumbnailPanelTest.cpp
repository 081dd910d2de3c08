// The thumbnail list on its own, in a parent that records what the list reports: rows,
// scrolling to the last of many rows, enlarging after scrolling, clicks and double clicks.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mfc/Wnd.h"
#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "plugin/toolwindow/SharedWindowClass.h"
#include "plugin/toolwindow/ThumbnailCell.h"
#include "plugin/toolwindow/ThumbnailPanel.h"

namespace {

constexpr int kPanelId = 105;

// Stands where the tool window would: keeps every command the list posts to it.
class RecordingParent : public CWnd {
  public:
    std::vector<WPARAM> commands;

  protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
        commands.push_back(wParam);
        return CWnd::OnCommand(wParam, lParam);
    }
};

class ThumbnailPanelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        desktop::Reset(800, 600);
        parent_.CreateEx(0, sharedWindowClass(), "parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 400,
                         nullptr, nullptr);
    }
    void TearDown() override {
        panel_.DestroyWindow();
        parent_.DestroyWindow();
        desktop::Reset(800, 600);
    }

    // A list of clientHeight pixels (its scroll bar beside) with rows rows of no thumbnail.
    void makePanel(int clientHeight, int rows) {
        panel_.create(RECT{0, 0, 200, clientHeight}, &parent_, kPanelId);
        panel_.ShowWindow(SW_SHOW);
        panel_.populate(std::vector<ThumbnailSize>(rows, ThumbnailSize{0, 0}));
        desktop::PumpMessages();
    }

    // Row i's rectangle in the list's client coordinates.
    RECT rowRect(int i) const {
        RECT r{};
        panel_.cells.at(i)->GetWindowRect(&r);
        panel_.ScreenToClient(&r);
        return r;
    }

    POINT rowCentre(int i) const {
        RECT r{};
        panel_.cells.at(i)->GetWindowRect(&r);
        return POINT{r.left + 60, (r.top + r.bottom) / 2};
    }

    // The scroll bar's thumb while it stands at position 0.
    POINT thumbAtTop() const {
        RECT w{};
        panel_.GetWindowRect(&w);
        return POINT{w.right - GetSystemMetrics(SM_CXVSCROLL) / 2,
                     w.top + GetSystemMetrics(SM_CYVSCROLL) + GetSystemMetrics(SM_CYVTHUMB) / 2};
    }

    int barMaximum() const {
        int minimum = -1, maximum = -1;
        panel_.GetScrollRange(SB_VERT, &minimum, &maximum);
        return maximum;
    }

    RecordingParent parent_;
    ThumbnailPanel panel_;
};

TEST_F(ThumbnailPanelTest, EightHundredRowsScrollToTheLastByDraggingTheThumb) {
    makePanel(200, 800);
    const int content = 43 * 800 - 1;
    const int range = content - 200;
    EXPECT_EQ(panel_.contentHeight, content);
    EXPECT_TRUE(panel_.scrollEnabled);
    EXPECT_DOUBLE_EQ(panel_.scrollScale, 32000.0 / range);
    EXPECT_EQ(barMaximum(), 32000);

    const POINT from = thumbAtTop();
    user::MouseDown(from);
    for (int y = from.y; y < from.y + 600; y += 40) {
        user::MouseMove(POINT{from.x, y});
    }
    user::MouseUp(POINT{from.x, from.y + 600});
    desktop::PumpMessages();

    EXPECT_EQ(panel_.scrollOffset, range);
    EXPECT_EQ(panel_.GetScrollPos(SB_VERT), 32000);
    const RECT last = rowRect(799);
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, 202);  // its bottom border is the content's last line
    // What the user sees there is the last row: clicking it selects it.
    user::MouseDown(rowCentre(799));
    user::MouseUp(rowCentre(799));
    desktop::PumpMessages();
    EXPECT_EQ(panel_.selectedIndex, 799);
}

TEST_F(ThumbnailPanelTest, EnlargingAfterScrollingShowsTheFirstRowAndDisablesTheBar) {
    makePanel(200, 10);
    panel_.handleWheel(0, -120, CPoint(0, 0));
    panel_.handleWheel(0, -120, CPoint(0, 0));
    ASSERT_EQ(panel_.scrollOffset, 86);
    ASSERT_EQ(rowRect(0).top, -1 - 86);

    panel_.MoveWindow(0, 0, 200 + GetSystemMetrics(SM_CXVSCROLL), 500);
    desktop::PumpMessages();
    EXPECT_EQ(panel_.scrollOffset, 0);
    EXPECT_FALSE(panel_.scrollEnabled);
    EXPECT_EQ(rowRect(0).top, -1);
    EXPECT_EQ(rowRect(9).top, 43 * 9 - 1);
    EXPECT_EQ(panel_.GetScrollPos(SB_VERT), 0);

    // Shrinking again below the content scrolls from the top.
    panel_.MoveWindow(0, 0, 200 + GetSystemMetrics(SM_CXVSCROLL), 100);
    desktop::PumpMessages();
    EXPECT_TRUE(panel_.scrollEnabled);
    EXPECT_EQ(panel_.scrollOffset, 0);
}

TEST_F(ThumbnailPanelTest, AWheelMessageScrollsOneLineWhateverItsDelta) {
    makePanel(200, 10);  // 429 pixels of rows, 229 to scroll
    const int range = 43 * 10 - 1 - 200;
    // clang-format off
    struct Step { short delta; int offset; };
    const Step steps[] = {
        {-1200, 43}, {-120, 86}, {0, 129}, {-120, 172}, {-120, 215},
        {-120, range}, {-120, range},  // the rest only, then nothing
        {30000, range - 43}, {1, range - 86},
    };
    // clang-format on
    for (const Step& s : steps) {
        EXPECT_TRUE(panel_.handleWheel(0, s.delta, CPoint(0, 0)));
        EXPECT_EQ(panel_.scrollOffset, s.offset) << "delta " << s.delta;
    }
}

TEST_F(ThumbnailPanelTest, AWheelOverAListThatFitsDoesNothing) {
    makePanel(200, 4);
    EXPECT_FALSE(panel_.scrollEnabled);
    EXPECT_TRUE(panel_.handleWheel(0, -120, CPoint(0, 0)));
    EXPECT_EQ(panel_.scrollOffset, 0);
    EXPECT_EQ(rowRect(0).top, -1);
}

TEST_F(ThumbnailPanelTest, ClickingTheSelectedRowPostsNothing) {
    makePanel(300, 5);
    ASSERT_TRUE(panel_.cells[0]->selected);
    user::MouseDown(rowCentre(0));
    user::MouseUp(rowCentre(0));
    desktop::PumpMessages();
    EXPECT_TRUE(parent_.commands.empty());
    EXPECT_EQ(panel_.selectedIndex, 0);
}

TEST_F(ThumbnailPanelTest, DoubleClickingAnotherRowSelectsItThenAsksForTheLocate) {
    makePanel(300, 5);
    user::DoubleClickAt(panel_.cells[2]->m_hWnd, POINT{60, 20});
    desktop::PumpMessages();
    const std::vector<WPARAM> expected = {MAKEWPARAM(105, 2), MAKEWPARAM(9000, 2)};
    EXPECT_EQ(parent_.commands, expected);
    EXPECT_EQ(panel_.selectedIndex, 2);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(panel_.cells[i]->selected, i == 2) << "row " << i;
    }
}

// A click still queued for a row when the rows are replaced selects nothing of the new ones.
TEST_F(ThumbnailPanelTest, AClickQueuedBeforeARefillIsIgnored) {
    makePanel(300, 5);
    // Row 3 selects itself and posts its report; the rows are replaced before it is handled.
    panel_.cells[3]->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, 20));
    panel_.populate(std::vector<ThumbnailSize>(5, ThumbnailSize{0, 0}));
    desktop::PumpMessages();
    EXPECT_TRUE(parent_.commands.empty());
    EXPECT_EQ(panel_.selectedIndex, 0);
    EXPECT_TRUE(panel_.cells[0]->selected);
    EXPECT_FALSE(panel_.cells[3]->selected);
}

// Rows reach far past the list's right edge; the scroll bar beside them is still drawn.
TEST_F(ThumbnailPanelTest, RowsWiderThanTheListLeaveItsScrollBarDrawn) {
    makePanel(300, 3);
    RECT w{};
    panel_.GetWindowRect(&w);
    const int x = w.right - GetSystemMetrics(SM_CXVSCROLL) / 2;
    const COLORREF besideNoRow = desktop::ScreenPixel(x, w.top + 250);
    EXPECT_EQ(desktop::ScreenPixel(x, w.top + 60), besideNoRow);
    EXPECT_NE(besideNoRow, desktop::ScreenPixel(w.right + 30, w.top + 60));  // the parent
}

TEST_F(ThumbnailPanelTest, AnEmptyListHasNoRowsAndADisabledBar) {
    makePanel(200, 30);
    panel_.populate({});
    EXPECT_TRUE(panel_.cells.empty());
    EXPECT_FALSE(panel_.scrollEnabled);
    EXPECT_EQ(panel_.contentHeight, -1);
}

}  // namespace
