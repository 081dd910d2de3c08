// Loading and saving the settings file in the application-data folder ($XDG_CONFIG_HOME).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/mfc/File.h"
#include "platform/mfc/PendingFiles.h"
#include "platform/win/WinUser.h"
#include "plugin/settings/Settings.h"
#include "plugin/settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;

// Runs each test against a private folder named by XDG_CONFIG_HOME and against the global
// settings() object, which loadSettings and saveSettings share. The tests save, put settings()
// back to its defaults and then load, so that a value seen afterwards must have come from the file
// and not from memory.
class SettingsStore : public testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes running side by side apart; the removal that follows
        // clears what an earlier process with the same id may have left.
        dir = fs::temp_directory_path() / ("orlenta-settings-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        settings() = Settings{};
    }
    void TearDown() override {
        // Owner rights come back first, since a folder without them could not be emptied.
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(dir);
        unsetenv("XDG_CONFIG_HOME");
        settings() = Settings{};
    }
    fs::path file() const { return dir / "Orlenta" / "Orlenta.dat"; }

    fs::path dir;
};

TEST_F(SettingsStore, MissingFileKeepsDefaultsAndPlacesTheToolWindow) {
    loadSettings();
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    const auto& r = settings().toolWindowRect;
    // A 200 by 200 window, 25 from the right edge: on a desktop 1280 wide it spans 1055 to 1255.
    EXPECT_EQ(r.left, desktop.right - 225);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(r.right, desktop.right - 25);
    EXPECT_EQ(r.bottom, 250);
    EXPECT_EQ(settings().outputFormat, 1);
    EXPECT_EQ(settingsFilePath(), dir.string() + "\\Orlenta\\Orlenta.dat");
}

TEST_F(SettingsStore, SavedSettingsComeBackAtTheNextStart) {
    settings().outputFolder = "/data/out";
    settings().toolWindowRect = {0, 1, 2, 3};
    saveSettings();
    // 257 bytes already include the empty folder's terminating zero, so "/data/out" adds just its
    // 9 characters; the rectangle's values do not change the size.
    EXPECT_EQ(fs::file_size(file()), 257u + 9u);
    settings() = Settings{};
    loadSettings();
    EXPECT_EQ(settings().outputFolder, "/data/out");
    EXPECT_EQ(settings().toolWindowRect.left, 0);  // a valid file is taken as stored
    EXPECT_EQ(settings().toolWindowRect.bottom, 3);
}

TEST_F(SettingsStore, DamagedFileIsIgnoredAsAWhole) {
    settings().outputFolder = "/kept/out";
    saveSettings();
    {
        std::ofstream append(file(), std::ios::binary | std::ios::app);
        append << 'x';  // the length field no longer matches
    }
    settings() = Settings{};
    loadSettings();
    EXPECT_EQ(settings().outputFolder, "");
    // The default placement has its top at 50, so a rejected file must lead to it just as a
    // missing one does.
    EXPECT_NE(settings().toolWindowRect.top, 0);
}

TEST_F(SettingsStore, FailedWriteKeepsThePreviousFile) {
    settings().outputFolder = "/first";
    saveSettings();
    const auto before = fs::file_size(file());
    // The disk fills while the new file is written.
    CFile::FailWritesAfter(100, ENOSPC);
    settings().outputFolder = "/second/and/longer";
    EXPECT_NO_THROW(saveSettings());
    // The fault is set on the class, not on one file object, so it would outlast this test if it
    // stayed.
    CFile::ClearWriteFault();
    // Sizes tell the two files apart: 257 + 6 = 263 bytes with "/first", 257 + 18 = 275 with the
    // longer folder.
    EXPECT_EQ(fs::file_size(file()), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(file().parent_path()), {}), 1)
        << "no temporary file is left";
    settings() = Settings{};
    loadSettings();
    EXPECT_EQ(settings().outputFolder, "/first");
}

TEST_F(SettingsStore, ALinkPlantedInTheFolderIsNotFollowed) {
    settings().outputFolder = "/first";
    saveSettings();
    // Links at the name earlier versions wrote to, pointing at a file that must stay as it is.
    const fs::path victim = dir / "victim";
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, file().string() + ".new");
    const std::uint64_t completed = CompletedFileCount();
    settings().outputFolder = "/second";
    saveSettings();
    std::ifstream in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
    // symlink_status looks at the name itself, so a link left in the settings file's place would
    // fail here.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file())));
    EXPECT_EQ(CompletedFileCount(), completed) << "the settings are not one of a run's files";
    settings() = Settings{};
    loadSettings();
    EXPECT_EQ(settings().outputFolder, "/second");
}

TEST_F(SettingsStore, NoWritableFolderIsNotAnError) {
    // A regular file stands where the folder should be, so creating anything below it fails even
    // for root, whom permission bits would not stop.
    setenv("XDG_CONFIG_HOME", (dir / "not-a-folder").c_str(), 1);
    std::ofstream(dir / "not-a-folder") << "a file";
    EXPECT_NO_THROW(saveSettings());
    EXPECT_NO_THROW(loadSettings());
}

}  // namespace
