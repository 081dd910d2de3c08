// Files being written under a temporary name and not yet renamed into place, tracked
// process-wide so that an interrupted run can remove them, and a count of the files that were
// completed. Both calls are async-signal-safe: a signal handler may use them.
#pragma once

#include <cstdint>

#include "platform/mfc/MfcExport.h"

// Removes every temporary file still being written. Safe in a signal handler.
MFC_API void RemovePendingFiles() noexcept;

// How many files have been renamed into place under their final names in this process.
MFC_API std::uint64_t CompletedFileCount() noexcept;
