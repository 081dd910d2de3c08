// Files being written under a temporary name and not yet renamed into place, tracked
// process-wide so that an interrupted run can remove them, and a count of the files that were
// completed. Both calls are async-signal-safe: a signal handler may use them. Unnamed files
// need no removal; only the step that names them is tracked, so that it is counted right.
#pragma once

#include <cstdint>

#include "platform/mfc/MfcExport.h"

// Removes every temporary file still being written. Safe in a signal handler.
MFC_API void RemovePendingFiles() noexcept;

// How many files have been renamed or linked into place under their final names in this
// process.
MFC_API std::uint64_t CompletedFileCount() noexcept;

// The registry behind both, as CTemporaryFile uses it. It has a fixed number of slots and
// allocates nothing, so that the signal path never touches the heap.

// Tracks path (a file system path) as a temporary file being written. Returns the slot to
// forget it by, or -1 when it cannot be tracked (every slot taken, or the path too long): such a
// file is written all the same, only an interruption would leave it behind.
MFC_API int TrackPendingFile(const char* path) noexcept;
// Stops tracking a slot from TrackPendingFile (the file was removed). Ignores -1.
MFC_API void ForgetPendingFile(int slot) noexcept;
// Renames the file of slot (tracked as from, or -1) to to and, when it counts, adds one to
// CompletedFileCount. Returns 0, or the error of rename: then the file is still tracked. A
// handler that interrupts it and ends the process counts the file only if it was renamed,
// without holding signals back.
MFC_API int RenamePendingFile(int slot, const char* from, const char* to, bool counts) noexcept;
// Names the unnamed file open as fd (see UnnamedFiles.h) to, which must not exist, closes it
// (fd becomes -1) and, when it counts, adds one to CompletedFileCount. Returns 0; or the error
// of naming it, fd then still open and nothing named (EEXIST when to is taken); or the error of
// closing it, the name then removed again and nothing counted. A handler that interrupts it and
// ends the process counts the file only if it was named and its close has not failed, and
// removes the name of one whose close failed, without holding signals back.
MFC_API int LinkPendingFile(int& fd, const char* to, bool counts) noexcept;

// For tests, process-wide: hook(step) runs just before the rename or link that puts a file in
// place and just after it succeeded, before anything notes that, and, should closing a linked
// file then fail, just after that: where a signal could land. nullptr (the default) for none.
enum PendingFileStep : int { kAboutToPlace = 0, kJustPlaced = 1, kClosingFailed = 2 };
MFC_API void SetPlacingHookForTesting(void (*hook)(PendingFileStep step)) noexcept;
