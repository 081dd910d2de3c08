/*
 * Implements file access over POSIX descriptors and reports failures as CFileException, which
 * pairs a portable cause with the errno behind it. Open stores the descriptor and the name; the
 * other calls use both, and most throw invalidFile when no file is open. Reads and writes loop
 * over short transfers and interrupted calls, so callers see whole transfers, end of file or an
 * exception. Write also consults a process-wide fault setting that makes writes fail after a given
 * number of bytes.
 */
#include "platform/mfc/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace {

// The write fault of FailWritesAfter: the bytes still allowed, and the errno to fail with.
std::atomic<bool> g_faultArmed{false};
std::atomic<std::uint64_t> g_faultBytesLeft{0};
std::atomic<int> g_faultError{0};

// Accepts backslash separators by turning them into slashes. Only the call to open uses the
// result; error messages keep the name as the caller gave it.
std::string systemPath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

const char* causeName(int cause) {
    switch (cause) {
        case CFileException::none:
            return "no error";
        case CFileException::genericException:
            return "unspecified error";
        case CFileException::fileNotFound:
            return "file not found";
        case CFileException::badPath:
            return "invalid path";
        case CFileException::tooManyOpenFiles:
            return "too many open files";
        case CFileException::accessDenied:
            return "access denied";
        case CFileException::invalidFile:
            return "invalid file handle";
        case CFileException::removeCurrentDir:
            return "current directory cannot be removed";
        case CFileException::directoryFull:
            return "directory full";
        case CFileException::badSeek:
            return "seek error";
        case CFileException::hardIO:
            return "hardware input/output error";
        case CFileException::sharingViolation:
            return "sharing violation";
        case CFileException::lockViolation:
            return "lock violation";
        case CFileException::diskFull:
            return "disk full";
        case CFileException::endOfFile:
            return "end of file";
        default:
            return "unknown cause";
    }
}

}  // namespace

// ---- CFileException ------------------------------------------------------------------------

CFileException::CFileException(int cause, long osError, std::string fileName)
    : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {
    // The text is built once here, so what() needs no allocation and can be noexcept. For ENOENT
    // on a.tif it reads "file error: file not found (", the system's own wording, then "): a.tif".
    message_ = std::string("file error: ") + causeName(m_cause);
    if (m_lOsError != 0) {
        message_ += std::string(" (") + std::strerror(static_cast<int>(m_lOsError)) + ")";
    }
    if (!m_strFileName.empty()) {
        message_ += ": " + m_strFileName;
    }
}

CFileException::~CFileException() = default;

const char* CFileException::what() const noexcept {
    return message_.c_str();
}

// Many errno values share one cause, so the original number is kept beside it in m_lOsError.
// Values not listed become genericException.
int CFileException::OsErrorToCause(int osError) {
    switch (osError) {
        case 0:
            return none;
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR:
            return accessDenied;
        case EBADF:
            return invalidFile;
        case EIO:
            return hardIO;
        case ETXTBSY:
            return sharingViolation;
        case ENOLCK:
            return lockViolation;
        case ENOSPC:
        case EDQUOT:
            return diskFull;
        default:
            return genericException;
    }
}

void CFileException::ThrowOsError(int osError, const std::string& fileName) {
    throw CFileException(OsErrorToCause(osError), osError, fileName);
}

// ---- CFile ----------------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(const std::string& fileName, unsigned openFlags) : m_hFile(hFileNull) {
    // Open reports through this object instead of throwing, and the constructor turns the failure
    // into an exception. No descriptor is held at that point, so nothing leaks although the
    // destructor will not run.
    CFileException error;
    if (!Open(fileName, openFlags, &error)) {
        throw error;
    }
}

CFile::~CFile() {
    // A destructor must not throw, so a close error is lost here; call Close first when it
    // matters.
    Abort();
}

bool CFile::Open(const std::string& fileName, unsigned openFlags, CFileException* error) {
    // Reopening drops the earlier file first, even if the new open then fails.
    Abort();
    m_strFileName = fileName;

    int flags = O_CLOEXEC;
    // Read-write is tested before write, and reading is the default when neither bit is set.
    if (openFlags & modeReadWrite) {
        flags |= O_RDWR;
    } else if (openFlags & modeWrite) {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
    }
    if (openFlags & modeCreate) {
        flags |= O_CREAT;
        // Creating empties an existing file unless modeNoTruncate is given; without modeCreate the
        // content is kept.
        if (!(openFlags & modeNoTruncate)) {
            flags |= O_TRUNC;
        }
    }

    int fd;
    do {
        // The mode 0666 applies only to a newly created file and is reduced by the process's
        // umask.
        fd = ::open(systemPath(fileName).c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // Saved at once, because building the exception may change errno.
        const int osError = errno;
        if (error != nullptr) {
            *error = CFileException(CFileException::OsErrorToCause(osError), osError, fileName);
        }
        return false;
    }
    m_hFile = fd;
    return true;
}

void CFile::throwLastError(int osError) const {
    CFileException::ThrowOsError(osError, m_strFileName);
}

// Returns fewer bytes than asked only at end of file; an error part-way throws, and the bytes
// already read are then not counted for the caller.
std::uint32_t CFile::Read(void* buffer, std::uint32_t count) {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    auto* bytes = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(m_hFile, bytes + done, count - done);
        if (n < 0) {
            // Interrupted by a signal before any data arrived, so the same request is repeated.
            if (errno == EINTR) {
                continue;
            }
            throwLastError(errno);
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::uint32_t>(n);
    }
    return done;
}

void CFile::Write(const void* buffer, std::uint32_t count) {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    std::uint32_t toWrite = count;
    int injected = 0;
    if (g_faultArmed.load()) {
        // The allowance is shared by all CFile objects. With 10 bytes left and a count of 25, 10
        // bytes are really written, the allowance drops to 0 and the error is thrown afterwards. A
        // count equal to what is left still succeeds, and the next non-empty write fails.
        const std::uint64_t left = g_faultBytesLeft.load();
        if (left < count) {
            toWrite = static_cast<std::uint32_t>(left);
            injected = g_faultError.load();
        }
        g_faultBytesLeft.store(left - toWrite);
    }

    std::uint32_t done = 0;
    while (done < toWrite) {
        const ssize_t n = ::write(m_hFile, bytes + done, toWrite - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throwLastError(errno);
        }
        // The system may take only part of the data; the loop continues from the first unwritten
        // byte.
        done += static_cast<std::uint32_t>(n);
    }
    // Thrown after the loop so the file holds the partial data, as it would when a disk fills up.
    if (injected != 0) {
        throwLastError(injected);
    }
}

std::uint64_t CFile::Seek(std::int64_t offset, SeekPosition from) {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Any position other than begin or current is taken as the end of the file.
    const int whence = from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END;
    const off_t position = ::lseek(m_hFile, static_cast<off_t>(offset), whence);
    if (position < 0) {
        const int osError = errno;
        // These mean a negative or unrepresentable target, or a descriptor that cannot seek such
        // as a pipe, so they are reported as badSeek and not through the general table.
        if (osError == EINVAL || osError == ESPIPE || osError == EOVERFLOW) {
            throw CFileException(CFileException::badSeek, osError, m_strFileName);
        }
        throwLastError(osError);
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetPosition() const {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    // Moving by zero from the current position only reports it.
    const off_t position = ::lseek(m_hFile, 0, SEEK_CUR);
    if (position < 0) {
        throwLastError(errno);
    }
    return static_cast<std::uint64_t>(position);
}

std::uint64_t CFile::GetLength() const {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    struct stat info {};
    // Asks for the size without moving the file position, so it can be called between reads and
    // writes.
    if (::fstat(m_hFile, &info) != 0) {
        throwLastError(errno);
    }
    return static_cast<std::uint64_t>(info.st_size);
}

void CFile::SetLength(std::uint64_t newLength) {
    if (m_hFile == hFileNull) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    int result;
    do {
        // Growing fills the new part with zeros and shrinking discards the tail; the file position
        // stays where it was, even beyond the new end.
        result = ::ftruncate(m_hFile, static_cast<off_t>(newLength));
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        throwLastError(errno);
    }
}

void CFile::Flush() {
    if (m_hFile == hFileNull) {
        return;
    }
    // EINVAL and EROFS come from descriptors that do not support syncing, so they are not treated
    // as failures. A closed file is accepted silently as well, unlike in Read or Write.
    if (::fsync(m_hFile) != 0 && errno != EINVAL && errno != EROFS) {
        throwLastError(errno);
    }
}

void CFile::Close() {
    if (m_hFile == hFileNull) {
        return;
    }
    // The descriptor is released even when close reports an error, so forget it first.
    const int fd = m_hFile;
    // Cleared before the close, so a throw below cannot lead the destructor to close the same
    // number again, which by then could belong to another file.
    m_hFile = hFileNull;
    if (::close(fd) != 0 && errno != EINTR) {
        throwLastError(errno);
    }
}

// Closes without reporting errors and may be repeated; Open and the destructor rely on both.
void CFile::Abort() {
    if (m_hFile != hFileNull) {
        ::close(m_hFile);
        m_hFile = hFileNull;
    }
}

void CFile::FailWritesAfter(std::uint64_t bytesAllowed, int osError) {
    g_faultBytesLeft.store(bytesAllowed);
    g_faultError.store(osError);
    // Armed last, so a Write that sees the flag also sees the allowance and the error stored
    // above.
    g_faultArmed.store(true);
}

void CFile::ClearWriteFault() {
    // The other two values stay behind but are read only while the flag is set.
    g_faultArmed.store(false);
}
