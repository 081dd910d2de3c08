// The TIFF Options dialog: opens with the stored byte order and thumbnail, OK stores the
// buttons' state, Cancel stores nothing.
#include "DialogTest.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/settings/TiffOptionsDialog.h"

namespace {

constexpr const char* kCaption = "TIFF Options";

class TiffOptionsDialogTest : public DialogTest {};

TEST_F(TiffOptionsDialogTest, OpensWithMacintoshAndOkWithIbmPcStoresZero) {
    settings().saveTiffByteOrder = 1;
    settings().saveTiffThumbnail = 0;
    TiffOptionsDialog dialog(nullptr);
    int macAfterIbm = -1;
    Script::Get()
        .waitForWindow(kCaption)
        .saveWindowPng(std::string(DIALOGS_ARTIFACT_DIR) + "/tiff_options_dialog.png")
        .expectCheck(ids::kTiffMacintosh, BST_CHECKED)
        .expectCheck(ids::kTiffIbmPc, BST_UNCHECKED)
        .expectCheck(ids::kTiffThumbnail, BST_UNCHECKED)
        .click(ids::kTiffIbmPc)
        .readCheck(ids::kTiffMacintosh, &macAfterIbm)
        .click(ids::kTiffThumbnail)
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(macAfterIbm, BST_UNCHECKED);  // one group: the system unchecks the other
    EXPECT_EQ(dialog.byteOrder, 0);
    EXPECT_EQ(dialog.thumbnail, 1);
    EXPECT_EQ(settings().saveTiffByteOrder, 0);
    EXPECT_EQ(settings().saveTiffThumbnail, 1);
}

TEST_F(TiffOptionsDialogTest, CancelStoresNothing) {
    TiffOptionsDialog dialog(nullptr);
    Script::Get()
        .waitForWindow(kCaption)
        .expectCheck(ids::kTiffIbmPc, BST_CHECKED)
        .expectCheck(ids::kTiffThumbnail, BST_CHECKED)
        .click(ids::kTiffMacintosh)
        .click(ids::kTiffThumbnail)
        .click(IDCANCEL);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    expectScriptDone();
    EXPECT_EQ(settings().saveTiffByteOrder, 0);
    EXPECT_EQ(settings().saveTiffThumbnail, 1);
}

// A value other than 0 or 1 from a foreign settings file still checks one button.
TEST_F(TiffOptionsDialogTest, AnyOtherStoredOrderOpensAsMacintosh) {
    settings().saveTiffByteOrder = 7;
    TiffOptionsDialog dialog(nullptr);
    Script::Get().waitForWindow(kCaption).expectCheck(ids::kTiffMacintosh, BST_CHECKED).click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(settings().saveTiffByteOrder, 1);
}

}  // namespace
