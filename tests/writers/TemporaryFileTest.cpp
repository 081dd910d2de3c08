// The class library's temporary file: written unnamed or beside its final name, closed into it
// only when complete, and, while named, tracked so that an interruption can remove it. Each case
// holds for each way a file can be made (TemporaryFileWays.h).
#include "platform/mfc/TemporaryFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>

#include "platform/mfc/PendingFiles.h"
#include "platform/mfc/UnnamedFiles.h"
#include "tests/writers/TemporaryFileWays.h"
#include "tests/writers/WriterTestSupport.h"

using writertest::EachFileWay;
using writertest::entries;
using writertest::readFile;
using writertest::ScratchDir;

namespace fs = std::filesystem;

namespace {

// Gives text the type readFile returns, so that the two compare directly. Each character becomes
// one byte and no terminator is added: "new" gives three bytes.
std::vector<std::uint8_t> bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// Files made named from the start, as on a file system without unnamed files.
class NamedTemporaryFile : public ::testing::Test {
  protected:
    // The way is kept outside the fixture and outlasts a test, so it is chosen before a test makes
    // its first file and put back to automatic afterwards. Without the second step the next test
    // would inherit named files.
    void SetUp() override { SetUnnamedFileWayForTesting(UnnamedFileWay::none); }
    void TearDown() override { SetUnnamedFileWayForTesting(UnnamedFileWay::automatic); }
};

using CTemporaryFileEachWay = EachFileWay;
using PendingFiles = EachFileWay;
using PendingFilesDeathTest = EachFileWay;

}  // namespace

TEST_F(NamedTemporaryFile, IsWrittenBesideItsFinalNameAndAppearsThereOnlyWhenClosedIntoPlace) {
    ScratchDir dir;
    // Taken at the start because the count runs on through the process: the tests compare
    // differences, so files completed by earlier tests do not matter.
    const std::uint64_t completed = CompletedFileCount();
    CTemporaryFile file;
    // Folder and name are joined by a backslash here, not a slash. The parent path checked below
    // holds only if Create takes it as a separator and not as part of the name.
    ASSERT_TRUE(file.Create(dir.path().string() + "\\Page-01_Image-1.tif"));
    const std::string temporary = fs::path(file.GetTemporaryPath()).filename().string();
    // ".Page-01_Image-1.tif." + six characters + ".tmp": hidden, and never a .tif itself.
    EXPECT_EQ(temporary.rfind(".Page-01_Image-1.tif.", 0), 0u) << temporary;
    // The 21 is the leading dot, the 19 characters of Page-01_Image-1.tif and the dot after them.
    // With six random characters and .tmp the name has 31.
    EXPECT_EQ(temporary.size(), 21u + 6u + 4u) << temporary;
    EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp");
    EXPECT_EQ(fs::path(file.GetTemporaryPath()).parent_path(), dir.path());
    file.Write("abc", 3);
    // The three bytes are already written, and still the folder must show nothing under the final
    // name: someone listing it cannot take a half-written file for a finished one.
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{temporary});

    file.CloseIntoPlace();
    EXPECT_FALSE(file.IsOpen());
    // An empty path is how the object says that it has no temporary name left, here because the
    // file was given its final one.
    EXPECT_TRUE(file.GetTemporaryPath().empty());
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"Page-01_Image-1.tif"});
    EXPECT_EQ(readFile(dir.file("Page-01_Image-1.tif")),
              (std::vector<std::uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(CompletedFileCount(), completed + 1);
}

TEST_F(NamedTemporaryFile, EveryFileGetsANameOfItsOwn) {
    ScratchDir dir;
    CTemporaryFile a;
    CTemporaryFile b;
    // Both files aim at the same final name and are open together, so their temporary names can
    // differ only in the part that Create makes up.
    ASSERT_TRUE(a.Create(dir.file("same.psd")));
    ASSERT_TRUE(b.Create(dir.file("same.psd")));
    EXPECT_NE(a.GetTemporaryPath(), b.GetTemporaryPath());
    EXPECT_EQ(entries(dir.path()).size(), 2u);
}

TEST_P(CTemporaryFileEachWay, AFileBeingWrittenShowsInTheFolderOnlyAsATemporaryName) {
    ScratchDir dir;
    CTemporaryFile file;
    ASSERT_TRUE(file.Create(dir.file("Page-1_Image-1.psd")));
    file.Write("partial", 7);
    // An unnamed file has no directory entry, so both the path and the listing are empty. A named
    // one must be the single entry, under exactly the name it reports.
    if (GetParam().unnamed) {
        EXPECT_TRUE(file.GetTemporaryPath().empty());
        EXPECT_TRUE(entries(dir.path()).empty());
    } else {
        EXPECT_EQ(entries(dir.path()),
                  std::set<std::string>{fs::path(file.GetTemporaryPath()).filename().string()});
    }
    // Writers read back what they wrote.
    char back[7] = {};
    // Reading goes on from the position the write left, which is the end of the file; without the
    // seek there would be nothing to read.
    file.SeekToBegin();
    EXPECT_EQ(file.Read(back, 7), 7u);
    EXPECT_EQ(std::string(back, 7), "partial");
    file.CloseIntoPlace();
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"Page-1_Image-1.psd"});
}

// The mode has to follow the umask in force when the file is made, whether its final name was free
// or taken. The umask belongs to the whole process, so each round puts the previous one back.
TEST_P(CTemporaryFileEachWay, TheFileInPlaceHasTheModeOfANewFile) {
    ScratchDir dir;
    std::ofstream(dir.file("old")) << "old";
    for (const mode_t mask : {mode_t{022}, mode_t{027}, mode_t{0}}) {
        const mode_t before = ::umask(mask);
        // The file "old" survives from round to round while "new" is removed. In the second round
        // it therefore has mode 0644 from the first, and must come out as 0640: the mode of the
        // replaced file is not carried over.
        for (const char* name : {"new", "old"}) {  // a free name, and one replaced
            CTemporaryFile file;
            ASSERT_TRUE(file.Create(dir.file(name))) << name;
            file.Write("x", 1);
            file.CloseIntoPlace();
            struct stat info {};
            ASSERT_EQ(::stat(dir.file(name).c_str(), &info), 0) << name;
            // A new file asks for 0666 and the umask takes bits away: 022 gives 0644, 027 gives
            // 0640 and 0 gives 0666. The mask 07777 drops the file type bits that stat puts in the
            // same field.
            EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask) << name << " under umask " << mask;
        }
        ::umask(before);
        // Frees the name again, so that "new" tests a free name under the next umask as well.
        std::filesystem::remove(dir.file("new"));
    }
}

TEST_P(CTemporaryFileEachWay, ALongFinalNameStillGivesATemporaryNameTheFolderCanHold) {
    ScratchDir dir;
    // Two dots, six characters and .tmp add 12 bytes, which would make 266 and be refused by the
    // file system. The temporary name must therefore take in only part of the final one.
    const std::string name = std::string(250, 'n') + ".tif";  // 254 bytes, the limit is 255
    CTemporaryFile file;
    CFileException error;
    ASSERT_TRUE(file.Create(dir.file(name), &error)) << error.what();
    // An unnamed file reports an empty path, so this holds for it at once; the check has its
    // effect in the named way.
    EXPECT_LE(fs::path(file.GetTemporaryPath()).filename().string().size(), 255u);
    file.Write("x", 1);
    file.CloseIntoPlace();
    EXPECT_TRUE(fs::exists(dir.file(name)));
}

TEST_P(CTemporaryFileEachWay, DiscardingOrDestroyingItRemovesTheFileAndCountsNothing) {
    ScratchDir dir;
    const std::uint64_t completed = CompletedFileCount();
    {
        CTemporaryFile file;
        ASSERT_TRUE(file.Create(dir.file("dropped.tif")));
        file.Write("abc", 3);
        file.Discard();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(entries(dir.path()).empty());
        EXPECT_THROW(file.CloseIntoPlace(), CFileException);  // nothing left to close
    }
    {
        // Neither closed nor discarded: the destructor at the end of this block has to remove the
        // file, which is why the folder is looked at only after the block.
        CTemporaryFile file;
        ASSERT_TRUE(file.Create(dir.file("abandoned.tif")));
        file.Write("abc", 3);
    }
    EXPECT_TRUE(entries(dir.path()).empty());
    EXPECT_EQ(CompletedFileCount(), completed);
}

TEST_P(CTemporaryFileEachWay, ClosingIntoPlaceReplacesAFileButNotWhatALinkPointsTo) {
    ScratchDir dir;
    std::ofstream(dir.file("old.tif")) << "old";
    std::ofstream(dir.file("target")) << "not ours";
    // Writing through the link would change "target", a file the run did not make. Replacing the
    // directory entry puts a regular file where the link was and leaves "target" as it is.
    fs::create_symlink(dir.file("target"), dir.file("link.tif"));
    for (const char* name : {"old.tif", "link.tif"}) {
        CTemporaryFile file;
        ASSERT_TRUE(file.Create(dir.file(name)));
        file.Write("new", 3);
        file.CloseIntoPlace();
        EXPECT_FALSE(fs::is_symlink(dir.file(name))) << name;
        EXPECT_EQ(readFile(dir.file(name)), (std::vector<std::uint8_t>{'n', 'e', 'w'})) << name;
    }
    EXPECT_EQ(readFile(dir.file("target")),
              (std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'o', 'u', 'r', 's'}));
}

// Made while the file is written: the final name was free at Create.
TEST_P(CTemporaryFileEachWay, AFileOrALinkTakingTheFinalNameMeanwhileIsReplacedInOneStep) {
    ScratchDir dir;
    std::ofstream(dir.file("target")) << "not ours";
    for (const bool link : {false, true}) {
        const std::string name = link ? "link.tif" : "file.tif";
        const std::uint64_t completed = CompletedFileCount();
        CTemporaryFile file;
        ASSERT_TRUE(file.Create(dir.file(name))) << name;
        file.Write("new", 3);
        // Either entry appears after Create has returned, so a check made there cannot have seen
        // it; CloseIntoPlace has to cope with it alone.
        if (link) {
            fs::create_symlink(dir.file("target"), dir.file(name));
        } else {
            std::ofstream(dir.file(name)) << "theirs";
        }
        file.CloseIntoPlace();
        EXPECT_FALSE(fs::is_symlink(dir.file(name))) << name;
        EXPECT_EQ(readFile(dir.file(name)), bytes("new")) << name;
        EXPECT_EQ(CompletedFileCount(), completed + 1) << name;
    }
    EXPECT_EQ(readFile(dir.file("target")), bytes("not ours"));
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"file.tif", "link.tif", "target"}));
}

TEST_P(CTemporaryFileEachWay, AFolderOrADeviceUnderTheFinalNameIsNeverReplaced) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "taken");
    // Here the name is taken before Create, which refuses it at once with accessDenied. The object
    // then stays without a file, so a later Write throws as well.
    for (const std::string& name : {dir.file("taken"), std::string("/dev/null")}) {
        CTemporaryFile file;
        CFileException error;
        EXPECT_FALSE(file.Create(name, &error)) << name;
        EXPECT_EQ(error.m_cause, CFileException::accessDenied) << name;
        EXPECT_THROW(file.Write("x", 1), CFileException) << name;
    }
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"taken"});
}

TEST_P(CTemporaryFileEachWay, AFolderMadeAtTheFinalNameWhileWritingIsKeptAndTheFileRemoved) {
    ScratchDir dir;
    // An empty folder could be deleted by a plain remove while a full one could not, so both are
    // tried: neither may give way to the file.
    for (const std::string name : {"empty", "full"}) {
        const std::uint64_t completed = CompletedFileCount();
        CTemporaryFile file;
        ASSERT_TRUE(file.Create(dir.file(name))) << name;
        file.Write("abc", 3);
        // Create has already succeeded on the free name, so this conflict can come to light only
        // when the file is closed into place.
        fs::create_directory(dir.path() / name);
        if (name == "full") {
            std::ofstream(dir.path() / name / "inside") << "keep";
        }
        try {
            file.CloseIntoPlace();
            // Records the failure without leaving the test, so that the checks after the try block
            // still run for this name and the next.
            ADD_FAILURE() << name << " was replaced";
        } catch (const CFileException& error) {
            EXPECT_EQ(error.m_cause, CFileException::accessDenied) << name;
            EXPECT_EQ(error.m_lOsError, EISDIR) << name;
        }
        // The failed close must also clean up: no temporary name remains, and the listing after
        // the loop shows nothing but the two folders.
        EXPECT_TRUE(file.GetTemporaryPath().empty()) << name;
        EXPECT_EQ(CompletedFileCount(), completed) << name;
    }
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"empty", "full"}));
    EXPECT_EQ(readFile((dir.path() / "full" / "inside").string()),
              (std::vector<std::uint8_t>{'k', 'e', 'e', 'p'}));
}

TEST_P(CTemporaryFileEachWay, AMissingFolderFailsAtCreateAndAtTheFirstWrite) {
    ScratchDir dir;
    CTemporaryFile file;
    CFileException error;
    // The first error tells of the folder, fileNotFound. The write that follows tells of the
    // object, invalidFile, because it never got a file; a caller who ignores the result of Create
    // is still stopped there.
    EXPECT_FALSE(file.Create(dir.file("no/such/folder/f.tif"), &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    try {
        file.Write("a", 1);
        FAIL() << "expected CFileException";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}

TEST_P(CTemporaryFileEachWay, AFileThatDoesNotCountAsOutputIsNotCounted) {
    ScratchDir dir;
    const std::uint64_t completed = CompletedFileCount();
    // The argument false keeps the file out of CompletedFileCount. It is placed like any other, as
    // the check on settings.dat shows.
    CTemporaryFile file(false);
    ASSERT_TRUE(file.Create(dir.file("settings.dat")));
    file.CloseIntoPlace();
    EXPECT_TRUE(fs::exists(dir.file("settings.dat")));
    EXPECT_EQ(CompletedFileCount(), completed);
}

namespace {

// Each entry of /proc/self/fd is one open descriptor. The one that reads the folder is listed too,
// but equally in every call, so two results can be compared though neither is the exact number.
std::size_t openDescriptors() {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Returns nothing because ASSERT_TRUE leaves a function by a plain return, which needs a void one.
// The same holds for the other helpers and lambdas that use it.
void closeATifIntoPlace(const ScratchDir& dir) {
    CTemporaryFile file;
    ASSERT_TRUE(file.Create(dir.file("a.tif")));
    file.CloseIntoPlace();
}

// Creates the file, lets `meanwhile` change the folder under it, and expects closing it into
// place to fail.
void expectCloseIntoPlaceToFailAfter(const ScratchDir& dir, const char* name,
                                     void (*meanwhile)(const ScratchDir&)) {
    // Local to this function, so it is destroyed before the caller counts descriptors: what counts
    // is what remains after the destructor, not after the exception alone.
    CTemporaryFile file;
    ASSERT_TRUE(file.Create(dir.file(name)));
    meanwhile(dir);
    EXPECT_THROW(file.CloseIntoPlace(), CFileException);
}

// Every way a file's life can end, failures included.
const std::pair<const char*, void (*)(const ScratchDir&)> kEndings[] = {
    {"discarded",
     [](const ScratchDir& dir) {
         CTemporaryFile file;
         ASSERT_TRUE(file.Create(dir.file("a.tif")));
         file.Write("x", 1);
         file.Discard();
     }},
    // Into a free name the first time (the discarded file left none), over that file the second.
    {"closed into a free name", closeATifIntoPlace},
    {"closed over a file", closeATifIntoPlace},
    {"a folder made at the name meanwhile",
     [](const ScratchDir& dir) {
         expectCloseIntoPlaceToFailAfter(
             dir, "b.tif", [](const ScratchDir& d) { fs::create_directory(d.file("b.tif")); });
     }},
    {"its folder removed meanwhile",
     [](const ScratchDir& dir) {
         // The file is made in a folder of its own, which can then be removed without touching the
         // results of the other endings. Its descriptor stays valid, but there is no folder left
         // to place it in.
         fs::create_directory(dir.file("sub"));
         expectCloseIntoPlaceToFailAfter(
             dir, "sub/c.tif", [](const ScratchDir& d) { fs::remove_all(d.file("sub")); });
     }},
    {"a disk full while writing",
     [](const ScratchDir& dir) {
         CTemporaryFile file;
         ASSERT_TRUE(file.Create(dir.file("d.tif")));
         // The fault is set on the class and not on this file: with 0 the very next write fails
         // with ENOSPC. It is cleared below, or the endings and tests that follow would fail to
         // write too.
         CFile::FailWritesAfter(0, ENOSPC);
         EXPECT_THROW(file.Write("x", 1), CFileException);
         CFile::ClearWriteFault();
     }},
    {"its folder missing",
     [](const ScratchDir& dir) {
         CTemporaryFile file;
         EXPECT_FALSE(file.Create(dir.file("missing/e.tif")));
     }},
};

// Closes the file's descriptor as it gets its name, so that closing it there fails.
int* descriptorToClose = nullptr;
// The hook gets no more than the step, so the descriptor reaches it through the variable above.
// That is a pointer to the file's own member, read only when the step comes; other steps, or a
// null pointer, do nothing.
void closeBehindItsBack(PendingFileStep step) {
    if (step == kJustPlaced && descriptorToClose != nullptr) {
        ::close(*descriptorToClose);
    }
}

}  // namespace

TEST_P(CTemporaryFileEachWay, NoEndingLeavesADescriptorOpen) {
    ScratchDir dir;
    const std::size_t before = openDescriptors();
    // The endings share one folder and run in the order of the table, which matters: "closed over
    // a file" needs the a.tif that the ending before it left.
    for (const auto& [name, end] : kEndings) {
        end(dir);
        EXPECT_EQ(openDescriptors(), before) << name;
    }
    // Here b.tif is the folder made meanwhile, not a file. The folder "sub" was removed by its
    // ending, and d.tif and e.tif never came to be.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a.tif", "b.tif"}));
}

// An unnamed file is closed only once named: when that close fails, the name goes again.
TEST_P(CTemporaryFileEachWay, AFileWhoseCloseFailsOnceNamedLosesTheNameAndIsNotCounted) {
    if (!GetParam().unnamed) {
        GTEST_SKIP() << "a named file is closed before it is renamed";
    }
    ScratchDir dir;
    const std::uint64_t completed = CompletedFileCount();
    CTemporaryFile file;
    ASSERT_TRUE(file.Create(dir.file("a.tif")));
    file.Write("x", 1);
    // Once the file has its name the hook closes this descriptor, so the file's own close finds it
    // closed already and fails, at the one moment when the name is visible but the file not yet
    // finished.
    descriptorToClose = &file.m_hFile;
    SetPlacingHookForTesting(closeBehindItsBack);
    EXPECT_THROW(file.CloseIntoPlace(), CFileException);
    // Hook and pointer are cleared before the test ends: the hook would act on later files, and
    // the pointer would refer to an object that is gone.
    SetPlacingHookForTesting(nullptr);
    descriptorToClose = nullptr;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(entries(dir.path()).empty());
    EXPECT_EQ(CompletedFileCount(), completed);
}

TEST_P(PendingFiles, RemovingThemTakesTheFilesBeingWrittenAndNothingElse) {
    ScratchDir dir;
    CTemporaryFile done;
    ASSERT_TRUE(done.Create(dir.file("done.tif")));
    done.CloseIntoPlace();
    // These two are still being written when the removal runs, while done.tif has already been
    // closed into place and is no longer tracked.
    CTemporaryFile first;
    CTemporaryFile second;
    ASSERT_TRUE(first.Create(dir.file("first.tif")));
    ASSERT_TRUE(second.Create(dir.file("second.tif")));
    RemovePendingFiles();
    EXPECT_EQ(entries(dir.path()), std::set<std::string>{"done.tif"});
}

// A handler that returns after removing them hands errno back unchanged, also when the
// removal itself failed (the file had gone already).
TEST_F(NamedTemporaryFile, RemovingPendingFilesLeavesErrnoAsItWas) {
    ScratchDir dir;
    CTemporaryFile gone;
    ASSERT_TRUE(gone.Create(dir.file("gone.tif")));
    // Takes the file away behind the object's back, so that the removal inside RemovePendingFiles
    // fails and sets errno to ENOENT. EAGAIN below differs from that, so an overwritten errno
    // would show.
    ASSERT_EQ(::unlink(gone.GetTemporaryPath().c_str()), 0);
    errno = EAGAIN;
    RemovePendingFiles();
    EXPECT_EQ(errno, EAGAIN);
}

TEST_P(PendingFiles, MoreFilesThanSlotsAreWrittenAllTheSame) {
    ScratchDir dir;
    // All forty files are made before the first is closed, so they are pending together; closing
    // each in turn would never track more than one. They are held by pointer, so a growing vector
    // does not move them.
    std::vector<std::unique_ptr<CTemporaryFile>> files;
    for (int i = 0; i < 40; ++i) {
        files.push_back(std::make_unique<CTemporaryFile>());
        ASSERT_TRUE(files.back()->Create(dir.file("f" + std::to_string(i))));
    }
    for (auto& file : files) {
        file->Write("x", 1);
        file->CloseIntoPlace();
    }
    EXPECT_EQ(entries(dir.path()).size(), 40u);
}

// What a program's handler for SIGTERM does: remove the file being written, then end.
extern "C" void removePendingAndExit(int signal) {
    RemovePendingFiles();
    // Uses _exit and not exit, which may not be called in a signal handler. No destructor runs
    // either, so it is the call above that removes the file. SIGTERM is 15, which gives the exit
    // code 143.
    _exit(128 + signal);
}

TEST_P(PendingFilesDeathTest, ASignalHandlerRemovesTheFileBeingWritten) {
    ScratchDir dir;
    // The block runs in a child process, which the signal ends; the parent then looks at the
    // folder they share. The child leaves by _exit, so its copy of the ScratchDir does not remove
    // the folder first.
    EXPECT_EXIT(
        {
            ::signal(SIGTERM, removePendingAndExit);
            CTemporaryFile file;
            if (!file.Create(dir.file("Page-1_Image-1.psd"))) {
                // Exit codes 1 and 2 both differ from the expected 143, so a failed Create or a
                // signal that did not end the process fails the test.
                _exit(1);
            }
            file.Write("partial", 7);
            ::raise(SIGTERM);
            _exit(2);  // not reached
        },
        ::testing::ExitedWithCode(128 + SIGTERM), "");
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(NamedTemporaryFile, AFolderWithoutUnnamedFilesIsRememberedAndOthersAreNot) {
    ScratchDir without;
    ScratchDir with;
    CTemporaryFile first;
    // Made while the fixture forbids unnamed files, which is what marks this folder. The other
    // folder is not used until the ban is lifted.
    ASSERT_TRUE(first.Create(without.file("a.tif")));
    EXPECT_FALSE(first.GetTemporaryPath().empty());
    SetUnnamedFileWayForTesting(UnnamedFileWay::automatic);
    // Not asked again: still named, though its file system would now make unnamed files.
    CTemporaryFile again;
    ASSERT_TRUE(again.Create(without.file("b.tif")));
    EXPECT_FALSE(again.GetTemporaryPath().empty());
    CTemporaryFile elsewhere;
    // Both folders lie under the same temporary folder, so the different outcome comes from what
    // is remembered for each folder and not from their place.
    ASSERT_TRUE(elsewhere.Create(with.file("c.tif")));
    EXPECT_TRUE(elsewhere.GetTemporaryPath().empty());
    EXPECT_TRUE(entries(with.path()).empty());
}

// Runs each case of the suite once for each entry of kFileWays, with the entry's name at the end
// of the test's name, so that a failure tells which way it concerns.
INSTANTIATE_TEST_SUITE_P(Ways, CTemporaryFileEachWay, ::testing::ValuesIn(writertest::kFileWays),
                         writertest::fileWayName);
INSTANTIATE_TEST_SUITE_P(Ways, PendingFiles, ::testing::ValuesIn(writertest::kFileWays),
                         writertest::fileWayName);
// A suite whose name ends in DeathTest is run by GoogleTest before the others, ahead of tests that
// might start threads, since forking a process with threads is risky.
INSTANTIATE_TEST_SUITE_P(Ways, PendingFilesDeathTest, ::testing::ValuesIn(writertest::kFileWays),
                         writertest::fileWayName);
