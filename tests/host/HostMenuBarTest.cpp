// The host's menus, keys and open dialog as a person uses them on the main window: the menu
// records shown as its menu bar, the plug-in's items enabled by its own tests, pages turned
// by keys and the wheel, the title following the document and page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "platform/win/Windows.h"
#include "tests/support/PdfBuilder.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/ViewCommands.h"
#include "viewer/loader/PluginLoader.h"

namespace {

using viewer::HostApp;

// Joins the titles of the top-level menus with single spaces, in bar order. The ampersands that
// mark the access keys stay in the text, so the expected string has to contain them.
std::string barTitles(HWND window) {
    HMENU bar = GetMenu(window);
    std::string all;
    for (int i = 0; i < GetMenuItemCount(bar); ++i) {
        char text[64] = {};
        GetMenuStringA(bar, i, text, sizeof text, MF_BYPOSITION);
        all += (all.empty() ? "" : " ") + std::string(text);
    }
    return all;
}

// Runs a whole host with the real plug-in on the scripted desktop. Desktop, script, message box
// log, environment and current directory belong to the process, not to the test, so SetUp puts
// them in a known state and TearDown keeps changes from reaching the next test.
class HostMenuBar : public testing::Test {
  protected:
    void SetUp() override {
        cwd_ = std::filesystem::current_path();
        // Has to come before the host starts, so that settings are looked up in the temporary
        // directory and not in the user's own.
        setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
        desktop::Reset();
        Script::Get().reset();
        Script::Get().setErrorSink([](const std::string&) {});
        ClearMessageBoxLog();
        viewer::HostConfig config;
        config.echoAlerts = false;
        app = &HostApp::start(config);
        ASSERT_EQ(loader.load(ORLENTA_PLUGIN_PATH).state, viewer::PluginState::Running);
        // The bar is built from the menu records after the plug-in has loaded, so that its
        // Extensions menu is among them.
        app->syncMenuBar();
        app->notify(kAVAppDidInitialize);
        main = app->mainWindow();
        // Key presses go to the active window, so the main window must be active before a test
        // types.
        SetActiveWindow(main);
        testsupport::PdfBuilder b;
        for (int i = 0; i < 3; ++i) {
            // Empty pages of 200 by 300 points are small enough to fit the window, which the wheel
            // test needs.
            b.addPage("", "<< >>", 0, 200, 300);
        }
        std::filesystem::create_directories(dir_.path() / "docs" / "sub");
        b.save(dir_.path() / "docs" / "three.pdf");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test opens it.
        std::ofstream(dir_.path() / "docs" / "notes.txt") << "not a PDF";
    }
    void TearDown() override {
        // The reverse of SetUp: the plug-in hears of the quit while it is still loaded, and is
        // unloaded while the host still exists.
        app->notify(kAVAppWillQuit);
        loader.unloadAll();
        HostApp::shutdown();
        unsetenv("XDG_CONFIG_HOME");
        Script::Get().reset();
        desktop::Reset();
        // The members are destroyed after TearDown, so the process has left the temporary
        // directory before that is removed.
        std::filesystem::current_path(cwd_);
    }
    std::string docs() const { return (dir_.path() / "docs").string(); }
    // File > Open..., answered by the script: the name typed, Enter.
    void openThroughTheMenu(const std::string& name) {
        // The answers are queued before the menu is chosen: the dialog is modal and needs them
        // before control comes back here.
        Script::Get().waitForWindow("Open").type(kSaveDialogFileNameId, name).pressEnter();
        // A failed ASSERT leaves only this helper, not the test that called it, so callers check
        // the active document themselves.
        ASSERT_TRUE(user::ChooseMenu(main, {"File", "Open..."}));
        desktop::PumpMessages();
    }
    std::string title() { return user::Text(main); }

    std::filesystem::path cwd_;
    testsupport::TempDir dir_;
    viewer::PluginLoader loader;
    HostApp* app = nullptr;
    HWND main = nullptr;
};

TEST_F(HostMenuBar, TheRecordsAreTheBarThePlugInsMenuIncluded) {
    EXPECT_EQ(barTitles(main), "&File &View &Help &Extensions");
    RECT client, window;
    GetClientRect(main, &client);
    GetWindowRect(main, &window);
    // A client rectangle starts at 0, so its bottom is the client height, compared here with the
    // height of the whole window.
    EXPECT_LT(client.bottom, window.bottom - window.top - 19);  // the bar is not client area
    // Without a document only the tool window can be had.
    EXPECT_FALSE(user::ChooseMenu(main, {"Extensions", "Orlenta", "Process Current File"}));
    // ChooseMenu answers false for an item that cannot be chosen, which is how these tests see
    // that it is disabled.
    EXPECT_FALSE(user::ChooseMenu(main, {"View", "Next Page"}));
    // A refused choice must not leave a menu open, or later keys would go to that menu.
    EXPECT_FALSE(IsMenuActive());
}

TEST_F(HostMenuBar, OpenThroughTheDialogAndTurnPagesByKeys) {
    // The name typed into the dialog is relative, so it is found through the current directory.
    std::filesystem::current_path(docs());
    openThroughTheMenu("three.pdf");
    ASSERT_NE(app->activeDoc(), nullptr);
    EXPECT_EQ(title(), "Orlenta - three.pdf - page 1 of 3");
    struct Step {
        UINT key;
        bool control;
        const char* title;
    };
    // clang-format off
    const Step steps[] = {
        {VK_NEXT,  false, "Orlenta - three.pdf - page 2 of 3"},
        {VK_END,   false, "Orlenta - three.pdf - page 3 of 3"},
        {VK_NEXT,  false, "Orlenta - three.pdf - page 3 of 3"},  // no page after the last
        {VK_PRIOR, false, "Orlenta - three.pdf - page 2 of 3"},
        {VK_HOME,  false, "Orlenta - three.pdf - page 1 of 3"},
        {VK_PRIOR, false, "Orlenta - three.pdf - page 1 of 3"},
    };
    // clang-format on
    for (const Step& s : steps) {
        user::KeyPress(s.key);
        // Read straight after the key without pumping messages, so the title has to be up to date
        // when KeyPress returns.
        EXPECT_EQ(title(), s.title);
    }
    // The wheel scrolls the page; a page that fits turns over to the next one.
    RECT client;
    GetClientRect(main, &client);
    POINT middle{(client.right) / 2, client.bottom / 2};
    // The wheel takes a screen position, while the middle was worked out in client coordinates.
    ClientToScreen(main, &middle);
    // A negative delta turns the wheel towards the user, which is forward in the document: from
    // page 1, where the last key left it, to page 2.
    user::Wheel(middle, -WHEEL_DELTA);
    EXPECT_EQ(title(), "Orlenta - three.pdf - page 2 of 3");
    ASSERT_TRUE(user::ChooseMenu(main, {"View", "Zoom In"}));
    EXPECT_DOUBLE_EQ(app->activeDoc()->view.zoom, 1.25);
    ASSERT_TRUE(user::ChooseMenu(main, {"File", "Close"}));
    EXPECT_EQ(app->activeDoc(), nullptr);
    EXPECT_EQ(title(), "Orlenta");
}

TEST_F(HostMenuBar, ZoomCommandsKeepTheZoomThePageViewCanShow) {
    // A zoom the view took from elsewhere (a plug-in's locate) beyond the steps' range: Zoom In
    // does not zoom out, Zoom Out goes to the nearest step below.
    app->openDocument((dir_.path() / "docs" / "three.pdf").string());
    // A reference into the open document: values written here are what the menu commands start
    // from, and it is valid only until the document closes.
    AVPageViewRec& view = app->activeDoc()->view;
    view.zoom = 64;
    ASSERT_TRUE(user::ChooseMenu(main, {"View", "Zoom In"}));
    EXPECT_DOUBLE_EQ(view.zoom, 64);
    ASSERT_TRUE(user::ChooseMenu(main, {"View", "Zoom Out"}));
    EXPECT_DOUBLE_EQ(view.zoom, 8);
    // The same at the lower end: 0.1 lies below the smallest step, so Zoom Out must not raise it
    // to 0.25, while Zoom In goes there.
    view.zoom = 0.1;
    ASSERT_TRUE(user::ChooseMenu(main, {"View", "Zoom Out"}));
    EXPECT_DOUBLE_EQ(view.zoom, 0.1);
    ASSERT_TRUE(user::ChooseMenu(main, {"View", "Zoom In"}));
    EXPECT_DOUBLE_EQ(view.zoom, 0.25);
}

TEST_F(HostMenuBar, TheOpenDialogListsFoldersAndPdfFilesAndRefusesMissingNames) {
    std::filesystem::current_path(docs());
    std::vector<std::string> listed;
    std::string missing;
    // The second wait for the Open window matters: after the message box about the missing file
    // the dialog must still be there, and Escape then closes it without opening anything.
    Script::Get()
        .waitForWindow("Open")
        .step("let go of Control, as the dialog came up while it was held",
              [](Script&, std::string&) {
                  // The test body has no KeyUp of its own, because the dialog is already running
                  // this script when the body would get to it. With Control still down, the typing
                  // that follows would be read as shortcuts.
                  user::KeyUp(VK_CONTROL);
                  return Script::Result::Done;
              })
        .step("read the list",
              [&](Script& s, std::string&) {
                  HWND list = GetDlgItem(s.current(), kOpenDialogListId);
                  for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                      char text[256] = {};
                      SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                      listed.push_back(text);
                  }
                  return Script::Result::Done;
              })
        .type(kSaveDialogFileNameId, "nothing.pdf")
        .pressEnter()
        .answerMessageBox(IDOK, &missing)
        .waitForWindow("Open")
        .pressEscape();
    // Ctrl+O is File > Open...
    user::KeyDown(VK_CONTROL);
    user::KeyPress('O');
    desktop::PumpMessages();
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list of errors.
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
    // The parent comes first, then folders, then files. notes.txt is in the same folder but is
    // left out by the file type the dialog starts with.
    EXPECT_EQ(listed, (std::vector<std::string>{"[..]", "[sub]", "three.pdf"}));
    EXPECT_NE(missing.find("File not found"), std::string::npos);
    EXPECT_EQ(app->activeDoc(), nullptr);
}

TEST_F(HostMenuBar, TheOpenDialogOpensFilesOfOddNamesAsListed) {
    // Names a typed path would read otherwise: spaces at the ends, a backslash, brackets.
    std::filesystem::current_path(docs());
    for (const char* name : {" spaced .pdf ", "back\\slash.pdf", "[draft].pdf"}) {
        SCOPED_TRACE(name);
        std::filesystem::copy_file("three.pdf", name);
        openThroughTheMenu(name);
        ASSERT_NE(app->activeDoc(), nullptr);
        // Compares the whole name, so a trimmed space or a backslash taken for a separator would
        // show.
        EXPECT_EQ(std::filesystem::path(app->activeDoc()->pdDoc.file.path).filename(), name);
        ASSERT_TRUE(user::ChooseMenu(main, {"File", "Close"}));
    }
}

TEST_F(HostMenuBar, AFileNamedInBracketsIsOpenedFromTheListNotEntered) {
    // The list shows folders as "[name]": a file of such a name is still a file.
    std::filesystem::current_path(docs());
    std::filesystem::copy_file("three.pdf", "[sub]");
    // The copy has no .pdf ending, so the type must be changed before the list shows it.
    Script::Get()
        .waitForWindow("Open")
        .chooseIndex(kSaveDialogTypeId, 1)  // All files
        .step("double-click the file [sub]", [](Script& s, std::string& problem) {
            HWND list = GetDlgItem(s.current(), kOpenDialogListId);
            // The folder sub is listed first, the file after it.
            std::vector<int> found;
            for (int i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
                char text[256] = {};
                SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
                if (std::string(text) == "[sub]") {
                    found.push_back(i);
                }
            }
            // Folder and file have the same text and can be told apart only by position. With any
            // other count, found[1] would be missing or might be the wrong entry, so the step
            // fails with a message.
            if (found.size() != 2) {
                problem = "the file [sub] is not listed beside the folder";
                return Script::Result::Failed;
            }
            const int file = found[1];
            // LB_SETCURSEL does not notify the parent, so the double-click is sent by hand as the
            // list box would: control id in the low word, notification code in the high word, list
            // handle in lParam.
            SendMessageA(list, LB_SETCURSEL, file, 0);
            SendMessageA(s.current(), WM_COMMAND, MAKEWPARAM(kOpenDialogListId, LBN_DBLCLK),
                         reinterpret_cast<LPARAM>(list));
            return Script::Result::Done;
        });
    ASSERT_TRUE(user::ChooseMenu(main, {"File", "Open..."}));
    desktop::PumpMessages();
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
    // Had the entry been taken for the folder, the dialog would have entered it and no document
    // would be open.
    ASSERT_NE(app->activeDoc(), nullptr);
    EXPECT_EQ(std::filesystem::path(app->activeDoc()->pdDoc.file.path).filename(), "[sub]");
}

TEST_F(HostMenuBar, AFileThatIsNoPdfIsReportedAndNothingOpens) {
    std::filesystem::current_path(docs());
    // The helper's script has no step for the error box, so something else has to answer it or the
    // test would wait.
    Script::Get().setAutoAnswerMessageBoxes(true);
    openThroughTheMenu("notes.txt");
    EXPECT_EQ(app->activeDoc(), nullptr);
    ASSERT_FALSE(MessageBoxLog().empty());
    EXPECT_NE(MessageBoxLog().back().text.find("notes.txt could not be opened"), std::string::npos);
    EXPECT_EQ(title(), "Orlenta");
}

TEST_F(HostMenuBar, TheScriptChoosesThePlugInsCommandFromTheBar) {
    app->openDocument((dir_.path() / "docs" / "three.pdf").string());
    // The document was opened by a direct call, not through the menu, and the script below waits
    // for the window by this title.
    viewer::view::refreshTitle();
    std::string caption;
    Script::Get()
        .waitForWindow("Orlenta - three.pdf - page 1 of 3")
        .chooseMenu({"Extensions", "Orlenta", "Process Current File"})
        .waitForWindow("Orlenta Process Current File")
        .step("read the caption",
              [&](Script& s, std::string&) {
                  caption = user::Text(s.current());
                  return Script::Result::Done;
              })
        .pressEscape();
    // No key or menu choice by the test sets the script going here, so it is run explicitly.
    EXPECT_TRUE(Script::Get().runPending());
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
    EXPECT_EQ(caption, "Orlenta Process Current File");
    EXPECT_EQ(GetActiveWindow(), main);
}

TEST_F(HostMenuBar, HelpAboutPlugInsOrlentaShowsTheAboutBoxUntilEnter) {
    std::string text;
    Script::Get()
        .waitForClass(kDialogClassName)
        .step("read the About box",
              [&](Script& s, std::string&) {
                  // The first child holds the text. If there is none, the text stays empty and the
                  // comparison below fails instead of the step reading a null window.
                  HWND child = GetWindow(s.current(), GW_CHILD);
                  text = child ? user::Text(child) : "";
                  return Script::Result::Done;
              })
        .pressEnter();
    ASSERT_TRUE(user::ChooseMenu(main, {"Help", "About Plug-ins", "Orlenta"}));
    desktop::PumpMessages();
    EXPECT_FALSE(Script::Get().failed()) << Script::Get().errors().front();
    EXPECT_EQ(text, "Orlenta 1.1");
    // Enter must have closed the box, not merely been accepted.
    EXPECT_EQ(user::FindWindowByClass(kDialogClassName), nullptr);
}

TEST_F(HostMenuBar, QuitPostsTheQuitMessage) {
    user::KeyDown(VK_CONTROL);
    user::KeyPress('Q');
    user::KeyUp(VK_CONTROL);
    // The command only posts the message; the host is still up, and TearDown shuts it down as
    // usual.
    EXPECT_TRUE(desktop::QuitPosted());
}

}  // namespace
