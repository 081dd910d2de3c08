// The values a picture or list run sets in its copy of the preferences, read back by the
// plug-in's own decoder: the values set, every other preference kept.
#include <gtest/gtest.h>

#include "plugin/settings/SettingsFile.h"
#include "viewer/cli/PreferencesPatch.h"

namespace {

using viewer::cli::patchPreferences;
using viewer::cli::PreferenceValue;

const std::vector<PreferenceValue> kListRun = {{viewer::cli::kTagToolWindowOpen, 0},
                                               {viewer::cli::kTagToolWindowCollapsed, 0},
                                               {viewer::cli::kTagThumbnailMode, 1}};

Settings stored() {
    Settings s;
    s.outputFolder = "/home/someone/Pictures from PDFs";
    s.outputFormat = 0;
    s.toolWindowOpen = true;
    s.toolWindowCollapsed = true;
    s.toolWindowRect = {10, 20, 300, 400};
    s.thumbnailMode = 2;
    s.thumbnailSizeLimit = 7;
    return s;
}

std::vector<std::uint8_t> file(const Settings& s) {
    return encodeSettings(s, SettingsTimestamp{18, 12, 2026, 23, 0, 0});
}

void expectKept(const Settings& got, const Settings& want) {
    EXPECT_EQ(got.outputFolder, want.outputFolder);
    EXPECT_EQ(got.outputFormat, want.outputFormat);
    EXPECT_EQ(got.toolWindowRect.right, want.toolWindowRect.right);
    EXPECT_EQ(got.toolWindowRect.bottom, want.toolWindowRect.bottom);
    EXPECT_EQ(got.thumbnailSizeLimit, want.thumbnailSizeLimit);
}

TEST(PreferencesPatch, StoredValuesAreReplacedAndTheRestKept) {
    auto patched = decodeSettings(patchPreferences(file(stored()), kListRun), Settings{});
    ASSERT_TRUE(patched);
    EXPECT_FALSE(patched->toolWindowOpen);
    EXPECT_FALSE(patched->toolWindowCollapsed);
    EXPECT_EQ(patched->thumbnailMode, 1);
    expectKept(*patched, stored());
}

TEST(PreferencesPatch, AddedEntryMovesTheOutOfLineValuesWithIt) {
    // A tag the file lacks goes into the entry table, before the data the folder's text and
    // the window's rectangle lie in.
    auto patched = decodeSettings(patchPreferences(file(stored()), {{999, 5}}), Settings{});
    ASSERT_TRUE(patched);
    expectKept(*patched, stored());
    EXPECT_EQ(patched->thumbnailMode, 2);
}

TEST(PreferencesPatch, NoFileOrADamagedOneGivesTheValuesOverTheDefaults) {
    std::vector<std::uint8_t> damaged = file(stored());
    damaged[0] = 'X';
    for (const auto& before : {std::vector<std::uint8_t>{}, damaged}) {
        auto patched = decodeSettings(patchPreferences(before, kListRun), Settings{});
        ASSERT_TRUE(patched);
        EXPECT_EQ(patched->thumbnailMode, 1);
        expectKept(*patched, Settings{});
    }
}

TEST(PreferencesPatch, FileWithoutAPlacementGetsThePlugInsDefaultOne) {
    // The plug-in places its tool window only when it reads no file: a run's file without a
    // placement would put the window at the desktop's corner. A stored one is kept.
    std::vector<std::uint8_t> damaged = file(stored());
    damaged[0] = 'X';
    std::vector<std::uint8_t> unplaced = file(stored());
    for (std::size_t i = 12; i + 1 < 12 + 12 * std::size_t{unplaced[11]}; i += 12) {
        if (unplaced[i] == 0 && unplaced[i + 1] == 230) {
            unplaced[i + 1] = 231;  // a tag the plug-in does not know: no placement
        }
    }
    struct Case {
        const char* what;
        std::vector<std::uint8_t> before;
        ToolWindowRect rect;
        std::string outputFolder;
    };
    // clang-format off
    const Case cases[] = {
        {"no file",              {},            {1055, 50, 1255, 250}, Settings{}.outputFolder},
        {"a damaged file",       damaged,       {1055, 50, 1255, 250}, Settings{}.outputFolder},
        {"a file without one",   unplaced,      {1055, 50, 1255, 250}, stored().outputFolder},
        {"a placed window",      file(stored()), {10, 20, 300, 400},   stored().outputFolder},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto patched = decodeSettings(
            viewer::cli::withToolWindowPlacement(patchPreferences(c.before, kListRun), 1280),
            Settings{});
        ASSERT_TRUE(patched);
        EXPECT_EQ(patched->toolWindowRect.left, c.rect.left);
        EXPECT_EQ(patched->toolWindowRect.top, c.rect.top);
        EXPECT_EQ(patched->toolWindowRect.right, c.rect.right);
        EXPECT_EQ(patched->toolWindowRect.bottom, c.rect.bottom);
        EXPECT_EQ(patched->outputFolder, c.outputFolder);
        EXPECT_EQ(patched->thumbnailMode, 1);
    }
}

}  // namespace
