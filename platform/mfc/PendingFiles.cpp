#include "platform/mfc/PendingFiles.h"

#include <atomic>

namespace {
std::atomic<std::uint64_t> completedFiles{0};
}  // namespace

void RemovePendingFiles() noexcept {}

std::uint64_t CompletedFileCount() noexcept { return completedFiles.load(); }
