// The save dialog (overwrite prompt, filter index, type changes), the folder browser, the
// application-data folder and directory creation codes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "PlatformTest.h"
#include "platform/mfc/AfxAll.h"

namespace fs = std::filesystem;

namespace {

// Runs the shell dialogs and folder calls against real files in a temporary directory named after
// the process id. The dialog tests queue their scripted steps first, because DoModal and
// SHBrowseForFolderA block until the dialog closes; results and script errors are checked after
// the call returns. The directory is wiped before and after a test, so fixed names such as
// Scan.TIF cannot collide with leftovers.
class ShellTest : public PlatformTest {
  protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dir_ = fs::temp_directory_path() / ("platform_shell_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        fs::remove_all(dir_);
        PlatformTest::TearDown();
    }
    fs::path dir_;
};

// A save dialog that remembers the type picked last, as the tool window's does.
class TypeTrackingDialog : public CFileDialog {
  public:
    TypeTrackingDialog(const std::string& name, const char* filter)
        : CFileDialog(FALSE, nullptr, name.c_str(),
                      OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter) {}
    std::vector<DWORD> typeChanges;
    bool attachedDuringChange = false;

  protected:
    // UpdateData runs only if the window handle is set, so the flag records whether the object was
    // attached to the live dialog during the latest change. The index pushed is 1-based: the
    // second filter gives 2.
    void OnTypeChange() override {
        attachedDuringChange = m_hWnd != nullptr && UpdateData(TRUE);
        typeChanges.push_back(m_ofn.nFilterIndex);
    }
};

// Label and pattern alternate between bars, and a double bar ends the list. The leading blank
// belongs to the first label, so expectText has to include it.
const char* kFilter = " Tiff 6.0 (*.tif)|*.tif|Adobe Photoshop (*.psd)|*.psd||";

}  // namespace

TEST_F(ShellTest, SaveDialogListsTheFilterAndReportsTypeChanges) {
    // The full path goes in, but the name box is expected to show just its last part.
    TypeTrackingDialog dlg((dir_ / "Report_Page7_Image3").string(), kFilter);
    std::string name;
    Script::Get()
        .waitForWindow(kSaveDialogCaption)
        .readText(kSaveDialogFileNameId, &name)
        .expectText(kSaveDialogTypeId, " Tiff 6.0 (*.tif)")
        .choose(kSaveDialogTypeId, "Adobe Photoshop (*.psd)")
        .click(IDOK);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    // The streamed front() is evaluated only when the check fails, so it is not called on an empty
    // list.
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
    EXPECT_EQ(name, "Report_Page7_Image3");
    // Showing the dialog with its first filter does not count as a change; the one entry comes
    // from the scripted choice.
    EXPECT_EQ(dlg.typeChanges, (std::vector<DWORD>{2}));
    EXPECT_TRUE(dlg.attachedDuringChange);
    EXPECT_EQ(dlg.m_ofn.nFilterIndex, 2u);
    EXPECT_EQ(dlg.GetPathName(), (dir_ / "Report_Page7_Image3").string());
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(ShellTest, SaveDialogAsksBeforeReplacingAFile) {
    std::ofstream(dir_ / "Scan.TIF") << "old";
    // The folder of this initial path is where the bare name typed later is looked up, which is
    // how the existing file is found.
    TypeTrackingDialog dlg((dir_ / "x").string(), kFilter);
    std::string question;
    Script::Get()
        .waitForWindow(kSaveDialogCaption)
        .replaceText(kSaveDialogFileNameId, "Scan.TIF")
        .click(IDOK)
        .answerMessageBox(IDNO, &question)  // keep the old file: the dialog stays
        .waitForWindow(kSaveDialogCaption)
        .click(IDOK)
        .answerMessageBox(IDYES);
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
    EXPECT_NE(question.find("Scan.TIF already exists."), std::string::npos) << question;
    EXPECT_EQ(dlg.GetPathName(), (dir_ / "Scan.TIF").string());
    EXPECT_EQ(dlg.GetFileExt(), "TIF");
    EXPECT_TRUE(dlg.typeChanges.empty());

    TypeTrackingDialog cancelled("y", kFilter);
    Script::Get().waitForWindow(kSaveDialogCaption).pressEscape();
    EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
}

TEST_F(ShellTest, FolderBrowserReturnsAnExistingFolderOrNothing) {
    const std::string folder = (dir_ / "out").string();
    fs::create_directories(folder);
    char display[MAX_PATH] = {};
    BROWSEINFOA bi{nullptr, nullptr, display, "Choose Output Folder", BIF_VALIDATE, nullptr, 0, 0};
    std::string title;
    // The missing folder brings up a message box under BIF_VALIDATE and leaves the browser open,
    // hence the second wait. Control id -1 is the text that shows the title from bi.
    Script::Get()
        .waitForWindow(kFolderBrowserCaption)
        .readText(-1, &title)
        .replaceText(kFolderBrowserEditId, (dir_ / "missing").string())
        .click(IDOK)
        .answerMessageBox(IDOK)
        .waitForWindow(kFolderBrowserCaption)
        .replaceText(kFolderBrowserEditId, folder)
        .click(IDOK);
    LPITEMIDLIST item = SHBrowseForFolderA(&bi);
    ASSERT_NE(item, nullptr);
    char path[MAX_PATH];
    // The returned item list belongs to the caller, so it is released with CoTaskMemFree once the
    // path is copied out.
    ASSERT_TRUE(SHGetPathFromIDListA(item, path));
    EXPECT_EQ(std::string(path), folder);
    EXPECT_EQ(std::string(display), "out");
    EXPECT_EQ(title, "Choose Output Folder");
    CoTaskMemFree(item);

    Script::Get().waitForWindow(kFolderBrowserCaption).click(IDCANCEL);
    EXPECT_EQ(SHBrowseForFolderA(&bi), nullptr);
    // An empty box chooses the desktop item, which has no file-system path.
    Script::Get().waitForWindow(kFolderBrowserCaption).click(IDOK);
    item = SHBrowseForFolderA(&bi);
    ASSERT_NE(item, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(item, path));
    CoTaskMemFree(item);
    EXPECT_TRUE(Script::Get().errors().empty()) << Script::Get().errors().front();
}

TEST_F(ShellTest, DirectoryCreationReportsWindowsErrorCodes) {
    const std::string base = dir_.string();
    // Order matters: the second case meets the folder made by the first, spelled with a slash
    // instead of a backslash. The third shows that absent parents are not created along the way.
    struct Case {
        std::string path;
        BOOL ok;
        DWORD error;
    } cases[] = {
        {base + "\\made", TRUE, ERROR_SUCCESS},
        {base + "/made", FALSE, ERROR_ALREADY_EXISTS},
        {base + "\\no\\such\\parent", FALSE, ERROR_PATH_NOT_FOUND},
        {"", FALSE, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        // Clears any earlier code, so the successful case compares with ERROR_SUCCESS and not with
        // a leftover.
        SetLastError(0);
        EXPECT_EQ(CreateDirectoryA(c.path.c_str(), nullptr), c.ok) << c.path;
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
    EXPECT_TRUE(fs::is_directory(dir_ / "made"));
    EXPECT_EQ(ToNativePath("C:\\out\\a.tif"), "C:/out/a.tif");
}

TEST_F(ShellTest, ApplicationDataIsTheXdgConfigurationFolder) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    // Copied because a later setenv may invalidate the pointer from getenv. After that, savedXdg
    // serves just to tell an unset variable from an empty one.
    const std::string saved = savedXdg ? savedXdg : "";
    const std::string xdg = (dir_ / "config").string();
    ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    char path[MAX_PATH];
    // The final TRUE asks for the folder to be created, which the directory check below relies on.
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, TRUE));
    EXPECT_EQ(std::string(path), xdg);
    EXPECT_TRUE(fs::is_directory(xdg));
    // A relative value is not an XDG folder: the home folder's .config is used.
    ::setenv("XDG_CONFIG_HOME", "relative", 1);
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, path, CSIDL_APPDATA, FALSE));
    EXPECT_EQ(std::string(path), std::string(std::getenv("HOME")) + "/.config");
    if (savedXdg)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}
