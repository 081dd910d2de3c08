#include "platform/mfc/PendingFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <atomic>
#include <cstring>

#include "platform/mfc/UnnamedFiles.h"

namespace {

// A run writes one file at a time; the slots leave room for a few more (a save from the tool
// window, the settings file at quit).
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX, the terminating zero included

// A slot is claimed (Filling) before its path or descriptor is stored and published after, so
// a signal handler never reads one being written. Renaming marks a rename under way: the
// handler learns whether it happened from whether the path is still there. Linking marks an
// unnamed file being named, whose descriptor is open: the handler learns whether it has a name
// from its link count. Linked: it has one, and is being closed.
enum SlotState : int {
    kFree = 0,
    kFilling = 1,
    kPending = 2,
    kRenaming = 3,
    kLinking = 4,
    kLinked = 5
};

// Stands for "not counted" in Slot::countBefore.
constexpr std::uint64_t kUncounted = ~std::uint64_t{0};

struct Slot {
    std::atomic<int> state{kFree};
    // CompletedFileCount as the rename or link began, for a file that counts: a handler finding
    // the file in place but the count unchanged adds it.
    std::atomic<std::uint64_t> countBefore{kUncounted};
    std::atomic<int> fd{-1};  // the unnamed file's, while Linking
    char path[kPathBytes];
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slot states");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "a signal handler reads the completed count");

Slot slots[kSlots];
std::atomic<std::uint64_t> completedFiles{0};
std::atomic<void (*)(PendingFileStep)> placingHook{nullptr};

void reachStep(PendingFileStep step) noexcept {
    if (void (*hook)(PendingFileStep) = placingHook.load()) {
        hook(step);
    }
}

// Claims a free slot for the caller to fill; nullptr when every one is taken.
Slot* claimSlot() noexcept {
    for (Slot& slot : slots) {
        int expected = kFree;
        if (slot.state.compare_exchange_strong(expected, kFilling)) {
            return &slot;
        }
    }
    return nullptr;
}

// Counts a file that a handler finds in place if the count is still the one from before.
void countIfMissed(const Slot& slot) noexcept {
    const std::uint64_t before = slot.countBefore.load();
    if (before != kUncounted && completedFiles.load() == before) {
        completedFiles.fetch_add(1);
    }
}

}  // namespace

int TrackPendingFile(const char* path) noexcept {
    const std::size_t length = std::strlen(path);
    if (length >= kPathBytes) {
        return -1;
    }
    Slot* slot = claimSlot();
    if (slot == nullptr) {
        return -1;
    }
    std::memcpy(slot->path, path, length + 1);
    slot->state.store(kPending);
    return static_cast<int>(slot - slots);
}

void ForgetPendingFile(int slot) noexcept {
    if (slot >= 0 && slot < kSlots) {
        slots[slot].state.store(kFree);
    }
}

int RenamePendingFile(int slot, const char* from, const char* to, bool counts) noexcept {
    Slot* tracked = slot >= 0 && slot < kSlots ? &slots[slot] : nullptr;
    if (tracked != nullptr) {
        tracked->countBefore.store(counts ? completedFiles.load() : kUncounted);
        tracked->state.store(kRenaming);
    }
    reachStep(kAboutToPlace);
    if (std::rename(from, to) != 0) {
        const int error = errno;
        if (tracked != nullptr) {
            tracked->state.store(kPending);
        }
        return error;
    }
    reachStep(kJustPlaced);
    if (counts) {
        completedFiles.fetch_add(1);
    }
    if (tracked != nullptr) {
        tracked->state.store(kFree);
    }
    return 0;
}

int LinkPendingFile(int& fd, const char* to, bool counts) noexcept {
    const std::size_t length = std::strlen(to);
    Slot* tracked = length < kPathBytes ? claimSlot() : nullptr;
    if (tracked != nullptr) {
        std::memcpy(tracked->path, to, length + 1);  // for taking the name back, see below
        tracked->fd.store(fd);
        tracked->countBefore.store(counts ? completedFiles.load() : kUncounted);
        tracked->state.store(kLinking);
    }
    reachStep(kAboutToPlace);
    const int error = NameUnnamedFile(fd, to);
    if (error != 0) {
        if (tracked != nullptr) {
            tracked->state.store(kFree);
        }
        return error;
    }
    reachStep(kJustPlaced);
    // Named: from here the handler need not look at the descriptor, which is closed next.
    if (tracked != nullptr) {
        tracked->state.store(kLinked);
    }
    const int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) {
        // Its data may not all have reached the file: the name goes again, uncounted. Until
        // it has gone the file is tracked as one being written, which a handler removes.
        const int closeError = errno;
        if (tracked != nullptr) {
            tracked->state.store(kPending);
        }
        reachStep(kClosingFailed);
        ::unlink(to);
        if (tracked != nullptr) {
            tracked->state.store(kFree);
        }
        return closeError;
    }
    if (counts) {
        completedFiles.fetch_add(1);
    }
    if (tracked != nullptr) {
        tracked->state.store(kFree);
    }
    return 0;
}

void SetPlacingHookForTesting(void (*hook)(PendingFileStep step)) noexcept {
    placingHook.store(hook);
}

void RemovePendingFiles() noexcept {
    // A handler that returns must leave errno as the code it interrupted had it.
    const int saved = errno;
    for (Slot& slot : slots) {
        const int state = slot.state.load();
        if (state == kPending) {
            ::unlink(slot.path);
        } else if (state == kRenaming) {
            // Gone means renamed into place, complete; counted unless the count is still the
            // one from before the rename.
            const bool renamed = ::unlink(slot.path) != 0 && errno == ENOENT;
            if (renamed) {
                countIfMissed(slot);
            }
            slot.state.store(kFree);
        } else if (state == kLinking || state == kLinked) {
            // An unnamed file vanishes by itself; one that got its name is complete.
            bool linked = state == kLinked;
            if (!linked) {
                struct stat info {};
                linked = ::fstat(slot.fd.load(), &info) == 0 && info.st_nlink > 0;
            }
            if (linked) {
                countIfMissed(slot);
            }
            slot.state.store(kFree);
        }
    }
    errno = saved;
}

std::uint64_t CompletedFileCount() noexcept {
    return completedFiles.load();
}
