// File errors during a save: the writers stop, keep the partial file, close what they opened
// and return the cause.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/mfc/File.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

using Writer = SaveResult (*)(PageImage&, std::string, SaveFlags);

struct WriterCase {
    const char* name;
    Writer write;
};

class FileErrors : public ::testing::TestWithParam<WriterCase> {
  protected:
    void TearDown() override { CFile::ClearWriteFault(); }

    PageImage rgbImage(int width, int height) {
        PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
        return fakePageImage(host, rgb, width, height, 8,
                             std::vector<std::uint8_t>(std::size_t(width) * height * 3, 7));
    }
    FakeHost host;
};

}  // namespace

TEST_P(FileErrors, FullDiskGivesDiskFullAndKeepsThePartialFile) {
    PageImage image = rgbImage(64, 64);
    ScratchDir dir;
    const std::string path = dir.file("partial");
    CFile::FailWritesAfter(1000, ENOSPC);
    EXPECT_EQ(GetParam().write(image, path, 0), 13);
    CFile::ClearWriteFault();
    ASSERT_TRUE(std::filesystem::exists(path));
    EXPECT_GE(std::filesystem::file_size(path), 1000u);
    EXPECT_EQ(host.openStreams(), 0);
}

TEST_P(FileErrors, RealFullDeviceGivesDiskFull) {
    PageImage image = rgbImage(64, 64);
    EXPECT_EQ(GetParam().write(image, "/dev/full", 0), 13);
    EXPECT_EQ(host.openStreams(), 0);
}

TEST_P(FileErrors, CausesOutsideTheKnownOnesAreOther) {
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    CFile::FailWritesAfter(10, EIO);
    EXPECT_EQ(GetParam().write(image, dir.file("io"), 0), 10);
    CFile::FailWritesAfter(10, EXDEV);  // generic: cause 1
    EXPECT_EQ(GetParam().write(image, dir.file("generic"), 0), 1);
}

TEST_P(FileErrors, ReadOnlyFolderGivesInvalidHandle) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(GetParam().write(image, dir.file("denied"), 0), 6);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST_P(FileErrors, HostFailureWhileReadingPassesThroughAndClosesTheStream) {
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    host.failOn("ASStmRead");
    EXPECT_THROW(GetParam().write(image, dir.file("host"), 0), ASException);
    EXPECT_EQ(host.openStreams(), 0);
}

INSTANTIATE_TEST_SUITE_P(Writers, FileErrors,
                         ::testing::Values(WriterCase{"Tiff", &saveAsTiff},
                                           WriterCase{"Psd", &saveAsPsd}),
                         [](const auto& info) { return std::string(info.param.name); });
