// The thumbnail display preferences dialog: what it shows for the stored rule, what OK stores
// and what it refuses, one row of the table per case.
#include <functional>
#include <memory>
#include <string>

#include "plugin/toolwindow/ThumbnailPrefsDialog.h"
#include "tests/dialogs/DialogTest.h"

namespace {

// The script finds the dialog by this caption twice in the refused cases: when it opens, and again
// once the message box over it has been answered.
constexpr const char* kCaption = "Orlenta Preferences";
constexpr int kShow = 1057;
constexpr int kDontShow = 1058;
constexpr int kBelow = 1059;
constexpr int kLimit = 1061;
constexpr int kUnit = 1062;

// The three stored settings as plain ints, so a case can also hold values with no button or entry,
// such as mode 7 or unit 5. Modes 0, 1 and 2 go with kShow, kDontShow and kBelow; unit is an index
// into the unit list, where 1 is MB.
struct Rule {
    int mode;
    int limit;
    int unit;
};

struct Case {
    const char* name;
    Rule stored;
    // Called before DoModal, so it queues steps and does not touch the dialog itself. Its last
    // step must click IDOK or IDCANCEL, or the modal loop would not end.
    std::function<void(Script&)> act;  // everything between the dialog appearing and closing
    INT_PTR result;
    Rule after;
};

// The three buttons as checked, and whether the limit box and the unit list can be used.
Script& expectShown(Script& s, int checked, bool limitUsable) {
    // Passing 0 for checked matches none of the ids, so all three buttons are then expected to be
    // unchecked.
    for (int id : {kShow, kDontShow, kBelow}) {
        s.expectCheck(id, id == checked ? BST_CHECKED : BST_UNCHECKED);
    }
    // The flag is captured by value because the check runs once the dialog is up, after this
    // function has returned.
    return look("limit usable", [limitUsable](HWND d) {
        EXPECT_EQ(enabled(d, kLimit), limitUsable);
        EXPECT_EQ(enabled(d, kUnit), limitUsable);
    });
}

Script& expectUnit(Script&, int index) {
    // An index of -1 stands for a list with nothing selected, as with the stored unit 5.
    return look("unit", [index](HWND d) {
        EXPECT_EQ(user::Selection(user::FindControl(d, kUnit)), index);
    });
}

// A limit that is not a whole number: the prompt, the dialog stays with the focus on the box,
// and Cancel then leaves everything.
std::function<void(Script&)> refusedLimit(std::string typed) {
    return [typed](Script& s) {
        // The text arrives while DoModal runs, long after this lambda has returned. The copy of
        // the pointer held by the "prompt" step keeps the string alive for answerMessageBox, which
        // gets only the raw address.
        auto prompt = std::make_shared<std::string>();
        s.replaceText(kLimit, typed).click(IDOK).answerMessageBox(IDOK, prompt.get());
        look("prompt", [prompt](HWND) { EXPECT_EQ(*prompt, "Please enter an integer."); });
        s.waitForWindow(kCaption);
        look("still open, focus on the limit", [](HWND d) {
            EXPECT_TRUE(IsWindowVisible(d));
            EXPECT_EQ(GetFocus(), user::FindControl(d, kLimit));
        });
        s.click(IDCANCEL);
    };
}

// clang-format off
const Case kCases[] = {
    {"third rule opens with its number enabled and MB chosen", {2, 250, 1},
     [](Script& s) {
         expectShown(s, kBelow, true).expectText(kLimit, "250");
         expectUnit(s, 1).click(IDCANCEL);
     }, IDCANCEL, {2, 250, 1}},
    {"always opens with the limit disabled", {0, 100, 0},
     [](Script& s) { expectShown(s, kShow, false); expectUnit(s, 0).click(IDOK); },
     IDOK, {0, 100, 0}},
    {"never opens with the limit disabled", {1, 7, 1},
     [](Script& s) { expectShown(s, kDontShow, false).expectText(kLimit, "7").click(IDOK); },
     IDOK, {1, 7, 1}},
    {"a typed number survives switching away and back", {2, 100, 0},
     [](Script& s) {
         // The number is typed while the third button is still chosen, because the box is disabled
         // after the switch.
         s.replaceText(kLimit, "500").click(kShow);
         expectShown(s, kShow, false).click(kBelow);
         expectShown(s, kBelow, true).expectText(kLimit, "500").click(IDOK);
     }, IDOK, {2, 500, 0}},
    {"never stores the disabled box's number too", {2, 250, 1},
     [](Script& s) {
         s.replaceText(kLimit, "42").click(kDontShow);
         expectShown(s, kDontShow, false).click(IDOK);
     }, IDOK, {1, 42, 1}},
    {"the unit is the chosen entry", {0, 100, 0},
     [](Script& s) { s.click(kBelow).choose(kUnit, "MB").click(IDOK); },
     IDOK, {2, 100, 1}},
    {"a limit of 0 is taken as typed", {2, 100, 0},
     [](Script& s) { s.replaceText(kLimit, "0").click(IDOK); },
     IDOK, {2, 0, 0}},
    {"an empty limit is refused", {2, 250, 1}, refusedLimit(""), IDCANCEL, {2, 250, 1}},
    {"a limit past the integers is refused", {2, 250, 0}, refusedLimit("99999999999"),
     IDCANCEL, {2, 250, 0}},
    {"cancel stores nothing", {0, 100, 0},
     [](Script& s) { s.click(kBelow).replaceText(kLimit, "9").click(IDCANCEL); },
     IDCANCEL, {0, 100, 0}},
    // Values no dialog writes, from a foreign settings file.
    {"an unknown rule checks nothing, enables the limit, and OK keeps it", {7, 100, 0},
     [](Script& s) { expectShown(s, 0, true).click(IDOK); },
     IDOK, {7, 100, 0}},
    {"an unknown unit selects nothing and OK keeps it", {0, 100, 5},
     [](Script& s) { expectUnit(s, -1).click(IDOK); },
     IDOK, {0, 100, 5}},
};
// clang-format on

class ThumbnailPrefsDialogTest : public DialogTest {};

TEST_F(ThumbnailPrefsDialogTest, Cases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        Settings& s = settings();
        // The cast narrows the mode to eight bits; the table's modes go no higher than 7, so the
        // comparison after the run sees the same number.
        s.thumbnailMode = static_cast<std::uint8_t>(c.stored.mode);
        s.thumbnailSizeLimit = c.stored.limit;
        s.thumbnailSizeUnit = c.stored.unit;

        ThumbnailPrefsDialog dialog(nullptr);
        // DoModal returns only when the dialog has closed, so the whole script has to be queued
        // before it is called.
        Script::Get().waitForWindow(kCaption);
        c.act(Script::Get());
        EXPECT_EQ(dialog.DoModal(), c.result);
        expectScriptDone();
        EXPECT_EQ(s.thumbnailMode, c.after.mode);
        EXPECT_EQ(s.thumbnailSizeLimit, c.after.limit);
        EXPECT_EQ(s.thumbnailSizeUnit, c.after.unit);
    }
}

}  // namespace
