// The open-file dialog: folders and files of one folder in a list, filtered by the chosen
// type's patterns, a name box and the type list. A double click opens a folder or chooses a
// file; a typed name may be a file, a folder to look in, or a path.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinDialog.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinUser.h"
#include "platform/win/detail/FileDialogs.h"

namespace {

using winsys::IsDirectory;
using winsys::ReturnChosenPath;
using winsys::TypedName;

// One line of the type list. Without patterns it accepts every file.
struct FileType {
    std::string description;
    std::vector<std::string> patterns;
};

// The state of one dialog run. It lives on GetOpenFileNameA's stack and OpenProc reaches it
// through DWLP_USER. The caller's structure is only borrowed, and its nFilterIndex is updated in
// place. The folder carries no trailing slash unless it is the root itself.
struct OpenRun {
    OPENFILENAMEA* ofn;
    std::string folder;
    std::vector<FileType> types;
    std::vector<std::string> entries;  // as listed: "[name]" for folders
    size_t folderEntries = 0;          // the first ones, before the files (which may look alike)
};

// Anything that exists and isn't a folder counts. stat follows links, so a link to a file passes
// and a dangling one fails.
bool IsFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The root already ends in a slash, so "/" and "etc" give "/etc", not "//etc".
std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// "/home/work" gives "/home"; "/home" has its only slash at 0 and gives "/". A trailing slash
// would yield the same folder again, which is why run.folder is kept without one.
std::string ParentOf(const std::string& folder) {
    const size_t slash = folder.find_last_of('/');
    return slash == 0 || slash == std::string::npos ? "/" : folder.substr(0, slash);
}

// One matching pattern is enough, and case is ignored: "*.txt" accepts "A.TXT".
bool Matches(const FileType* type, const std::string& name) {
    if (!type || type->patterns.empty())
        return true;
    for (const std::string& p : type->patterns)
        if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return true;
    return false;
}

// Goes by position, not by the brackets, because a file may itself be named "[name]". A list box's
// -1 for no selection is turned down as well.
bool FolderEntry(const OpenRun& run, int index) {
    return index >= 0 && static_cast<size_t>(index) < run.folderEntries;
}

// Reads the folder afresh and rebuilds both run.entries and the list box. They must keep the same
// order, as a list index is used directly as an index into entries; a sorting list box would break
// that. A folder that can't be opened still shows "[..]", so there is a way out.
void Fill(HWND hwnd, OpenRun& run) {
    std::vector<std::string> folders, files;
    if (DIR* dir = opendir(run.folder.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            // Hides dot files and also drops "." and ".."; the way up is added by hand below,
            // except at the root.
            if (name.empty() || name[0] == '.')
                continue;
            const std::string path = Join(run.folder, name);
            // Folders are listed whatever the type, or one couldn't browse through them.
            // nFilterIndex counts from 1, and a value outside the list means no filter.
            if (IsDirectory(path))
                folders.push_back(name);
            else if (Matches(run.ofn->nFilterIndex > 0 && run.ofn->nFilterIndex <= run.types.size()
                                 ? &run.types[run.ofn->nFilterIndex - 1]
                                 : nullptr,
                             name))
                files.push_back(name);
        }
        closedir(dir);
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    run.entries.clear();
    if (run.folder != "/")
        run.entries.push_back("[..]");
    for (const std::string& f : folders)
        run.entries.push_back("[" + f + "]");
    // Counts "[..]" too: two subfolders below the root give 3. It has to be taken before the files
    // are appended.
    run.folderEntries = run.entries.size();
    run.entries.insert(run.entries.end(), files.begin(), files.end());
    HWND list = GetDlgItem(hwnd, kOpenDialogListId);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    for (const std::string& e : run.entries)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.c_str()));
    SetDlgItemTextA(hwnd, kOpenDialogFolderId, ("Look in: " + run.folder).c_str());
}

// Empties the name box so that a name typed for the old folder isn't applied to the new one.
void EnterFolder(HWND hwnd, OpenRun& run, const std::string& folder) {
    run.folder = folder;
    while (run.folder.size() > 1 && run.folder.back() == '/')
        run.folder.pop_back();
    SetDlgItemTextA(hwnd, kSaveDialogFileNameId, "");
    Fill(hwnd, run);
}

// The dialog closes either way. IDABORT for a path that couldn't be handed back makes
// GetOpenFileNameA return FALSE, just as a cancel does.
bool Choose(HWND hwnd, OpenRun& run, const std::string& path) {
    if (!ReturnChosenPath(run.ofn, path)) {
        EndDialog(hwnd, IDABORT);
        return false;
    }
    EndDialog(hwnd, IDOK);
    return true;
}

// A list entry opened: a folder is entered, a file chosen.
void OpenEntry(HWND hwnd, OpenRun& run, int index) {
    // Also covers -1, which the list box reports when nothing is selected.
    if (index < 0 || index >= static_cast<int>(run.entries.size()))
        return;
    const std::string& e = run.entries[index];
    if (!FolderEntry(run, index)) {
        Choose(hwnd, run, Join(run.folder, e));
        return;
    }
    // Takes off the brackets: "[src]" has 5 characters, and 3 from index 1 give "src". It has to
    // be a copy, as EnterFolder rebuilds the entries e refers to.
    const std::string name = e.substr(1, e.size() - 2);
    EnterFolder(hwnd, run, name == ".." ? ParentOf(run.folder) : Join(run.folder, name));
}

// Tries the typed text as a file of this folder, then as a cleaned-up name that may be a folder or
// a file. If nothing fits, a message is shown and the dialog stays open with the text still in the
// box for correction.
void Accept(HWND hwnd, OpenRun& run) {
    const std::string typed = user::Text(GetDlgItem(hwnd, kSaveDialogFileNameId));
    // A name that is a file of the folder as it stands is that file, whatever spaces or
    // backslashes it holds (as choosing it in the list puts it in the box).
    if (!typed.empty() && typed[0] != '/' && IsFile(Join(run.folder, typed))) {
        Choose(hwnd, run, Join(run.folder, typed));
        return;
    }
    const std::string name = TypedName(typed);
    // With no name typed, Open acts on the selected entry, which is how a folder selected in the
    // list is entered with the button.
    if (name.empty()) {
        OpenEntry(
            hwnd, run,
            static_cast<int>(SendDlgItemMessageA(hwnd, kOpenDialogListId, LB_GETCURSEL, 0, 0)));
        return;
    }
    const std::string path = name[0] == '/' ? name : Join(run.folder, name);
    if (IsDirectory(path)) {
        EnterFolder(hwnd, run, path);
        return;
    }
    if (IsFile(path)) {
        Choose(hwnd, run, path);
        return;
    }
    const char* caption = run.ofn->lpstrTitle ? run.ofn->lpstrTitle : kOpenDialogCaption;
    MessageBoxA(
        hwnd, (name + "\nFile not found.\nPlease verify the correct file name was given.").c_str(),
        caption, MB_OK | MB_ICONWARNING);
}

// Until WM_INITDIALOG stores the pointer, run is null, and messages that come earlier are left to
// the default handling.
INT_PTR OpenProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* run = reinterpret_cast<OpenRun*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<OpenRun*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        HWND types = GetDlgItem(hwnd, kSaveDialogTypeId);
        for (const FileType& t : run->types)
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.description.c_str()));
        // The index counts from 1 in the caller's structure and from 0 in the combo box.
        SendMessageA(types, CB_SETCURSEL, run->ofn->nFilterIndex - 1, 0);
        Fill(hwnd, *run);
        // The name box has the keyboard first, as a person usually types or pastes a name.
        SetFocus(GetDlgItem(hwnd, kSaveDialogFileNameId));
        // FALSE tells the dialog manager that the focus has been set here; TRUE would let it move
        // the focus to its own first choice.
        return FALSE;
    }
    if (message != WM_COMMAND || !run)
        return FALSE;
    const int id = LOWORD(wParam);
    const WORD code = HIWORD(wParam);
    if (id == kSaveDialogTypeId && code == CBN_SELCHANGE) {
        const int sel = static_cast<int>(SendDlgItemMessageA(hwnd, id, CB_GETCURSEL, 0, 0));
        // Stored in the caller's structure, where Fill reads it for the new filter and where the
        // caller finds the last chosen type afterwards, even after a cancel.
        run->ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
        Fill(hwnd, *run);
        // The name box has the keyboard first, as a person usually types or pastes a name.
        SetFocus(GetDlgItem(hwnd, kSaveDialogFileNameId));
        return FALSE;
    }
    if (id == kOpenDialogListId) {
        const int sel =
            static_cast<int>(SendDlgItemMessageA(hwnd, kOpenDialogListId, LB_GETCURSEL, 0, 0));
        // Only files go into the name box. Selecting a folder leaves its text alone, so a folder's
        // bracketed label never ends up there as a name.
        if (code == LBN_SELCHANGE && sel >= 0 && sel < static_cast<int>(run->entries.size()) &&
            !FolderEntry(*run, sel))
            SetDlgItemTextA(hwnd, kSaveDialogFileNameId, run->entries[sel].c_str());
        if (code == LBN_DBLCLK)
            OpenEntry(hwnd, *run, sel);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
    if (id == IDOK) {
        // Enter in the list opens the selected entry, as a double click would.
        if (GetFocus() == GetDlgItem(hwnd, kOpenDialogListId))
            OpenEntry(
                hwnd, *run,
                static_cast<int>(SendDlgItemMessageA(hwnd, kOpenDialogListId, LB_GETCURSEL, 0, 0)));
        else
            Accept(hwnd, *run);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

// Builds the type list and the starting folder, then runs the dialog modally. run and t are locals
// that the dialog uses through pointers, so both must live until it returns.
BOOL GetOpenFileNameA(OPENFILENAMEA* ofn) {
    if (!ofn)
        return FALSE;
    OpenRun run{ofn, {}, {}, {}};
    // The filter is a row of zero-terminated strings in pairs, description then patterns, closed
    // by an empty string. "Text\0*.txt;*.log\0\0" gives one type with two patterns. Each + 1 steps
    // over a terminator.
    for (const char* p = ofn->lpstrFilter; p && *p;) {
        FileType type;
        type.description = p;
        p += type.description.size() + 1;
        // A description without patterns ends the list and is dropped.
        if (!*p)
            break;
        std::string patterns = p;
        p += patterns.size() + 1;
        // For "*.txt;*.log", 11 characters long, the pieces are 0 to 5 and 6 to 11; start then
        // becomes 12 and the loop ends. Empty pieces, as from a doubled semicolon, are skipped.
        for (size_t start = 0; start <= patterns.size();) {
            size_t end = patterns.find(';', start);
            if (end == std::string::npos)
                end = patterns.size();
            // "*.*" means every file, but fnmatch would demand a dot in the name. Left out, it
            // leaves a type that names nothing else without patterns, and Matches then accepts
            // everything.
            if (end > start && patterns.substr(start, end - start) != "*.*")
                type.patterns.push_back(patterns.substr(start, end - start));
            start = end + 1;
        }
        run.types.push_back(type);
    }
    // An index out of range selects the first type, so from here on 0 occurs only when there are
    // no types.
    if (ofn->nFilterIndex == 0 || ofn->nFilterIndex > run.types.size())
        ofn->nFilterIndex = run.types.empty() ? 0 : 1;
    // An initial folder that is missing or isn't a folder is ignored in favour of the current
    // directory, and the root is the last resort.
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir &&
        IsDirectory(ToNativePath(ofn->lpstrInitialDir))) {
        run.folder = ToNativePath(ofn->lpstrInitialDir);
    } else {
        char cwd[4096];
        run.folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    // ParentOf and Join rely on this form; the size check keeps the root from being emptied.
    while (run.folder.size() > 1 && run.folder.back() == '/')
        run.folder.pop_back();

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = ofn->lpstrTitle ? ofn->lpstrTitle : kOpenDialogCaption;
    t.cx = 280;
    t.cy = 170;
    // clang-format off
    t.items = {
        {"STATIC",   "Look in: " + run.folder, kOpenDialogFolderId, SS_LEFT | WS_VISIBLE, 0, 7, 7, 266, 10},
        {"LISTBOX",  "", kOpenDialogListId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 0, 7, 20, 266, 102},
        {"STATIC",   "File &name:", -1, SS_LEFT | WS_VISIBLE, 0, 7, 130, 50, 8},
        {"EDIT",     "", kSaveDialogFileNameId, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 60, 128, 158, 14},
        {"STATIC",   "Files of &type:", -1, SS_LEFT | WS_VISIBLE, 0, 7, 150, 50, 8},
        {"COMBOBOX", "", kSaveDialogTypeId, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0, 60, 148, 158, 60},
        {"BUTTON",   "&Open", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 223, 128, 50, 14},
        {"BUTTON",   "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 223, 147, 50, 14},
    };
    // clang-format on
    const INT_PTR result = DialogBoxIndirectParamA(ofn->hInstance, &t, ofn->hwndOwner, OpenProc,
                                                   reinterpret_cast<LPARAM>(&run));
    // Only IDOK, which Choose sends after the path has been handed back, counts as success.
    return result == IDOK ? TRUE : FALSE;
}
