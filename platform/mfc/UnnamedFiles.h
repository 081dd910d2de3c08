// Files made in a folder without a name (O_TMPFILE) and named only once complete: until then
// no name in the folder shows them, and one never named vanishes with its descriptor, however
// the process ends.
#pragma once

#include <string>

#include "platform/mfc/MfcExport.h"

// Opens a new unnamed file for reading and writing in folder, with the mode a new file gets
// (0666 less the umask). Returns the descriptor, or -1 with errno set: EOPNOTSUPP when the
// folder's file system, the kernel or this process cannot make unnamed files and name them
// later. Such a folder is remembered, so that asking again for it costs no system call.
MFC_API int OpenUnnamedFile(const std::string& folder) noexcept;

// Gives the unnamed file open as fd the name to, which must not exist yet. Returns 0 or the
// error of linkat: EEXIST when the name is taken. Allocates nothing.
MFC_API int NameUnnamedFile(int fd, const char* to) noexcept;

// For tests, process-wide: how unnamed files are named. automatic picks the cheapest way this
// kernel allows; throughProc names them through /proc/self/fd as kernels that refuse the
// direct way need; none acts as if no file system could make them (OpenUnnamedFile fails
// with EOPNOTSUPP, and remembers the folder).
enum class UnnamedFileWay { automatic, throughProc, none };
MFC_API void SetUnnamedFileWayForTesting(UnnamedFileWay way) noexcept;
