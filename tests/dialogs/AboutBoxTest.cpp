// The About box: a captionless dialog with one line of text that Enter or Escape closes.
#include "DialogTest.h"
#include "platform/win/WinDialog.h"
#include "plugin/host/AboutBox.h"

namespace {

class AboutBoxTest : public DialogTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AboutBoxTest, ShowsTheVersionAndTheKeyboardClosesIt) {
    std::string caption = "unread", text;
    Script::Get().waitForClass(kDialogClassName);
    look("about box", [&](HWND box) {
        caption = user::Text(box);
        text = user::Text(GetWindow(box, GW_CHILD));
    });
    if (GetParam()) {
        Script::Get().pressEnter();
    } else {
        Script::Get().pressEscape();
    }
    showAboutBox();
    expectScriptDone();
    EXPECT_EQ(caption, "");
    EXPECT_EQ(text, "Orlenta 1.1");
    EXPECT_EQ(user::FindWindowByClass(kDialogClassName), nullptr);
}

INSTANTIATE_TEST_SUITE_P(EnterOrEscape, AboutBoxTest, ::testing::Bool());

}  // namespace
