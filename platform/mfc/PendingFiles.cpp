#include "platform/mfc/PendingFiles.h"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace {

// A run writes one file at a time; the slots leave room for a few more (a save from the tool
// window, the settings file at quit).
constexpr int kSlots = 16;
constexpr std::size_t kPathBytes = 4096;  // PATH_MAX, the terminating zero included

// A slot is claimed (Filling) before its path is copied and published (Pending) after, so a
// signal handler never reads a path being written.
enum SlotState : int { kFree = 0, kFilling = 1, kPending = 2 };

struct Slot {
    std::atomic<int> state{kFree};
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

void CountCompletedFile() noexcept {
    completedFiles.fetch_add(1);
}

void RemovePendingFiles() noexcept {
    for (Slot& slot : slots) {
        if (slot.state.load() == kPending) {
            ::unlink(slot.path);
        }
    }
}

std::uint64_t CompletedFileCount() noexcept {
    return completedFiles.load();
}
