// The class library's file class and its file exceptions: an unbuffered binary file over the
// operating system's descriptors. Failures are thrown as CFileException, whose cause is one of
// the class library's fourteen file-error kinds, translated from errno.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "platform/mfc/MfcExport.h"

class MFC_API CFileException : public std::exception {
  public:
    enum Cause : int {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    CFileException(int cause = none, long osError = 0, std::string fileName = {});
    // Out of line, so that the type information lives in this library and a throw from here
    // is caught by its type in the plug-in.
    ~CFileException() override;

    const char* what() const noexcept override;

    // The cause for an errno value; values the class library has no kind for are generic.
    static int OsErrorToCause(int osError);
    [[noreturn]] static void ThrowOsError(int osError, const std::string& fileName = {});

    int m_cause;
    long m_lOsError;  // the errno value, 0 when the failure did not come from the system
    std::string m_strFileName;

  private:
    std::string message_;
};

class MFC_API CFile {
  public:
    // Open flags, combined with |. Files are always binary: typeBinary is accepted and changes
    // nothing.
    enum OpenFlags : unsigned {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        modeCreate = 0x1000,  // create, truncating an existing file
        modeNoTruncate = 0x2000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : int { begin = 0, current = 1, end = 2 };

    static constexpr int hFileNull = -1;

    CFile();
    // Opens at once and throws CFileException on failure.
    CFile(const std::string& fileName, unsigned openFlags);
    // Closes a file still open, ignoring errors (the object cannot report them any more).
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // Paths may use "\" or "/" as separators. Returns false and fills error (if given) when
    // the file cannot be opened; the object then stays closed, and a later Write on it fails
    // with CFileException::invalidFile.
    bool Open(const std::string& fileName, unsigned openFlags, CFileException* error = nullptr);

    std::uint32_t Read(void* buffer, std::uint32_t count);
    // Writes all count bytes or throws.
    void Write(const void* buffer, std::uint32_t count);
    std::uint64_t Seek(std::int64_t offset, SeekPosition from);
    void SeekToBegin() { Seek(0, begin); }
    std::uint64_t SeekToEnd() { return Seek(0, end); }
    std::uint64_t GetPosition() const;
    std::uint64_t GetLength() const;
    void SetLength(std::uint64_t newLength);
    void Flush();
    // Closes the file; throws if the system reports an error while closing.
    void Close();
    // Closes the file if it is open, ignoring every error.
    void Abort();

    bool IsOpen() const { return m_hFile != hFileNull; }
    const std::string& GetFilePath() const { return m_strFileName; }

    // Fault injection for tests, process-wide: once `bytesAllowed` more bytes have been written
    // through any CFile, every further write stores nothing more and fails with `osError`, the
    // way a full disk fails a write after filling it. A write that crosses the limit stores the
    // bytes that fit. ClearWriteFault ends it.
    static void FailWritesAfter(std::uint64_t bytesAllowed, int osError);
    static void ClearWriteFault();

    int m_hFile;

  protected:
    [[noreturn]] void throwLastError(int osError) const;

    std::string m_strFileName;
};
