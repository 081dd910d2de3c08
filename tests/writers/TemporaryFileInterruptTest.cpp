// A signal landing while a temporary file is put in place, or a process killed while writing
// one: the count of completed files says exactly which files reached their final names, and
// nothing but those (and the files they replaced) is left in the folder.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "platform/mfc/PendingFiles.h"
#include "platform/mfc/TemporaryFile.h"
#include "tests/writers/TemporaryFileWays.h"
#include "tests/writers/WriterTestSupport.h"

using writertest::EachFileWay;
using writertest::entries;
using writertest::readFile;
using writertest::ScratchDir;

namespace fs = std::filesystem;

namespace {

// What the final name holds when the file is being put in place.
enum class Before { free, taken, takenMeanwhile };

struct PlacingCase {
    const char* name;
    Before before;
    PendingFileStep signalAt;
    bool inPlace;  // whether the new file has its final name when the signal lands
    // At that step of the rename, which for an unnamed file follows the link that finds the
    // name taken; otherwise at the first such step.
    bool ofTheRename = false;
};

void PrintTo(const PlacingCase& c, std::ostream* out) {
    *out << c.name;
}

const PlacingCase kPlacingCases[] = {
    {"FreeBefore", Before::free, kAboutToPlace, false},
    {"FreeAfter", Before::free, kJustPlaced, true},
    // For an unnamed file the first step is the link that finds the name taken, the next the
    // rename over it, once the file is named beside it.
    {"TakenBefore", Before::taken, kAboutToPlace, false},
    {"TakenBeforeTheRename", Before::taken, kAboutToPlace, false, true},
    {"TakenAfter", Before::taken, kJustPlaced, true},
    {"TakenMeanwhileBefore", Before::takenMeanwhile, kAboutToPlace, false},
    {"TakenMeanwhileBeforeTheRename", Before::takenMeanwhile, kAboutToPlace, false, true},
    {"TakenMeanwhileAfter", Before::takenMeanwhile, kJustPlaced, true},
};

// Set in the child before the file is made; read by its handler.
std::uint64_t completedAtStart = 0;
PendingFileStep signalStep = kAboutToPlace;
int stepsToPass = 0;  // of signalStep, before the one the signal lands at

// What a program's handler does: remove what is being written, then end, saying (here, by the
// exit status) how many files were completed.
extern "C" void countAndExit(int) {
    RemovePendingFiles();
    _exit(static_cast<int>(CompletedFileCount() - completedAtStart));
}

void signalAtStep(PendingFileStep step) {
    if (step == signalStep && stepsToPass-- == 0) {
        ::raise(SIGTERM);
    }
}

class PlacingDeathTest
    : public ::testing::TestWithParam<std::tuple<writertest::FileWay, PlacingCase>> {
  protected:
    void SetUp() override { SetUnnamedFileWayForTesting(std::get<0>(GetParam()).way); }
    void TearDown() override { SetUnnamedFileWayForTesting(UnnamedFileWay::automatic); }
};

using KilledWhileWritingDeathTest = EachFileWay;

}  // namespace

TEST_P(PlacingDeathTest, ASignalCountsTheFileExactlyWhenItIsInPlace) {
    const PlacingCase& c = std::get<1>(GetParam());
    ScratchDir dir;
    const std::string final = dir.file("Page-1_Image-1.tif");
    if (c.before == Before::taken) {
        std::ofstream(final) << "old";
    }
    EXPECT_EXIT(
        {
            ::signal(SIGTERM, countAndExit);
            completedAtStart = CompletedFileCount();
            signalStep = c.signalAt;
            stepsToPass = c.ofTheRename && std::get<0>(GetParam()).unnamed ? 1 : 0;
            CTemporaryFile file;
            if (!file.Create(final)) {
                _exit(100);
            }
            file.Write("new", 3);
            if (c.before == Before::takenMeanwhile) {
                std::ofstream(final) << "old";
            }
            SetPlacingHookForTesting(signalAtStep);
            file.CloseIntoPlace();
            _exit(101);  // not reached
        },
        ::testing::ExitedWithCode(c.inPlace ? 1 : 0), "");
    if (c.inPlace) {
        EXPECT_EQ(readFile(final), (std::vector<std::uint8_t>{'n', 'e', 'w'}));
    } else if (c.before != Before::free) {
        EXPECT_EQ(readFile(final), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    }
    const std::set<std::string> expected = c.inPlace || c.before != Before::free
                                               ? std::set<std::string>{"Page-1_Image-1.tif"}
                                               : std::set<std::string>{};
    EXPECT_EQ(entries(dir.path()), expected);
}

// Closes the file's descriptor as it gets its name, so that closing it there fails, and
// signals once that failure is seen.
int* descriptorToClose = nullptr;
void failTheCloseAndSignal(PendingFileStep step) {
    if (step == kJustPlaced) {
        ::close(*descriptorToClose);
    } else if (step == kClosingFailed) {
        ::raise(SIGTERM);
    }
}

// The name an unnamed file got is taken away again when closing it fails: a signal landing
// then neither counts the file nor leaves it under that name.
TEST_P(KilledWhileWritingDeathTest, ASignalAfterAFailedCloseCountsNothingAndLeavesNothing) {
    if (!GetParam().unnamed) {
        GTEST_SKIP() << "a named file is closed before it is renamed";
    }
    ScratchDir dir;
    EXPECT_EXIT(
        {
            ::signal(SIGTERM, countAndExit);
            completedAtStart = CompletedFileCount();
            CTemporaryFile file;
            if (!file.Create(dir.file("Page-1_Image-1.tif"))) {
                _exit(100);
            }
            file.Write("new", 3);
            descriptorToClose = &file.m_hFile;
            SetPlacingHookForTesting(failTheCloseAndSignal);
            try {
                file.CloseIntoPlace();
            } catch (const CFileException&) {
            }
            _exit(101);  // not reached
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(entries(dir.path()).empty());
}

// No handler runs: an unnamed file goes with the process, a named one stays behind. A file
// being written to replace another is unnamed too, where the folder allows.
TEST_P(KilledWhileWritingDeathTest, LeavesNoFileUnderTheFinalName) {
    for (const bool replacing : {false, true}) {
        ScratchDir dir;
        const std::string final = dir.file("Page-1_Image-1.psd");
        if (replacing) {
            std::ofstream(final) << "old";
        }
        EXPECT_EXIT(
            {
                CTemporaryFile file;
                if (!file.Create(final)) {
                    _exit(1);
                }
                file.Write("partial", 7);
                ::raise(SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        std::set<std::string> left = entries(dir.path());
        if (replacing) {
            EXPECT_EQ(readFile(final), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
            left.erase("Page-1_Image-1.psd");
        }
        if (GetParam().unnamed) {
            EXPECT_TRUE(left.empty()) << "replacing: " << replacing;
        } else {
            ASSERT_EQ(left.size(), 1u) << "replacing: " << replacing;
            EXPECT_EQ(fs::path(*left.begin()).extension(), ".tmp");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, PlacingDeathTest,
                         ::testing::Combine(::testing::ValuesIn(writertest::kFileWays),
                                            ::testing::ValuesIn(kPlacingCases)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });
INSTANTIATE_TEST_SUITE_P(Ways, KilledWhileWritingDeathTest,
                         ::testing::ValuesIn(writertest::kFileWays), writertest::fileWayName);
