// The class library's file class: writing, seeking, lengths, and the causes of its exceptions.
#include "platform/mfc/File.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "tests/writers/WriterTestSupport.h"

using writertest::readFile;
using writertest::ScratchDir;

// Drives CFile on files in a scratch folder and reads the bytes back once the file is closed, by
// Close or by leaving scope. Failures are checked in both forms: Open returns false and fills in
// the exception it is given, while the constructor and Write throw.
TEST(CFile, CreatesTruncatesWritesSeeksAndSetsTheLength) {
    ScratchDir dir;
    const std::string path = dir.file("f.bin");
    {
        CFile file(path, CFile::modeCreate | CFile::modeWrite);
        file.Write("abcdef", 6);
    }
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
    EXPECT_EQ(file.GetLength(), 0u) << "an existing file is truncated";
    file.Write("xy", 2);
    // Growing from 2 to 6 bytes fills the gap with zeros. The later write at offset 4 moves the
    // position to 5 but leaves the length at 6.
    file.SetLength(6);
    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    file.Write("z", 1);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(file.GetLength(), 6u);
    file.Close();
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(readFile(path), (std::vector<std::uint8_t>{'x', 'y', 0, 0, 'z', 0}));
}

TEST(CFile, WriteOnAFileThatCouldNotBeCreatedIsAnInvalidHandle) {
    ScratchDir dir;
    CFile file;
    CFileException error;
    EXPECT_FALSE(
        file.Open(dir.file("no/such/folder/f.bin"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    try {
        // The failed Open leaves the object without a handle, so the cause is now invalidFile, no
        // longer fileNotFound.
        file.Write("a", 1);
        FAIL() << "expected CFileException";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    }
}

TEST(CFile, ConstructorThrowsWhenTheFileCannotBeOpened) {
    ScratchDir dir;
    EXPECT_THROW(CFile(dir.file("absent.bin"), CFile::modeRead), CFileException);
}

TEST(CFileException, CausesComeFromErrno) {
    // Several errno values share a cause, and EINVAL and EXDEV fall to the generic 1.
    const std::vector<std::pair<int, int>> table = {
        {ENOSPC, 13}, {EDQUOT, 13}, {EACCES, 5},       {EPERM, 5},  {EROFS, 5},
        {ENOENT, 2},  {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {EMFILE, 4}, {EIO, 10},
        {EBADF, 6},   {EINVAL, 1},  {EXDEV, 1},
    };
    for (const auto& [osError, cause] : table) {
        EXPECT_EQ(CFileException::OsErrorToCause(osError), cause) << osError;
    }
}

TEST(CFile, InjectedFaultStoresWhatFitsThenFails) {
    ScratchDir dir;
    const std::string path = dir.file("full.bin");
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    CFile::FailWritesAfter(5, ENOSPC);
    file.Write("abc", 3);
    try {
        // "abc" has used 3 of the 5 bytes allowed, so "de" is stored before the exception. Nothing
        // is left for "h", which fails as well.
        file.Write("defg", 4);
        FAIL() << "expected CFileException";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::diskFull);
        EXPECT_EQ(e.m_lOsError, ENOSPC);
    }
    EXPECT_THROW(file.Write("h", 1), CFileException);
    CFile::ClearWriteFault();
    file.Close();
    EXPECT_EQ(readFile(path), (std::vector<std::uint8_t>{'a', 'b', 'c', 'd', 'e'}));
}
