#include "platform/mfc/PendingFiles.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include <atomic>
#include <cstring>

namespace {

// A run writes one file at a time; the slots leave room for a few more (a save from the tool
// window, the settings file at quit).
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX, the terminating zero included

// A slot is claimed (Filling) before its path is copied and published (Pending) after, so a
// signal handler never reads a path being written. Renaming marks a rename under way: the
// handler learns whether it happened from whether the path is still there.
enum SlotState : int { kFree = 0, kFilling = 1, kPending = 2, kRenaming = 3 };

// Stands for "not counted" in Slot::countBefore.
constexpr std::uint64_t kUncounted = ~std::uint64_t{0};

struct Slot {
    std::atomic<int> state{kFree};
    // CompletedFileCount as the rename began, for a file that counts: a handler finding the
    // file renamed but the count unchanged adds it.
    std::atomic<std::uint64_t> countBefore{kUncounted};
    char path[kPathBytes];
};

static_assert(std::atomic<int>::is_always_lock_free, "a signal handler reads the slot states");
static_assert(std::atomic<std::uint64_t>::is_always_lock_free,
              "a signal handler reads the completed count");

Slot slots[kSlots];
std::atomic<std::uint64_t> completedFiles{0};

}  // namespace

int TrackPendingFile(const char* path) noexcept {
    const std::size_t length = std::strlen(path);
    if (length >= kPathBytes) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (slots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(slots[i].path, path, length + 1);
            slots[i].state.store(kPending);
            return i;
        }
    }
    return -1;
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
    if (std::rename(from, to) != 0) {
        const int error = errno;
        if (tracked != nullptr) {
            tracked->state.store(kPending);
        }
        return error;
    }
    if (counts) {
        completedFiles.fetch_add(1);
    }
    if (tracked != nullptr) {
        tracked->state.store(kFree);
    }
    return 0;
}

void RemovePendingFiles() noexcept {
    for (Slot& slot : slots) {
        const int state = slot.state.load();
        if (state == kPending) {
            ::unlink(slot.path);
        } else if (state == kRenaming) {
            // Gone means renamed into place, complete; counted unless the count is still the
            // one from before the rename.
            const int saved = errno;
            const bool renamed = ::unlink(slot.path) != 0 && errno == ENOENT;
            errno = saved;
            const std::uint64_t before = slot.countBefore.load();
            if (renamed && before != kUncounted && completedFiles.load() == before) {
                completedFiles.fetch_add(1);
            }
            slot.state.store(kFree);
        }
    }
}

std::uint64_t CompletedFileCount() noexcept {
    return completedFiles.load();
}
