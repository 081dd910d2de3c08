// The preferences dialog: its start state from Settings, the format enabling the byte-order
// buttons, the two lone radio buttons kept exclusive, the folder browser, OK and Cancel.
#include "DialogTest.h"
#include "platform/win/WinShell.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/PreferencesDialog.h"

namespace {

// The tests here drive the real preferences dialog with a scripted user. Each test sets the shared
// settings, builds the dialog, queues steps on Script and then calls DoModal, which runs those
// steps while the dialog is up. What the steps read goes into locals that are compared after
// DoModal returns, and expectScriptDone confirms that the queue was used up. The script must be
// queued before DoModal, and the settings must be set before the dialog opens, since its controls
// start from them. Results are judged both by what the controls showed and by what was stored in
// settings.
constexpr const char* kCaption = "Orlenta Preferences";

class PreferencesDialogTest : public DialogTest {};

// One look at the two radio buttons. The checks start at -1, which is neither BST_UNCHECKED (0)
// nor BST_CHECKED (1), so a look that did not run cannot pass for either state.
struct ByteOrderButtons {
    int ibmPcCheck = -1, macintoshCheck = -1;
    bool ibmPcEnabled = false, macintoshEnabled = false;
};

// Queues a step that fills out later, while DoModal runs. The step holds a reference, so out must
// outlive that call. Returning the Script lets the caller chain the next step straight after the
// look.
Script& lookAtByteOrder(ByteOrderButtons& out) {
    return look("byte order", [&out](HWND d) {
        out.ibmPcCheck = user::CheckState(user::FindControl(d, ids::kIbmPc));
        out.macintoshCheck = user::CheckState(user::FindControl(d, ids::kMacintosh));
        out.ibmPcEnabled = enabled(d, ids::kIbmPc);
        out.macintoshEnabled = enabled(d, ids::kMacintosh);
    });
}

TEST_F(PreferencesDialogTest, DefaultsOpenWithTiffIbmPcBothBoxesAndNoFolder) {
    PreferencesDialog dialog;
    ByteOrderButtons shown;
    // Starts as a word the box would not show, so the empty string expected below proves that the
    // text was really read.
    std::string folder = "unread";
    Script::Get()
        .waitForWindow(kCaption)
        .saveWindowPng(std::string(DIALOGS_ARTIFACT_DIR) + "/preferences_dialog.png")
        .expectText(ids::kFileFormat, "TIFF 6.0")
        .expectCheck(ids::kThumbnail, BST_CHECKED)
        .expectCheck(ids::kMakeSubfolders, BST_CHECKED)
        .readText(ids::kOutputFolder, &folder);
    lookAtByteOrder(shown).click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(folder, "");
    EXPECT_EQ(shown.ibmPcCheck, BST_CHECKED);
    EXPECT_EQ(shown.macintoshCheck, BST_UNCHECKED);
    EXPECT_TRUE(shown.ibmPcEnabled);
    EXPECT_TRUE(shown.macintoshEnabled);
    const Settings defaults;
    // OK without a change must write back the same format it opened with, so the expected value
    // comes from a default Settings rather than a number.
    EXPECT_EQ(settings().outputFormat, defaults.outputFormat);
    EXPECT_EQ(settings().tiffByteOrder, 0);
    EXPECT_EQ(settings().embedThumbnail, 1);
    EXPECT_EQ(settings().makeSubfolders, 1);
}

TEST_F(PreferencesDialogTest, PhotoshopDisablesTheByteOrderButtonsButKeepsTheirChecks) {
    // Starting from Macintosh (-1) rather than the default 0 shows that the checks are kept, not
    // reset, when the buttons are disabled.
    settings().tiffByteOrder = -1;
    PreferencesDialog dialog;
    ByteOrderButtons photoshop, tiff;
    bool thumbnailEnabled = false;
    Script::Get().waitForWindow(kCaption).choose(ids::kFileFormat, "Adobe Photoshop");
    lookAtByteOrder(photoshop);
    look("thumbnail", [&](HWND d) {
        thumbnailEnabled = enabled(d, ids::kThumbnail);
    }).choose(ids::kFileFormat, "TIFF 6.0");
    // Going back to TIFF shows that the buttons are enabled again. Photoshop is then chosen once
    // more so that OK is clicked while they are disabled.
    lookAtByteOrder(tiff).choose(ids::kFileFormat, "Adobe Photoshop").click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_FALSE(photoshop.ibmPcEnabled);
    EXPECT_FALSE(photoshop.macintoshEnabled);
    EXPECT_EQ(photoshop.macintoshCheck, BST_CHECKED);
    EXPECT_EQ(photoshop.ibmPcCheck, BST_UNCHECKED);
    EXPECT_TRUE(thumbnailEnabled);
    EXPECT_TRUE(tiff.ibmPcEnabled);
    EXPECT_TRUE(tiff.macintoshEnabled);
    EXPECT_EQ(settings().outputFormat, 0);
    EXPECT_EQ(settings().tiffByteOrder, -1);  // the order shown, though disabled
}

TEST_F(PreferencesDialogTest, OpeningWithPhotoshopStartsWithTheByteOrderDisabled) {
    // Here the format comes from settings and nobody changes the selection, so the dialog must
    // disable the buttons itself when it opens.
    settings().outputFormat = 0;
    PreferencesDialog dialog;
    ByteOrderButtons shown;
    Script::Get().waitForWindow(kCaption).expectText(ids::kFileFormat, "Adobe Photoshop");
    lookAtByteOrder(shown).click(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
    EXPECT_FALSE(shown.ibmPcEnabled);
    EXPECT_FALSE(shown.macintoshEnabled);
    EXPECT_EQ(shown.ibmPcCheck, BST_CHECKED);
}

TEST_F(PreferencesDialogTest, MacintoshStoresMinusOneAndReopensChecked) {
    ByteOrderButtons afterMac, afterMacAgain, reopened;
    {
        PreferencesDialog dialog;
        Script::Get().waitForWindow(kCaption).click(ids::kMacintosh);
        // The second click lands on a button that is already checked. It must stay checked and not
        // toggle off, which would leave the pair with neither one set.
        lookAtByteOrder(afterMac).click(ids::kMacintosh);
        lookAtByteOrder(afterMacAgain).click(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // Checked between the two dialogs, because OK in the second one replaces -1 with 0.
    EXPECT_EQ(settings().tiffByteOrder, -1);
    {
        PreferencesDialog dialog;
        Script::Get().waitForWindow(kCaption);
        // The reopened dialog is looked at before the click on IBM PC, so the look shows what the
        // stored -1 produced.
        lookAtByteOrder(reopened).click(ids::kIbmPc).click(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    expectScriptDone();
    EXPECT_EQ(afterMac.ibmPcCheck, BST_UNCHECKED);
    EXPECT_EQ(afterMac.macintoshCheck, BST_CHECKED);
    EXPECT_EQ(afterMacAgain.ibmPcCheck, BST_UNCHECKED);
    EXPECT_EQ(afterMacAgain.macintoshCheck, BST_CHECKED);
    EXPECT_EQ(reopened.macintoshCheck, BST_CHECKED);
    EXPECT_EQ(reopened.ibmPcCheck, BST_UNCHECKED);
    EXPECT_EQ(settings().tiffByteOrder, 0);
}

TEST_F(PreferencesDialogTest, ThumbnailUncheckedSurvivesBrowse) {
    const std::string folder = freshFolder("browse");
    PreferencesDialog dialog;
    // The browser opens on top of the preferences, inside the same DoModal. The first IDOK closes
    // the browser and the last one closes the preferences, so the script waits for the caption
    // again in between. The thumbnail box is cleared before browsing, so a refresh of the controls
    // from settings on return would check it again.
    Script::Get()
        .waitForWindow(kCaption)
        .click(ids::kThumbnail)
        .click(ids::kBrowse)
        .waitForWindow(kFolderBrowserCaption)
        .expectText(ids::kStatic, "Choose Output Folder")
        .replaceText(kFolderBrowserEditId, folder)
        .click(IDOK)
        .waitForWindow(kCaption)
        .expectCheck(ids::kThumbnail, BST_UNCHECKED)
        .expectText(ids::kOutputFolder, folder)
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(settings().embedThumbnail, 0);
    EXPECT_EQ(settings().outputFolder, folder);
}

// Cancelling the browser, or choosing the desktop (which has no file-system path), keeps the
// folder shown.
class BrowseKeepsFolderTest : public PreferencesDialogTest,
                              public ::testing::WithParamInterface<bool> {};

TEST_P(BrowseKeepsFolderTest, LeavesTheFolderBoxAsItWas) {
    const bool cancel = GetParam();
    // A folder that is not empty, so that clearing the box would show as well as replacing it.
    settings().outputFolder = "/srv/out";
    PreferencesDialog dialog;
    Script::Get().waitForWindow(kCaption).click(ids::kBrowse).waitForWindow(kFolderBrowserCaption);
    if (cancel) {
        Script::Get().click(IDCANCEL);
    } else {
        Script::Get().replaceText(kFolderBrowserEditId, "").click(IDOK);
    }
    Script::Get().waitForWindow(kCaption).expectText(ids::kOutputFolder, "/srv/out").click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(settings().outputFolder, "/srv/out");
}

// Bool() gives false and true, so the test runs once for the desktop and once for Cancel.
INSTANTIATE_TEST_SUITE_P(CancelOrDesktop, BrowseKeepsFolderTest, ::testing::Bool());

TEST_F(PreferencesDialogTest, CancelStoresNothingEvenAfterBrowsing) {
    const std::string folder = freshFolder("cancel");
    settings().outputFolder = "/srv/out";
    // A copy, not a reference: settings() returns the live object, and comparing that with itself
    // would prove nothing.
    const Settings before = settings();
    PreferencesDialog dialog;
    Script::Get()
        .waitForWindow(kCaption)
        .click(ids::kMacintosh)  // disabled once Photoshop is chosen
        .choose(ids::kFileFormat, "Adobe Photoshop")
        .click(ids::kThumbnail)
        .click(ids::kMakeSubfolders)
        .click(ids::kBrowse)
        .waitForWindow(kFolderBrowserCaption)
        .replaceText(kFolderBrowserEditId, folder)
        .click(IDOK)
        .waitForWindow(kCaption)
        .expectText(ids::kOutputFolder, folder)
        .click(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
    const Settings& after = settings();
    EXPECT_EQ(after.outputFolder, before.outputFolder);
    EXPECT_EQ(after.outputFormat, before.outputFormat);
    EXPECT_EQ(after.tiffByteOrder, before.tiffByteOrder);
    EXPECT_EQ(after.embedThumbnail, before.embedThumbnail);
    EXPECT_EQ(after.makeSubfolders, before.makeSubfolders);
}

// Values read from a foreign settings file: a format with no entry, flags other than 1.
TEST_F(PreferencesDialogTest, UnknownFormatLeavesNoSelectionAndOkStoresMinusOne) {
    // Each value is outside what the dialog itself stores. Format 5 selects nothing, thumbnail 2
    // opens unchecked and byte order 5 opens as Macintosh. OK then stores what the controls show:
    // -1, 0 and -1.
    settings().outputFormat = 5;
    settings().embedThumbnail = 2;
    settings().tiffByteOrder = 5;
    PreferencesDialog dialog;
    ByteOrderButtons shown;
    Script::Get()
        .waitForWindow(kCaption)
        .expectText(ids::kFileFormat, "")
        .expectCheck(ids::kThumbnail, BST_UNCHECKED);
    lookAtByteOrder(shown).click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_FALSE(shown.ibmPcEnabled);
    EXPECT_EQ(shown.macintoshCheck, BST_CHECKED);
    EXPECT_EQ(settings().outputFormat, -1);
    EXPECT_EQ(settings().embedThumbnail, 0);
    EXPECT_EQ(settings().tiffByteOrder, -1);
}

}  // namespace

namespace {

// The two boxes open from Settings (off by default) and OK stores them; Cancel would not.
TEST_F(PreferencesDialogTest, FormsAndInlineBoxesShowAndStoreTheirSettings) {
    {
        PreferencesDialog dialog;
        Script::Get()
            .waitForWindow(kCaption)
            .expectCheck(ids::kImagesInForms, BST_UNCHECKED)
            .expectCheck(ids::kInlineImages, BST_UNCHECKED)
            .click(ids::kImagesInForms)
            .click(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    // The two flags are left different, 1 and 0, and the second dialog turns them into 0 and 1. If
    // the boxes were wired to each other's setting, both rounds would fail.
    EXPECT_EQ(settings().extractForms, 1);
    EXPECT_EQ(settings().extractInline, 0);
    {
        PreferencesDialog dialog;
        Script::Get()
            .waitForWindow(kCaption)
            .expectCheck(ids::kImagesInForms, BST_CHECKED)
            .click(ids::kImagesInForms)
            .click(ids::kInlineImages)
            .click(IDOK);
        EXPECT_EQ(dialog.DoModal(), IDOK);
    }
    expectScriptDone();
    EXPECT_EQ(settings().extractForms, 0);
    EXPECT_EQ(settings().extractInline, 1);
}

}  // namespace
