#include "platform/mfc/TemporaryFile.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>

#include "platform/mfc/PendingFiles.h"
#include "platform/mfc/UnnamedFiles.h"

namespace {

std::function<void()>& PlacedFileObserver() {
    static std::function<void()> observer;
    return observer;
}

// The file is in place whatever the observer does: its failure is not the file's.
void announcePlaced() noexcept {
    try {
        if (PlacedFileObserver()) {
            PlacedFileObserver()();
        }
    } catch (...) {
        // What the observer would have done with the news is lost, not the file.
    }
}

// Longest name of one folder entry.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr int kNameAttempts = 100;
constexpr std::size_t kUniqueChars = 6;

std::string absoluteSystemPath(const std::string& path) {
    std::string result = path;
    std::replace(result.begin(), result.end(), '\\', '/');
    if (!result.empty() && result.front() == '/') {
        return result;
    }
    // Kept absolute: the path is removed later, perhaps from a signal handler, whatever the
    // current folder is by then.
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) {
        return result;
    }
    return std::string(cwd) + "/" + result;
}

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::uint64_t kBase = sizeof kAlphabet - 1;
constexpr std::uint64_t kNamesPerProcess = kBase * kBase * kBase;  // before they meet another pid's

// The process id's share of the names, kept so that a name costs no system call; renewed in a
// child after fork, which would otherwise make the parent's names.
std::atomic<std::uint64_t> processPart{0};
void renewProcessPart() {
    processPart.store(static_cast<std::uint64_t>(::getpid()) * kNamesPerProcess);
}

// Six characters that differ for every file of this process (a counter) and, mostly, from those
// of another process (the process id). O_EXCL settles any clash.
std::string uniqueChars() {
    static const bool renewed = [] {
        renewProcessPart();
        return ::pthread_atfork(nullptr, nullptr, renewProcessPart) == 0;
    }();
    (void)renewed;
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = processPart.load() + counter.fetch_add(1);
    std::string chars;
    for (std::size_t i = 0; i < kUniqueChars; ++i) {
        chars.push_back(kAlphabet[value % kBase]);
        value /= kBase;
    }
    return chars;
}

// Whether something other than a regular file or a symbolic link has the name: renaming over
// it would replace a folder or a device. Sets osError for the refusal.
bool irreplaceable(const std::string& path, int& osError) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return false;
    }
    if (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)) {
        return false;
    }
    osError = S_ISDIR(info.st_mode) ? EISDIR : EEXIST;
    return true;
}

// What every temporary name for path begins with: its folder, then "." + its last component
// (cut so that the unique characters and ".tmp" still fit in one folder entry) + ".".
std::string temporaryStem(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string base = path.substr(slash + 1);
    const std::size_t room = kNameMax - (1 + 1 + kUniqueChars + 4);
    if (base.size() > room) {
        base.resize(room);
    }
    return path.substr(0, slash + 1) + "." + base + ".";
}

}  // namespace

void SetPlacedFileObserver(std::function<void()> observer) {
    PlacedFileObserver() = std::move(observer);
}

CTemporaryFile::CTemporaryFile(bool countsAsOutput) : countsAsOutput_(countsAsOutput) {}

CTemporaryFile::~CTemporaryFile() {
    Discard();
}

bool CTemporaryFile::Create(const std::string& finalName, CFileException* error) {
    Discard();
    m_strFileName = finalName;
    finalPath_ = absoluteSystemPath(finalName);
    auto fail = [&](int cause, int osError) {
        if (error != nullptr) {
            *error = CFileException(cause, osError, finalName);
        }
        return false;
    };

    // Refused before anything is written. What comes there meanwhile is met at the end: a link
    // replaces nothing, and the rename that then replaces a file refuses a folder.
    int osError = 0;
    if (irreplaceable(finalPath_, osError)) {
        return fail(CFileException::accessDenied, osError);
    }
    const std::size_t slash = finalPath_.rfind('/');
    if (slash + 1 == finalPath_.size()) {
        return fail(CFileException::badPath, EISDIR);
    }
    // Unnamed even when it is to replace a file: it is named beside that only once complete,
    // so that a process killed while writing leaves nothing behind.
    const std::string folder = slash == std::string::npos ? "." : finalPath_.substr(0, slash + 1);
    const int fd = OpenUnnamedFile(folder);
    if (fd >= 0) {
        m_hFile = fd;
        unnamed_ = true;
        return true;
    }
    if (errno != EOPNOTSUPP) {
        const int openError = errno;
        return fail(CFileException::OsErrorToCause(openError), openError);
    }
    return createNamed(error);
}

bool CTemporaryFile::createNamed(CFileException* error) {
    auto fail = [&](int cause, int osError) {
        if (error != nullptr) {
            *error = CFileException(cause, osError, m_strFileName);
        }
        return false;
    };
    const std::string stem = temporaryStem(finalPath_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporaryPath_ = stem + uniqueChars() + ".tmp";
        // Tracked before it exists, so that an interruption right after the open finds it
        // without holding signals back. One before it finds nothing to remove, or, should the
        // name clash, another run's file of that name, whose rename then fails loudly.
        pendingSlot_ = TrackPendingFile(temporaryPath_.c_str());
        int fd;
        // Readable too: a writer may move bytes it has already written (run-length channels).
        do {
            fd = ::open(temporaryPath_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                        0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_hFile = fd;
            return true;
        }
        const int openError = errno;
        ForgetPendingFile(pendingSlot_);
        pendingSlot_ = -1;
        temporaryPath_.clear();
        if (openError != EEXIST) {
            return fail(CFileException::OsErrorToCause(openError), openError);
        }
    }
    return fail(CFileException::genericException, EEXIST);
}

void CTemporaryFile::nameTemporarily() {
    const std::string stem = temporaryStem(finalPath_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporaryPath_ = stem + uniqueChars() + ".tmp";
        pendingSlot_ = TrackPendingFile(temporaryPath_.c_str());
        const int linkError = NameUnnamedFile(m_hFile, temporaryPath_.c_str());
        if (linkError == 0) {
            unnamed_ = false;
            return;
        }
        ForgetPendingFile(pendingSlot_);
        pendingSlot_ = -1;
        temporaryPath_.clear();
        if (linkError != EEXIST) {
            Discard();
            throwLastError(linkError);
        }
    }
    Discard();
    throw CFileException(CFileException::genericException, EEXIST, m_strFileName);
}

void CTemporaryFile::CloseIntoPlace() {
    if (!IsOpen()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    }
    if (unnamed_) {
        const int linkError = LinkPendingFile(m_hFile, finalPath_.c_str(), countsAsOutput_);
        if (linkError == 0 || !IsOpen()) {  // in place, or closing it failed and it is gone
            unnamed_ = false;
            if (linkError != 0) {
                throwLastError(linkError);
            }
            if (countsAsOutput_) {
                announcePlaced();
            }
            return;
        }
        if (linkError != EEXIST) {
            Discard();
            throwLastError(linkError);
        }
        // The final name is taken, by a file to replace or by what came there meanwhile: the
        // file is named beside it and renamed over it as a named file would be, which refuses
        // a folder.
        nameTemporarily();
    }
    try {
        Close();
    } catch (...) {
        Discard();
        throw;
    }
    // What Create found at the final name was checked there; a folder put there since is
    // refused by rename itself.
    const int osError = RenamePendingFile(pendingSlot_, temporaryPath_.c_str(), finalPath_.c_str(),
                                          countsAsOutput_);
    if (osError != 0) {
        Discard();
        throwLastError(osError);
    }
    pendingSlot_ = -1;
    temporaryPath_.clear();
    if (countsAsOutput_) {
        announcePlaced();
    }
}

void CTemporaryFile::Discard() noexcept {
    Abort();  // an unnamed file goes with its descriptor
    unnamed_ = false;
    if (!temporaryPath_.empty()) {
        // Removed before it is forgotten: a signal in between finds it gone, not left behind.
        ::unlink(temporaryPath_.c_str());
        ForgetPendingFile(pendingSlot_);
        pendingSlot_ = -1;
        temporaryPath_.clear();
    }
}
