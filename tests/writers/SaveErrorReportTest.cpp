// The save-error alert.
#include "plugin/writers/SaveErrorReport.h"

#include <gtest/gtest.h>

#include "tests/support/FakeHost.h"

namespace {

// Checks what a save result code turns into for the user. SetUp puts recordAlert in the fake
// host's table in place of the real alert, so an alert raised by reportSaveError lands in g_alert,
// where the tests read its text, icon, buttons and beep. A separate table test asks saveErrorText
// for the wording of each listed code and needs no host.
struct Alert {
    int calls = 0;
    ASInt32 icon = 0;
    std::string message, button1;
    bool noOtherButtons = false;
    ASBool beep = 0;
};
// Global because the host calls a bare function pointer, which has no room for a pointer to the
// fixture.
Alert g_alert;

// SetUp casts this function to HFTEntry, so the compiler no longer compares its parameters with
// what the caller passes. Keep the list in step with the alert's signature.
ASInt32 recordAlert(ASInt32 icon, const char* message, const char* button1, const char* button2,
                    const char* button3, ASBool beep) {
    ++g_alert.calls;
    g_alert.icon = icon;
    g_alert.message = message;
    // Assigning a null pointer to a std::string is undefined, so an absent label is stored as
    // empty text.
    g_alert.button1 = button1 ? button1 : "";
    g_alert.noOtherButtons = button2 == nullptr && button3 == nullptr;
    g_alert.beep = beep;
    return 1;
}

class SaveErrorReport : public ::testing::Test {
  protected:
    void SetUp() override {
        // The global outlives each test; without this reset, an earlier alert would still be
        // counted in SuccessShowsNothing.
        g_alert = {};
        host.setEntry(HostTable::AcroView, AVAlertSEL, reinterpret_cast<HFTEntry>(&recordAlert));
    }
    FakeHost host;
};

}  // namespace

TEST_F(SaveErrorReport, SuccessShowsNothing) {
    reportSaveError(0);
    EXPECT_EQ(g_alert.calls, 0);
}

TEST_F(SaveErrorReport, DiskFullShowsTheHeadingAndTheCauseOnTwoLines) {
    reportSaveError(13);
    // Stops the test when no alert came, since the fields below would hold only their reset
    // values.
    ASSERT_EQ(g_alert.calls, 1);
    EXPECT_EQ(g_alert.message, "Orlenta. There is error during saving a file:\nThe disk is full.");
    EXPECT_EQ(g_alert.icon, 1);
    EXPECT_EQ(g_alert.button1, "OK");
    EXPECT_TRUE(g_alert.noOtherButtons);
    EXPECT_NE(g_alert.beep, 0);
}

TEST_F(SaveErrorReport, InvalidHandleIsTheCauseOfAFileThatCouldNotBeCreated) {
    reportSaveError(6);
    EXPECT_EQ(g_alert.message,
              "Orlenta. There is error during saving a file:\n"
              "There was an attempt to use an invalid file handle.");
}

TEST(SaveErrorText, NamesEveryCause) {
    const std::vector<std::pair<int, std::string>> table = {
        {1, "An unspecified error occurred."},
        {2, "The file could not be located."},
        {3, "All or part of the path is invalid."},
        {4, "The permitted number of open files was exceeded."},
        {5, "The file could not be accessed."},
        {6, "There was an attempt to use an invalid file handle."},
        {7, "The current working directory cannot be removed."},
        {8, "There are no more directory entries."},
        {9, "There was an error trying to set the file pointer."},
        {10, "There was a hardware error."},
        {11, "SHARE.EXE was not loaded, or a shared region was locked."},
        {12, "There was an attempt to lock a region that was already locked."},
        {13, "The disk is full."},
        {14, "The end of file was reached."},
        {15, "An unknown error occurred."},
        {16, "The image is too large for this file format."},
        {17, "The image data cannot be read (unsupported depth or damaged data)."},
        {18, "An unknown error occurred."},
        {255, "An unknown error occurred."},
    };
    for (const auto& [cause, text] : table) {
        // Several codes share one text, so the streamed number is what identifies a failing row.
        EXPECT_EQ(saveErrorText(static_cast<std::uint8_t>(cause)), text) << cause;
    }
}
