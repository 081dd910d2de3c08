// File errors during a save: the writers stop, close what they opened, leave no file behind
// (neither under the final name nor under a temporary one) and return the cause.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>

#include "platform/mfc/File.h"
#include "platform/mfc/PendingFiles.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/writers/WriterTestSupport.h"

using namespace writertest;

namespace {

using Writer = SaveResult (*)(PageImage&, std::string, SaveFlags);

// Runs saveAsTiff and saveAsPsd through the same failures and compares each result with the
// numeric cause expected. Where a test needs a disk error, it arms a write fault on the CFile
// class, with a byte allowance and an errno, then lets the writer open and write its own file. The
// scratch folder and the host's open streams then show whether anything was left behind.
struct WriterCase {
    const char* name;
    Writer write;
};

class FileErrors : public ::testing::TestWithParam<WriterCase> {
  protected:
    // The fault belongs to the class, not to one file, so one left armed would reach the next
    // test's writes.
    void TearDown() override { CFile::ClearWriteFault(); }

    PageImage rgbImage(int width, int height) {
        PDEColorSpace rgb = host.addColorSpace({.name = "DeviceRGB", .components = 3});
        return fakePageImage(host, rgb, width, height, 8,
                             std::vector<std::uint8_t>(std::size_t(width) * height * 3, 7));
    }
    FakeHost host;
};

}  // namespace

TEST_P(FileErrors, FullDiskAtAnyPointGivesDiskFullAndLeavesNoFile) {
    PageImage image = rgbImage(64, 64);
    ScratchDir dir;
    ASSERT_EQ(GetParam().write(image, dir.file("whole"), kSaveThumbnail), kSaveWritten);
    // The last two cuts are taken from this length. It must exceed 2000, or the unsigned length -
    // 2000 would wrap and no write would fail; the samples alone are 64 × 64 × 3 = 12288 bytes.
    const std::uint64_t length = std::filesystem::file_size(dir.file("whole"));
    std::filesystem::remove(dir.file("whole"));
    const std::uint64_t completed = CompletedFileCount();
    // Cut before the first byte, in the header, further in, near the end, one byte short.
    for (const std::uint64_t allowed :
         {std::uint64_t{0}, std::uint64_t{20}, std::uint64_t{1000}, length - 2000, length - 1}) {
        CFile::FailWritesAfter(allowed, ENOSPC);
        EXPECT_EQ(GetParam().write(image, dir.file("partial"), kSaveThumbnail), 13) << allowed;
        CFile::ClearWriteFault();
        EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << allowed;
        EXPECT_EQ(host.openStreams(), 0);
    }
    EXPECT_EQ(CompletedFileCount(), completed);
}

TEST_P(FileErrors, AFailedSaveKeepsTheFileItWouldHaveReplaced) {
    PageImage image = rgbImage(16, 16);
    ScratchDir dir;
    // The temporary stream closes at the end of this statement, so its 15 bytes are in the file
    // before the save starts.
    std::ofstream(dir.file("earlier")) << "an earlier save";
    CFile::FailWritesAfter(100, ENOSPC);
    EXPECT_EQ(GetParam().write(image, dir.file("earlier"), 0), 13);
    CFile::ClearWriteFault();
    EXPECT_EQ(readFile(dir.file("earlier")).size(), 15u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_P(FileErrors, ADeviceUnderTheFinalNameIsNeverWrittenOrReplaced) {
    PageImage image = rgbImage(64, 64);
    // Writes to /dev/full fail with ENOSPC, which would give 13; a 6 shows the save stopped for
    // another reason.
    EXPECT_EQ(GetParam().write(image, "/dev/full", 0), 6);
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
    EXPECT_EQ(host.openStreams(), 0);
}

TEST_P(FileErrors, CausesOutsideTheKnownOnesAreOther) {
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    CFile::FailWritesAfter(10, EIO);
    EXPECT_EQ(GetParam().write(image, dir.file("io"), 0), 10);
    // Replaces the EIO fault and starts a new allowance of 10 bytes; TearDown clears this one.
    CFile::FailWritesAfter(10, EXDEV);  // generic: cause 1
    EXPECT_EQ(GetParam().write(image, dir.file("generic"), 0), 1);
}

TEST_P(FileErrors, ReadOnlyFolderGivesInvalidHandle) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "permissions do not stop the superuser";
    }
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    // The folder can still be read and entered, but nothing can be created in it. The save returns
    // 6, not the 5 that OsErrorToCause gives for EACCES.
    std::filesystem::permissions(
        dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(GetParam().write(image, dir.file("denied"), 0), 6);
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
}

TEST_P(FileErrors, HostFailureWhileReadingPassesThroughAndClosesTheStream) {
    PageImage image = rgbImage(4, 4);
    ScratchDir dir;
    host.failOn("ASStmRead");
    // The host's exception is not turned into a SaveResult, so cleanup has to happen while it
    // unwinds through the writer.
    EXPECT_THROW(GetParam().write(image, dir.file("host"), 0), ASException);
    EXPECT_EQ(host.openStreams(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path())) << "the file begun is removed";
}

INSTANTIATE_TEST_SUITE_P(Writers, FileErrors,
                         ::testing::Values(WriterCase{"Tiff", &saveAsTiff},
                                           WriterCase{"Psd", &saveAsPsd}),
                         [](const auto& info) { return std::string(info.param.name); });
