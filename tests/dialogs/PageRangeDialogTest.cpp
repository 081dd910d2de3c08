// The page range dialog: its start state, the choices kept exclusive, typing choosing "Pages",
// and the validation of From and To.
#include "DialogTest.h"
#include "platform/mfc/DataExchange.h"
#include "platform/win/WinShell.h"
#include "plugin/batch/PageRangeDialog.h"
#include "plugin/resources/ResourceIds.h"

namespace {

// Script waits find the dialog by this title. After a message box or a nested dialog the tests
// wait for it again, so that later steps act on the page range dialog once more.
constexpr const char* kCaption = "Orlenta Process Current File";

// Each test queues its script steps first and then calls DoModal, which blocks while the steps
// run. Locals captured by reference are therefore filled only once DoModal has returned. The
// fixture's error sink swallows script errors, so a failed or unreached step shows up only through
// expectScriptDone.
class PageRangeDialogTest : public DialogTest {};

// The three choices as the check marks show them: All, Current Page, Pages.
std::string choices(HWND dialog) {
    // One digit per button, so "010" means Current Page alone is checked; two checked buttons or
    // none would show up as well.
    std::string s;
    for (int id : {ids::kAll, ids::kCurrentPage, ids::kPages}) {
        s += user::CheckState(user::FindControl(dialog, id)) == BST_CHECKED ? '1' : '0';
    }
    return s;
}

TEST_F(PageRangeDialogTest, OpensWithAllChosenAndTheWholeDocument) {
    PageRangeDialog dialog(10);
    // Before the dialog runs, the members hold constructor values, not the opening state: allState
    // becomes 0 and fromPage 1 only through the dialog itself.
    EXPECT_EQ(dialog.allState, -1);
    EXPECT_EQ(dialog.fromPage, 0);
    std::string from, to, shown;
    Script::Get()
        .waitForWindow(kCaption)
        .readText(ids::kFromPage, &from)
        .readText(ids::kToPage, &to);
    look("choices", [&](HWND d) { shown = choices(d); }).click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(from, "1");
    EXPECT_EQ(to, "10");
    EXPECT_EQ(shown, "100");
    EXPECT_EQ(dialog.allState, 0);
    // A state of 0 marks the chosen button; the others are only required to be nonzero.
    EXPECT_NE(dialog.currentState, 0);
    EXPECT_NE(dialog.pagesState, 0);
    EXPECT_EQ(dialog.fromPage, 1);
    EXPECT_EQ(dialog.toPage, 10);
}

TEST_F(PageRangeDialogTest, EachRadioButtonClearsTheOtherTwo) {
    PageRangeDialog dialog(3);
    std::string afterCurrent, afterPages, afterAll, afterPagesAgain;
    Script::Get().waitForWindow(kCaption).click(ids::kCurrentPage);
    look("current", [&](HWND d) { afterCurrent = choices(d); }).click(ids::kPages);
    look("pages", [&](HWND d) { afterPages = choices(d); }).click(ids::kAll);
    // The second click on Pages lands on a button that is already checked; it has to stay checked
    // rather than toggle off.
    look("all", [&](HWND d) { afterAll = choices(d); }).click(ids::kPages).click(ids::kPages);
    look("pages again", [&](HWND d) { afterPagesAgain = choices(d); }).click(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
    EXPECT_EQ(afterCurrent, "010");
    EXPECT_EQ(afterPages, "001");
    EXPECT_EQ(afterAll, "100");
    EXPECT_EQ(afterPagesAgain, "001");
}

TEST_F(PageRangeDialogTest, TypingAPageNumberChoosesPagesAndDropsLeadingZeros) {
    PageRangeDialog dialog(200);
    std::string afterTyping;
    Script::Get()
        .waitForWindow(kCaption)
        .click(ids::kAll)
        .type(ids::kToPage, "5")  // "200" becomes "2005"
        .replaceText(ids::kFromPage, "07")
        .expectText(ids::kFromPage, "7");
    // The choice is read before To is corrected: "2005" lies beyond the 200 pages and would be
    // refused on OK, while 7 to 150 passes.
    look("choices", [&](HWND d) { afterTyping = choices(d); })
        .replaceText(ids::kToPage, "150")
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(afterTyping, "001");
    EXPECT_EQ(dialog.pagesState, 0);
    EXPECT_EQ(dialog.fromPage, 7);
    EXPECT_EQ(dialog.toPage, 150);
}

TEST_F(PageRangeDialogTest, AnEmptyEditShowsThePromptAndGetsItsLastNumberBack) {
    PageRangeDialog dialog(10);
    std::string prompt;
    Script::Get()
        .waitForWindow(kCaption)
        .replaceText(ids::kFromPage, "4")
        .replaceText(ids::kFromPage, "")
        .answerMessageBox(IDOK, &prompt)
        .waitForWindow(kCaption)
        .expectText(ids::kFromPage, "4")
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(prompt, kIntegerPrompt);
    EXPECT_EQ(dialog.fromPage, 4);
}

// The edits take digits only, so a negative number cannot be typed.
struct RejectedRange {
    std::uint32_t pageCount;
    const char* from;
    const char* to;
    const char* message;
    // Control id of the edit whose whole text must be selected after the refusal.
    int selectedEdit;
};

// Builds names such as "From5To3Of10". Test names must be unique and alphanumeric, which holds
// while from and to are plain digits and no two rows share all three numbers.
std::string rangeName(const ::testing::TestParamInfo<RejectedRange>& info) {
    const RejectedRange& r = info.param;
    return std::string("From") + r.from + "To" + r.to + "Of" + std::to_string(r.pageCount);
}

class PageRangeValidationTest : public PageRangeDialogTest,
                                public ::testing::WithParamInterface<RejectedRange> {};

TEST_P(PageRangeValidationTest, ShowsTheMessageSelectsTheEditAndStaysOpen) {
    const RejectedRange& c = GetParam();
    PageRangeDialog dialog(c.pageCount);
    std::string message;
    // Starting at -1 makes the checks fail if the selection is never read.
    int selStart = -1, selEnd = -1;
    int focusId = 0;
    // Pages is never clicked here: typing into the edits chooses it, and that is what makes OK
    // validate them.
    Script::Get()
        .waitForWindow(kCaption)
        .replaceText(ids::kFromPage, c.from)
        .replaceText(ids::kToPage, c.to)
        .click(IDOK)
        .answerMessageBox(IDOK, &message)
        .waitForWindow(kCaption);
    look("selection", [&](HWND d) {
        HWND edit = user::FindControl(d, c.selectedEdit);
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart),
                     reinterpret_cast<LPARAM>(&selEnd));
        // Read while the dialog is still open, as the focus is gone once it closes.
        focusId = GetDlgCtrlID(GetFocus());
    }).click(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
    EXPECT_EQ(message, c.message);
    // Exactly one message may appear, even when both numbers are out of range, as with From 2 and
    // To 1 in a one-page document.
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    // The mask keeps only the button set, so an icon flag would not matter.
    EXPECT_EQ(MessageBoxLog()[0].type & MB_TYPEMASK, MB_OK);
    EXPECT_EQ(selStart, 0);
    // The end of the selection equals the text length: for "11" it runs from 0 to 2.
    EXPECT_EQ(selEnd, static_cast<int>(
                          std::string(c.selectedEdit == ids::kFromPage ? c.from : c.to).size()));
    // Selecting the text does not move the keyboard focus into the edit.
    if (c.selectedEdit == ids::kFromPage) {
        EXPECT_NE(focusId, ids::kFromPage);
    }
}

// From is checked first, against 1 to the page count, then To against From to the page count. With
// 10 pages, From 5 passes and To 3 fails, so the message names 5 and 10 and To is selected.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PageRangeValidationTest,
    ::testing::Values(
        RejectedRange{1, "2", "1", "Please select an integer between 1 and 1.", ids::kFromPage},
        RejectedRange{10, "5", "3", "Please select an integer between 5 and 10.", ids::kToPage},
        RejectedRange{10, "0", "10", "Please select an integer between 1 and 10.", ids::kFromPage},
        RejectedRange{10, "11", "10", "Please select an integer between 1 and 10.", ids::kFromPage},
        RejectedRange{10, "2", "11", "Please select an integer between 2 and 10.", ids::kToPage}),
    rangeName);

TEST_F(PageRangeDialogTest, OnePageDocumentAcceptsPagesOneToOne) {
    PageRangeDialog dialog(1);
    // Nothing is typed, so the opening values 1 and 1 are validated; both bounds are inclusive.
    Script::Get().waitForWindow(kCaption).click(ids::kPages).click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(dialog.pagesState, 0);
    EXPECT_EQ(dialog.fromPage, 1);
    EXPECT_EQ(dialog.toPage, 1);
}

// With All or Current Page chosen the edits are not validated.
class UncheckedChoiceTest : public PageRangeDialogTest,
                            public ::testing::WithParamInterface<int> {};

// The button is clicked after the typing because typing switches the choice to Pages; in the other
// order 99 would be validated and refused.
TEST_P(UncheckedChoiceTest, IsAcceptedWhateverTheEditsHold) {
    PageRangeDialog dialog(10);
    Script::Get()
        .waitForWindow(kCaption)
        .replaceText(ids::kFromPage, "99")
        .replaceText(ids::kToPage, "0")
        .click(GetParam())
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_EQ(dialog.allState == 0, GetParam() == ids::kAll);
    EXPECT_EQ(dialog.currentState == 0, GetParam() == ids::kCurrentPage);
    EXPECT_NE(dialog.pagesState, 0);
    // The unvalidated number is still copied out, so fromPage and toPage can be used as a range
    // only when pagesState is 0.
    EXPECT_EQ(dialog.fromPage, 99);
}

// Pages is left out because it would validate the edits and refuse 99 of 10.
INSTANTIATE_TEST_SUITE_P(Choices, UncheckedChoiceTest,
                         ::testing::Values(ids::kAll, ids::kCurrentPage));

TEST_F(PageRangeDialogTest, CancelAfterChangesReturnsCancel) {
    PageRangeDialog dialog(10);
    // Escape has to end the dialog just as the Cancel button does.
    Script::Get().waitForWindow(kCaption).replaceText(ids::kFromPage, "3").pressEscape();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
}

// The command line's sequence: "Options...", every preference, the folder browser, then OK.
TEST_F(PageRangeDialogTest, OptionsRunsThePreferencesAndTheyApplyAfterOk) {
    const std::string folder = freshFolder("options");
    PageRangeDialog dialog(4);
    // Each wait moves the script to the next nested window and back out again. The format is
    // switched to Photoshop and back, so TIFF is the result of a real change.
    Script::Get()
        .waitForWindow(kCaption)
        .click(ids::kOptions)
        .waitForWindow("Orlenta Preferences")
        .choose(ids::kFileFormat, "Adobe Photoshop")
        .choose(ids::kFileFormat, "TIFF 6.0")
        .click(ids::kThumbnail)
        .click(ids::kMacintosh)
        .click(ids::kMakeSubfolders)
        .click(ids::kBrowse)
        .waitForWindow(kFolderBrowserCaption)
        .replaceText(kFolderBrowserEditId, folder)
        .click(IDOK)
        .waitForWindow("Orlenta Preferences")
        .click(IDOK)
        .waitForWindow(kCaption)
        .click(ids::kPages)
        .replaceText(ids::kFromPage, "2")
        .replaceText(ids::kToPage, "3")
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    const Settings& s = settings();
    EXPECT_EQ(s.outputFormat, 1);
    // The default settings have the thumbnail on, so one click turns it off.
    EXPECT_EQ(s.embedThumbnail, 0);
    EXPECT_EQ(s.tiffByteOrder, -1);
    EXPECT_EQ(s.makeSubfolders, 0);
    EXPECT_EQ(s.outputFolder, folder);
    EXPECT_EQ(dialog.fromPage, 2);
    EXPECT_EQ(dialog.toPage, 3);
}

TEST_F(PageRangeDialogTest, SnapshotForAPersonToLookAt) {
    PageRangeDialog dialog(12);
    const std::string path = std::string(DIALOGS_ARTIFACT_DIR) + "/page_range_dialog.png";
    // An old picture is removed first, so the size check can pass only if this run wrote one; the
    // picture's contents are not compared.
    std::filesystem::remove(path);
    Script::Get().waitForWindow(kCaption).saveWindowPng(path).click(IDCANCEL);
    dialog.DoModal();
    expectScriptDone();
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

}  // namespace
