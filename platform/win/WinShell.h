// Shell and system services: the application-data folder, directories with Windows-style
// error codes, the folder browser and the save-file dialog.
//
// Paths may use "\" or "/" as separators; both reach the file system as "/".
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/win/WinExport.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinTypes.h"

constexpr int MAX_PATH = 260;

// Last-error codes.
inline constexpr DWORD ERROR_SUCCESS = 0;
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_WRITE_PROTECT = 19;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;
inline constexpr DWORD ERROR_SHARING_VIOLATION = 32;
inline constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
inline constexpr DWORD ERROR_FILE_EXISTS = 80;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_DISK_FULL = 112;
inline constexpr DWORD ERROR_INVALID_NAME = 123;
inline constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
inline constexpr DWORD ERROR_ALREADY_EXISTS = 183;
inline constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
inline constexpr DWORD ERROR_DIRECTORY = 267;

WIN_API DWORD GetLastError();
WIN_API void SetLastError(DWORD code);
// The last-error code for an errno value.
WIN_API DWORD WinErrorFromErrno(int errnoValue);
// A path as the file system takes it: every "\" becomes "/".
WIN_API std::string ToNativePath(std::string_view path);

struct SECURITY_ATTRIBUTES;
WIN_API BOOL CreateDirectoryA(LPCSTR path, SECURITY_ATTRIBUTES* security);
// Told the native path of every directory CreateDirectory makes, as the shell announces what
// changed; the host application learns from it where a run put its files. Null to stop.
WIN_API void SetDirectoryObserver(std::function<void(const std::string& nativePath)> observer);
WIN_API BOOL RemoveDirectoryA(LPCSTR path);

// Special folders: only the application data folder, which is the XDG configuration folder
// ($XDG_CONFIG_HOME, else ~/.config).
inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
WIN_API BOOL SHGetSpecialFolderPathA(HWND owner, LPSTR path, int csidl, BOOL create);
WIN_API HRESULT SHGetFolderPathA(HWND owner, int csidl, HANDLE token, DWORD flags, LPSTR path);

// The component library, which the folder browser wants initialised.
WIN_API HRESULT CoInitialize(LPVOID reserved);
WIN_API void CoUninitialize();
WIN_API void CoTaskMemFree(LPVOID memory);

// The folder browser.
struct ITEMIDLIST;  // a chosen item; free it with CoTaskMemFree
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot;  // null: the desktop
    LPSTR pszDisplayName;    // MAX_PATH characters, receives the chosen item's name
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_VALIDATE = 0x0020;
// The headless folder browser: caption, a title text, the folder edit box, OK and Cancel.
inline constexpr const char* kFolderBrowserCaption = "Browse For Folder";
constexpr int kFolderBrowserEditId = 0x3744;
WIN_API LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info);
WIN_API BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path);

// The save-file dialog.
using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    LPCSTR lpstrFilter;  // pairs of NUL-terminated texts, ended by an empty one
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // 1-based; 0 is taken as 1
    LPSTR lpstrFile;     // in: initial name; out: the full path
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
};
inline constexpr DWORD OFN_READONLY = 0x00000001;
inline constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
inline constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
inline constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
inline constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
inline constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
inline constexpr DWORD OFN_EXPLORER = 0x00080000;
// Notifications the hook receives as WM_NOTIFY.
inline constexpr UINT CDN_INITDONE = 0xFFFFFDA7u;
inline constexpr UINT CDN_TYPECHANGE = 0xFFFFFDA0u;
struct OFNOTIFYA {
    NMHDR hdr;
    OPENFILENAMEA* lpOFN;
    LPSTR pszFile;
};
// The headless save dialog's controls.
inline constexpr const char* kSaveDialogCaption = "Save As";
constexpr int kSaveDialogFileNameId = 0x047C;
constexpr int kSaveDialogTypeId = 0x0470;
WIN_API BOOL GetSaveFileNameA(OPENFILENAMEA* ofn);
// The open-file dialog: the folder it looks in, a list of its subfolders ("[name]", "[..]" for
// the parent) and of the files the chosen type's patterns match, the name box, the type list.
inline constexpr const char* kOpenDialogCaption = "Open";
constexpr int kOpenDialogListId = 0x0460;
constexpr int kOpenDialogFolderId = 0x0441;
WIN_API BOOL GetOpenFileNameA(OPENFILENAMEA* ofn);
// The error of the last failed GetSaveFileName: 0 for a cancel, else a small code.
WIN_API DWORD CommDlgExtendedError();

#define CreateDirectory CreateDirectoryA
#define RemoveDirectory RemoveDirectoryA
#define SHGetSpecialFolderPath SHGetSpecialFolderPathA
#define SHGetFolderPath SHGetFolderPathA
#define SHBrowseForFolder SHBrowseForFolderA
#define SHGetPathFromIDList SHGetPathFromIDListA
#define BROWSEINFO BROWSEINFOA
#define OPENFILENAME OPENFILENAMEA
#define OFNOTIFY OFNOTIFYA
#define GetSaveFileName GetSaveFileNameA
#define GetOpenFileName GetOpenFileNameA
