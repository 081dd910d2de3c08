// System services with Windows-style results: last-error codes from errno, paths with either
// separator, directories, the application-data folder and the component library.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>

#include "platform/win/WinShell.h"

namespace {
// Each thread keeps its own code, so a failure on one thread can't replace the code another thread
// is about to read.
thread_local DWORD g_lastError = 0;
int g_comInitCount = 0;

// The function-local static is built on first use, so an observer can be set even while other
// files are still initialising their globals. SetDirectoryObserver assigns through the returned
// reference.
std::function<void(const std::string&)>& DirectoryObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}
}  // namespace

void SetDirectoryObserver(std::function<void(const std::string&)> observer) {
    DirectoryObserver() = std::move(observer);
}

DWORD GetLastError() {
    return g_lastError;
}
void SetLastError(DWORD code) {
    g_lastError = code;
}

// Several errno values share one code, so the mapping can't be turned back into an errno. A value
// without a case falls through to ERROR_GEN_FAILURE.
DWORD WinErrorFromErrno(int e) {
    switch (e) {
        case 0:
            return ERROR_SUCCESS;
        case EEXIST:
            return ERROR_ALREADY_EXISTS;
        case ENOENT:
            return ERROR_FILE_NOT_FOUND;
        case ENOTDIR:
            return ERROR_PATH_NOT_FOUND;
        case EACCES:
        case EPERM:
            return ERROR_ACCESS_DENIED;
        case EROFS:
            return ERROR_WRITE_PROTECT;
        case ENOSPC:
#ifdef EDQUOT
        case EDQUOT:
#endif
            return ERROR_DISK_FULL;
        case ENAMETOOLONG:
            return ERROR_FILENAME_EXCED_RANGE;
        case EINVAL:
            return ERROR_INVALID_NAME;
        case EMFILE:
        case ENFILE:
            return ERROR_TOO_MANY_OPEN_FILES;
        case ENOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case EBUSY:
        case ETXTBSY:
            return ERROR_SHARING_VIOLATION;
        case ENOTEMPTY:
            return ERROR_DIR_NOT_EMPTY;
        case EISDIR:
            return ERROR_DIRECTORY;
        case EBADF:
            return ERROR_INVALID_HANDLE;
    }
    return ERROR_GEN_FAILURE;
}

// Replaces separators byte by byte, so "dir\sub" becomes "dir/sub"; a drive prefix or a doubled
// separator stays as it was.
std::string ToNativePath(std::string_view path) {
    std::string out(path);
    for (char& c : out)
        if (c == '\\')
            c = '/';
    return out;
}

// Creates the last component only: the parent must exist. A directory that is already there is a
// failure with ERROR_ALREADY_EXISTS. The security attributes are ignored.
BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES*) {
    if (!path || !*path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    std::string native = ToNativePath(path);
    // Trailing separators are dropped, so the observer gets "a/b" for "a\b\". The size check keeps
    // the root "/" from becoming an empty path.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    if (::mkdir(native.c_str(), 0777) == 0) {
        if (DirectoryObserver())
            DirectoryObserver()(native);
        // Set after the observer has run, so file calls made by the observer leave no code behind
        // for the caller.
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    // errno is copied at once, before a later call can change it.
    const int e = errno;
    // A missing parent is a path that was not found, as the directory call reports it.
    SetLastError(e == ENOENT ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(e));
    return FALSE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
    if (!path) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (::rmdir(ToNativePath(path).c_str()) == 0)
        return TRUE;
    SetLastError(WinErrorFromErrno(errno));
    return FALSE;
}

namespace {

// An empty result means that neither the environment nor the password database named a folder; the
// caller treats that as failure.
std::string AppDataFolder() {
    // The XDG base-directory rule: an absolute $XDG_CONFIG_HOME, else ~/.config.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty())
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir)
            h = pw->pw_dir;
    if (h.empty())
        return {};
    return h + "/.config";
}

// Creates the path and its missing parents, parents first. For "/home/u/.config" it recurses to
// "/home/u" and, if that is missing too, to "/home", where the slash at index 0 ends the
// recursion. A path that exists but is no directory gives false.
bool MakeAll(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeAll(path.substr(0, slash)))
        return false;
    // EEXIST counts as success, which covers a directory that appeared between the stat above and
    // this call.
    return ::mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

}  // namespace

// The buffer must hold MAX_PATH characters. It is emptied before the other checks, so a caller
// that ignores FALSE reads an empty string.
BOOL SHGetSpecialFolderPathA(HWND, LPSTR path, int csidl, BOOL create) {
    if (!path)
        return FALSE;
    path[0] = 0;
    if ((csidl & 0xFF) != CSIDL_APPDATA)
        return FALSE;
    std::string folder = AppDataFolder();
    // A folder of exactly MAX_PATH characters is refused too, as the terminating zero needs the
    // last place.
    if (folder.empty() || folder.size() >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    if ((create || (csidl & CSIDL_FLAG_CREATE)) && !MakeAll(folder))
        return FALSE;
    std::memcpy(path, folder.c_str(), folder.size() + 1);
    return TRUE;
}

// Splits csidl into the folder number and the create flag for the older call. Every failure
// becomes E_FAIL, without the cause.
HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE, DWORD, LPSTR path) {
    return SHGetSpecialFolderPathA(owner, path, csidl & 0xFF, (csidl & CSIDL_FLAG_CREATE) != 0)
               ? S_OK
               : E_FAIL;
}

HRESULT CoInitialize(LPVOID) {
    // The count before the increment decides: the first call returns S_OK, nested ones S_FALSE.
    // Each is to be paired with a CoUninitialize.
    return g_comInitCount++ == 0 ? S_OK : S_FALSE;
}
void CoUninitialize() {
    if (g_comInitCount > 0)
        --g_comInitCount;
}
