// The page range and preferences dialogs answered as `orlenta extract` answers them, with no
// display: nobody sees them, so nothing is measured in a font and the canvas is never made.
#include <filesystem>

#include "DialogTest.h"
#include "platform/win/WinShell.h"
#include "plugin/batch/PageRangeDialog.h"
#include "plugin/resources/ResourceIds.h"

namespace {

constexpr const char* kPageRange = "Orlenta Process Current File";
constexpr const char* kPreferences = "Orlenta Preferences";

class HeadlessAnswersTest : public DialogTest {};

TEST_F(HeadlessAnswersTest, OpenNoFontFaceAndLeaveTheCanvasUnmade) {
    // Longer than its box: typing it scrolls.
    const std::string folder =
        freshFolder("headless") + "/a folder with a name too long to be seen";
    std::filesystem::create_directories(folder);
    PageRangeDialog dialog(10);
    Script::Get()
        .waitForWindow(kPageRange)
        .click(ids::kOptions)
        .waitForWindow(kPreferences)
        .choose(ids::kFileFormat, "TIFF 6.0")
        .click(ids::kMacintosh)
        .click(ids::kThumbnail)
        .click(ids::kBrowse)
        .waitForWindow(kFolderBrowserCaption)
        .replaceText(kFolderBrowserEditId, folder)
        .click(IDOK)
        .waitForWindow(kPreferences)
        .click(IDOK)
        .waitForWindow(kPageRange)
        .replaceText(ids::kFromPage, "2")
        .replaceText(ids::kToPage, "7")
        .click(ids::kPages)
        .click(IDOK);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    expectScriptDone();
    EXPECT_EQ(dialog.fromPage, 2);
    EXPECT_EQ(dialog.toPage, 7);
    EXPECT_EQ(settings().tiffByteOrder, -1);
    EXPECT_EQ(desktop::FontFacesOpened(), 0);
    EXPECT_FALSE(desktop::CanvasPixelsMade());
    EXPECT_EQ(settings().outputFolder, folder);
    std::filesystem::remove_all(std::filesystem::path(folder).parent_path());
}

}  // namespace
