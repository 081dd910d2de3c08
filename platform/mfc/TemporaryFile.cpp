#include "platform/mfc/TemporaryFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>

#include "platform/mfc/PendingFiles.h"

namespace {

// Longest name of one folder entry.
constexpr std::size_t kNameMax = NAME_MAX;
constexpr int kNameAttempts = 100;
constexpr std::size_t kRandomChars = 6;

// Holds back asynchronous signals while a file and its PendingFiles entry change together,
// so that a handler never sees a temporary file that is not tracked, or a renamed one that
// is not counted.
class SignalsHeld {
  public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

  private:
    sigset_t previous_;
};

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

std::string randomChars() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[kRandomChars] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy yet: a counter with the process and the clock still makes names that
        // differ, and O_EXCL settles any collision.
        static std::atomic<unsigned long> counter{0};
        unsigned long mix = counter.fetch_add(1) * 2654435761ul ^
                            static_cast<unsigned long>(::getpid()) << 16 ^
                            static_cast<unsigned long>(std::time(nullptr));
        for (unsigned char& b : bytes) {
            b = static_cast<unsigned char>(mix);
            mix = mix >> 8 | mix << 56;
        }
    }
    std::string chars;
    for (unsigned char b : bytes) {
        chars.push_back(kAlphabet[b % (sizeof kAlphabet - 1)]);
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
    // "." + base + "." + random + ".tmp" must fit in one folder entry.
    const std::size_t room = kNameMax - (1 + 1 + kRandomChars + 4);
    if (base.size() > room) {
        base.resize(room);
    }

    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate = folder + "." + base + "." + randomChars() + ".tmp";
        SignalsHeld held;
        int fd;
        // Readable too: a writer may move bytes it has already written (run-length channels).
        do {
            fd =
                ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            m_hFile = fd;
            temporaryPath_ = candidate;
            pendingSlot_ = TrackPendingFile(temporaryPath_.c_str());
            return true;
        }
        if (errno != EEXIST) {
            const int openError = errno;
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
    int osError = 0;
    if (irreplaceable(finalPath_, osError)) {
        Discard();
        throw CFileException(CFileException::accessDenied, osError, m_strFileName);
    }
    SignalsHeld held;
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        osError = errno;
        Discard();
        throwLastError(osError);
    }
    ForgetPendingFile(pendingSlot_);
    pendingSlot_ = -1;
    temporaryPath_.clear();
    if (countsAsOutput_) {
        CountCompletedFile();
    }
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
