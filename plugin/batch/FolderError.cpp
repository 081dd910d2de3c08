/*
 * Turns the error code of a failed directory creation into text for the user. A linear search of a
 * fixed table finds the reason, and the message function puts that reason after the folder's path
 * in native form.
 */
#include "plugin/batch/FolderError.h"

#include "platform/win/WinShell.h"

namespace {

struct ErrorText {
    DWORD error;
    const char* text;
};

// The codes the directory call produces; they are mapped from the file system's own errors.
// clang-format off
constexpr ErrorText kTexts[] = {
    {ERROR_FILE_NOT_FOUND,       "No such file or directory"},
    {ERROR_PATH_NOT_FOUND,       "Part of the path does not exist or is not a folder"},
    {ERROR_TOO_MANY_OPEN_FILES,  "Too many open files"},
    {ERROR_ACCESS_DENIED,        "Permission denied"},
    {ERROR_NOT_ENOUGH_MEMORY,    "Not enough memory"},
    {ERROR_WRITE_PROTECT,        "Read-only file system"},
    {ERROR_SHARING_VIOLATION,    "The folder is in use"},
    {ERROR_DISK_FULL,            "No space left on the device"},
    {ERROR_INVALID_NAME,         "The name is not valid"},
    {ERROR_FILENAME_EXCED_RANGE, "The name is too long"},
    {ERROR_DIRECTORY,            "The name is not a folder"},
};
// clang-format on

}  // namespace

std::string folderErrorText(DWORD error) {
    for (const ErrorText& t : kTexts) {
        if (t.error == error) {
            return t.text;
        }
    }
    // A code that is not in the table is reported by number, so 1450 gives "System error 1450";
    // the caller gets a non-empty reason either way.
    return "System error " + std::to_string(error);
}

std::string folderErrorMessage(const std::string& folder, DWORD error) {
    return "Cannot create the folder " + ToNativePath(folder) + ": " + folderErrorText(error);
}
