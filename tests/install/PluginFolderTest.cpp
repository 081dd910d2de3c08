// The plug-in folder the host picks from its own location, in a build tree and installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "viewer/loader/PluginLoader.h"

namespace fs = std::filesystem;

namespace {

// Checks which plug-in folder PluginLoader::folderBeside names for a given bin directory. Each
// Layout row becomes one test: the fixture makes a fresh root holding only bin, then the test adds
// the folders the row asks for and compares the answer with expected.
struct Layout {
    const char* name;
    bool builtFolder;      // bin/plug_ins
    bool installedFolder;  // lib/orlenta/plug_ins
    const char* expected;  // relative to the root
};

// clang-format off
const Layout kLayouts[] = {
    {"build_tree",    true,  false, "bin/plug_ins"},
    {"installed",     false, true,  "lib/orlenta/plug_ins"},
    {"both_build_wins", true, true, "bin/plug_ins"},
    {"neither",       false, false, "bin/plug_ins"},
};
// clang-format on

class PluginFolderTest : public testing::TestWithParam<Layout> {
  protected:
    void SetUp() override {
        // The process id keeps parallel runs apart. Within one process the rows share this path,
        // so folders left by an earlier row must go first.
        root_ = fs::temp_directory_path() / ("orlenta-plugin-folder-" + std::to_string(getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_P(PluginFolderTest, PicksTheFolderOfTheLayout) {
    const Layout& l = GetParam();
    if (l.builtFolder) {
        fs::create_directories(root_ / "bin" / "plug_ins");
    }
    if (l.installedFolder) {
        fs::create_directories(root_ / "lib" / "orlenta" / "plug_ins");
    }
    // With neither folder present the answer is still bin/plug_ins, a path that does not exist.
    EXPECT_EQ(viewer::PluginLoader::folderBeside((root_ / "bin").string()),
              (root_ / l.expected).string());
}

INSTANTIATE_TEST_SUITE_P(Layouts, PluginFolderTest, testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
