#include "platform/mfc/UnnamedFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

// How this process names an unnamed file: by its descriptor (AT_EMPTY_PATH, which older
// kernels allow only with CAP_DAC_READ_SEARCH), through its /proc/self/fd entry, or not at all
// (no /proc either). Learnt with the first unnamed file.
enum Naming : int { kUnknown, kByDescriptor, kThroughProc, kCannot };
std::atomic<int> naming{kUnknown};
std::atomic<UnnamedFileWay> testWay{UnnamedFileWay::automatic};

int nameThroughProc(int fd, const char* to) noexcept {
    char path[32] = "/proc/self/fd/";
    char digits[12];
    int count = 0;
    for (unsigned n = static_cast<unsigned>(fd); count == 0 || n > 0; n /= 10) {
        digits[count++] = static_cast<char>('0' + n % 10);
    }
    char* end = path + sizeof "/proc/self/fd/" - 1;
    while (count > 0) {
        *end++ = digits[--count];
    }
    *end = '\0';
    return ::linkat(AT_FDCWD, path, AT_FDCWD, to, AT_SYMLINK_FOLLOW) == 0 ? 0 : errno;
}

// "/" always exists, so a way the kernel accepts fails there with EEXIST, having named nothing;
// a refused one fails with ENOENT.
int probeNaming(int fd) noexcept {
    if (::linkat(fd, "", AT_FDCWD, "/", AT_EMPTY_PATH) != 0 && errno == EEXIST) {
        return kByDescriptor;
    }
    return nameThroughProc(fd, "/") == EEXIST ? kThroughProc : kCannot;
}

int currentNaming() noexcept {
    return testWay.load() == UnnamedFileWay::throughProc ? kThroughProc : naming.load();
}

// Folders whose file system made no unnamed file: the last few, which is all a run writes to.
constexpr std::size_t kRememberedFolders = 8;
std::mutex foldersLock;
std::array<std::string, kRememberedFolders> foldersWithout;
std::size_t nextRemembered = 0;
std::atomic<bool> anyRemembered{false};

bool remembered(const std::string& folder) {
    if (!anyRemembered.load()) {
        return false;
    }
    std::lock_guard<std::mutex> hold(foldersLock);
    for (const std::string& known : foldersWithout) {
        if (known == folder) {
            return true;
        }
    }
    return false;
}

void remember(const std::string& folder) {
    try {
        std::lock_guard<std::mutex> hold(foldersLock);
        foldersWithout[nextRemembered] = folder;
        nextRemembered = (nextRemembered + 1) % kRememberedFolders;
        anyRemembered.store(true);
    } catch (...) {
        // Unremembered, the folder only costs one failed open a file.
    }
}

int unsupported() noexcept {
    errno = EOPNOTSUPP;
    return -1;
}

}  // namespace

int OpenUnnamedFile(const std::string& folder) noexcept {
    if (currentNaming() == kCannot || remembered(folder)) {
        return unsupported();
    }
    int fd = -1;
    if (testWay.load() == UnnamedFileWay::none) {
        errno = EOPNOTSUPP;
    } else {
        do {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
        } while (fd < 0 && errno == EINTR);
    }
    if (fd < 0) {
        // A kernel without O_TMPFILE opens the folder itself for writing and fails with
        // EISDIR; a file system without it says EOPNOTSUPP, some EINVAL.
        const int error = errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL) {
            remember(folder);
            return unsupported();
        }
        errno = error;
        return -1;
    }
    if (currentNaming() == kUnknown) {
        naming.store(probeNaming(fd));
    }
    if (currentNaming() == kCannot) {
        ::close(fd);
        return unsupported();
    }
    return fd;
}

int NameUnnamedFile(int fd, const char* to) noexcept {
    if (currentNaming() == kByDescriptor) {
        return ::linkat(fd, "", AT_FDCWD, to, AT_EMPTY_PATH) == 0 ? 0 : errno;
    }
    return nameThroughProc(fd, to);
}

void SetUnnamedFileWayForTesting(UnnamedFileWay way) noexcept {
    testWay.store(way);
}
