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

namespace {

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

}  // namespace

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

    int osError = 0;
    if (irreplaceable(finalPath_, osError)) {
        return fail(CFileException::accessDenied, osError);
    }
    const std::size_t slash = finalPath_.rfind('/');
    const std::string folder = finalPath_.substr(0, slash + 1);
    std::string base = finalPath_.substr(slash + 1);
    if (base.empty()) {
        return fail(CFileException::badPath, EISDIR);
    }
    // "." + base + "." + unique + ".tmp" must fit in one folder entry.
    const std::size_t room = kNameMax - (1 + 1 + kUniqueChars + 4);
    if (base.size() > room) {
        base.resize(room);
    }

    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        temporaryPath_ = folder + "." + base + "." + uniqueChars() + ".tmp";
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

void CTemporaryFile::CloseIntoPlace() {
    if (temporaryPath_.empty()) {
        throw CFileException(CFileException::invalidFile, EBADF, m_strFileName);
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
}

void CTemporaryFile::Discard() noexcept {
    Abort();
    if (!temporaryPath_.empty()) {
        // Removed before it is forgotten: a signal in between finds it gone, not left behind.
        ::unlink(temporaryPath_.c_str());
        ForgetPendingFile(pendingSlot_);
        pendingSlot_ = -1;
        temporaryPath_.clear();
    }
}
