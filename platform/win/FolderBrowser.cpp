// The folder browser, headless: a dialog with the title, an edit box for the folder and OK and
// Cancel. OK accepts an existing folder; an empty box chooses the desktop itself, which has no
// file-system path. Chosen items are freed with CoTaskMemFree.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUser.h"

// The item handed to callers as an opaque pointer. hasPath stays false for the desktop, whose path
// is left empty, so readers test the flag and not the string.
struct ITEMIDLIST {
    bool hasPath = false;
    std::string path;
};

namespace {

// Holds the items given out and not yet freed. CoTaskMemFree uses it to tell an item from other
// memory, and SHGetPathFromIDListA to refuse unknown pointers. The set is never destroyed, so both
// still work while the process exits.
std::set<void*>& Items() {
    static auto* items = new std::set<void*>();
    return *items;
}

// Links the dialog procedure to SHBrowseForFolderA. It lives on that function's stack, so it is
// valid only while the modal call runs.
struct BrowseRun {
    BROWSEINFOA* info;
    ITEMIDLIST* chosen = nullptr;
};

// Makes a path absolute without resolving "." or "..". With "/home/u" as the current directory,
// "docs/" becomes "/home/u/docs". If getcwd fails the path stays relative.
std::string Absolute(const std::string& path) {
    std::string p = ToNativePath(path);
    if (!p.empty() && p[0] != '/') {
        char cwd[4096];
        if (getcwd(cwd, sizeof cwd))
            p = std::string(cwd) + "/" + p;
    }
    // The size test keeps the root "/" from being stripped to nothing.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

INT_PTR BrowseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer; the test below turns away commands that
    // come earlier.
    auto* run = reinterpret_cast<BrowseRun*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        return TRUE;
    }
    if (message != WM_COMMAND || !run)
        return FALSE;
    if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
    if (LOWORD(wParam) != IDOK)
        return FALSE;
    std::string typed = user::Text(GetDlgItem(hwnd, kFolderBrowserEditId));
    auto* item = new ITEMIDLIST();
    if (!typed.empty()) {
        std::string path = Absolute(typed);
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
            // TRUE without EndDialog keeps the dialog open, so another folder can be typed after
            // the warning.
            delete item;
            MessageBoxA(hwnd, ("The folder \"" + typed + "\" does not exist.").c_str(),
                        kFolderBrowserCaption, MB_OK | MB_ICONWARNING);
            return TRUE;
        }
        item->hasPath = true;
        item->path = path;
    }
    // From here the item belongs to run, and SHBrowseForFolderA either deletes it or passes it on.
    run->chosen = item;
    EndDialog(hwnd, IDOK);
    return TRUE;
}

}  // namespace

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* info) {
    if (!info)
        return nullptr;
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = kFolderBrowserCaption;
    t.cx = 220;
    t.cy = 78;
    const std::string title = info->lpszTitle ? info->lpszTitle : "";
    t.items = {
        {"STATIC", title, -1, SS_LEFT | WS_VISIBLE, 0, 7, 7, 206, 18},
        {"STATIC", "Folder:", -1, SS_LEFT | WS_VISIBLE, 0, 7, 31, 30, 8},
        {"EDIT", "", kFolderBrowserEditId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0,
         40, 29, 173, 14},
        {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 109, 57, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 163, 57, 50, 14},
    };
    BrowseRun run{info};
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, &t, info->hwndOwner, BrowseProc,
                                                   reinterpret_cast<LPARAM>(&run));
    if (result != IDOK || !run.chosen) {
        delete run.chosen;
        return nullptr;
    }
    // The display name is the last path component: "/home/u/docs" gives "docs", and the root gives
    // an empty string, replaced by "/". The caller's buffer must hold MAX_PATH bytes, terminator
    // included.
    if (info->pszDisplayName) {
        std::string name = run.chosen->hasPath
                               ? run.chosen->path.substr(run.chosen->path.find_last_of('/') + 1)
                               : "Desktop";
        if (name.empty())
            name = "/";
        name.resize(std::min<size_t>(name.size(), MAX_PATH - 1));
        std::memcpy(info->pszDisplayName, name.c_str(), name.size() + 1);
    }
    // Registered only on success; from now on the caller owns the item and has to release it with
    // CoTaskMemFree.
    Items().insert(run.chosen);
    return run.chosen;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST item, LPSTR path) {
    if (!path)
        return FALSE;
    // Cleared before the checks, so a failed call leaves an empty string.
    path[0] = 0;
    // The lookup must come before hasPath is read: a pointer that is not registered is never
    // dereferenced.
    if (!item || !Items().count(const_cast<ITEMIDLIST*>(item)) || !item->hasPath)
        return FALSE;
    // A path that does not fit with its terminator is refused, not cut short.
    if (item->path.size() >= static_cast<size_t>(MAX_PATH))
        return FALSE;
    std::memcpy(path, item->path.c_str(), item->path.size() + 1);
    return TRUE;
}

void CoTaskMemFree(LPVOID memory) {
    if (!memory)
        return;
    // Items come from new and need a typed delete so that their string is destroyed. Other
    // pointers must come from malloc, as they go to std::free.
    auto it = Items().find(memory);
    if (it != Items().end()) {
        Items().erase(it);
        delete static_cast<ITEMIDLIST*>(memory);
        return;
    }
    std::free(memory);
}
