#include "viewer/cli/Interruption.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "platform/mfc/PendingFiles.h"

namespace viewer::cli {

namespace {

// Everything the handler reads is set up before it can run and lives in fixed storage: a
// signal handler may not allocate, lock or format with the C library.
constexpr std::size_t kFolderMax = 4096;
char outputFolder[kFolderMax];
char documentFolder[kFolderMax];
volatile sig_atomic_t documentFolderKnown = 0;
// The private preferences folder of the run and what it holds, removed on the way out.
char scratchFile[kFolderMax];
char scratchAppFolder[kFolderMax];
char scratchFolder[kFolderMax];
volatile sig_atomic_t scratchKnown = 0;
std::uint64_t completedBefore = 0;
bool newLineFirst = false;
struct sigaction previousInt, previousTerm;

void copyFolder(char (&to)[kFolderMax], const std::string& from) {
    const std::size_t n = from.size() < kFolderMax - 1 ? from.size() : kFolderMax - 1;
    std::memcpy(to, from.data(), n);
    to[n] = '\0';
}

// A growing line in a fixed buffer; what does not fit is cut.
struct Line {
    char text[2 * kFolderMax];
    std::size_t length = 0;

    void add(const char* s) {
        while (*s != '\0' && length < sizeof text) {
            text[length++] = *s++;
        }
    }
    void add(std::uint64_t n) {
        char digits[24];
        int count = 0;
        do {
            digits[count++] = static_cast<char>('0' + n % 10);
            n /= 10;
        } while (n > 0);
        while (count > 0 && length < sizeof text) {
            text[length++] = digits[--count];
        }
    }
};

extern "C" void onInterrupt(int signal) {
    RemovePendingFiles();
    const std::uint64_t done = CompletedFileCount() - completedBefore;
    std::atomic_signal_fence(std::memory_order_acquire);
    Line line;
    line.add(newLineFirst ? "\norlenta: interrupted; " : "orlenta: interrupted; ");
    line.add(done);
    line.add(done == 1 ? " file written to " : " files written to ");
    line.add(documentFolderKnown ? documentFolder : outputFolder);
    line.add("\n");
    for (std::size_t at = 0; at < line.length;) {
        const ssize_t n = ::write(STDERR_FILENO, line.text + at, line.length - at);
        if (n <= 0) {
            break;
        }
        at += static_cast<std::size_t>(n);
    }
    if (scratchKnown) {
        ::unlink(scratchFile);
        ::rmdir(scratchAppFolder);
        ::rmdir(scratchFolder);
    }
    _exit(128 + signal);
}

}  // namespace

InterruptGuard::InterruptGuard(const std::string& folder, bool newLine) {
    copyFolder(outputFolder, folder);
    documentFolderKnown = 0;
    completedBefore = CompletedFileCount();
    newLineFirst = newLine;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    // Either signal arriving while the other is handled waits: one summary line, one exit.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
}

InterruptGuard::~InterruptGuard() {
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

void InterruptGuard::setDocumentFolder(const std::string& folder) {
    if (documentFolderKnown) {
        return;
    }
    copyFolder(documentFolder, folder);
    std::atomic_signal_fence(std::memory_order_release);  // the name is whole before it counts
    documentFolderKnown = 1;
}

void InterruptGuard::setScratchFolder(const std::string& folder) {
    scratchKnown = 0;
    std::atomic_signal_fence(std::memory_order_release);
    if (folder.empty()) {
        return;
    }
    copyFolder(scratchFile, folder + "/Orlenta/Orlenta.dat");
    copyFolder(scratchAppFolder, folder + "/Orlenta");
    copyFolder(scratchFolder, folder);
    std::atomic_signal_fence(std::memory_order_release);
    scratchKnown = 1;
}

}  // namespace viewer::cli
