// The save-file dialog, headless: the folder it saves in, a file-name edit box, the type list
// from the filter, Save and Cancel. Honours the overwrite prompt and reports type changes to
// the caller's hook, as an explorer-style dialog does.
#include <sys/stat.h>
#include <unistd.h>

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

// Cleared at the start of each GetSaveFileNameA call, so after a FALSE result zero means the user
// cancelled or no structure was passed, and kBufferTooSmall that the path did not fit.
DWORD g_lastDialogError = 0;
constexpr DWORD kBufferTooSmall = 0x3003;
constexpr int kFolderTextId = 0x0441;

// Lives on the stack of GetSaveFileNameA and is reached through DWLP_USER while the modal dialog
// runs. The description at position i belongs to filter index i + 1.
struct SaveRun {
    OPENFILENAMEA* ofn;
    std::string folder;
    std::vector<std::string> descriptions;
};

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The hook runs only when both the flag and the pointer are set; otherwise the answer is 0.
UINT_PTR CallHook(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, OPENFILENAMEA* ofn) {
    if (!(ofn->Flags & OFN_ENABLEHOOK) || !ofn->lpfnHook)
        return 0;
    return ofn->lpfnHook(hwnd, message, wParam, lParam);
}

void Notify(HWND hwnd, UINT code, OPENFILENAMEA* ofn) {
    // The notification is a local, so the hook may use it only during the call. Its return value
    // is ignored.
    OFNOTIFYA n{{hwnd, 0, code}, ofn, nullptr};
    CallHook(hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n), ofn);
}

// Accepts the typed name: true when the dialog may close with it.
bool Accept(HWND hwnd, SaveRun& run) {
    OPENFILENAMEA* ofn = run.ofn;
    const std::string name = TypedName(user::Text(GetDlgItem(hwnd, kSaveDialogFileNameId)));
    if (name.empty())
        return false;
    // A name starting with a slash is taken as a full path, other names are relative to the folder
    // shown. Either way path holds a slash, so the search below always finds one.
    std::string path = name[0] == '/' ? name : run.folder + "/" + name;
    const size_t slash = path.find_last_of('/');
    const std::string base = path.substr(slash + 1);
    // Only the last component is searched for a dot, so dots in folder names do not count. With
    // the default extension "txt", "report" becomes "report.txt" while "report.v2" stays as it is.
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && base.find('.') == std::string::npos)
        path += std::string(".") + ofn->lpstrDefExt;
    // For "/a.txt" the slash is at 0 and the plain substring would be empty, so the root is named
    // explicitly. The extension went on the end, so slash still fits.
    const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
    const char* caption = ofn->lpstrTitle ? ofn->lpstrTitle : kSaveDialogCaption;
    if (!IsDirectory(dir)) {
        MessageBoxA(hwnd, (dir + "\nPath does not exist. Check the path and try again.").c_str(),
                    caption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // Typing a directory moves the dialog there and clears the name instead of saving; the dialog
    // stays open.
    if (IsDirectory(path)) {
        run.folder = path;
        SetDlgItemTextA(hwnd, kFolderTextId, ("Save in: " + run.folder).c_str());
        SetDlgItemTextA(hwnd, kSaveDialogFileNameId, "");
        return false;
    }
    if ((ofn->Flags & OFN_OVERWRITEPROMPT) && Exists(path)) {
        const int answer =
            MessageBoxA(hwnd, (path + " already exists.\nDo you want to replace it?").c_str(),
                        "Confirm Save As", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES)
            return false;
    }
    // Ends the dialog here with IDABORT and returns false, so that SaveProc does not also end it
    // with IDOK. GetSaveFileNameA then returns FALSE with the error code set.
    if (!ReturnChosenPath(ofn, path)) {
        g_lastDialogError = kBufferTooSmall;
        EndDialog(hwnd, IDABORT);
        return false;
    }
    return true;
}

INT_PTR SaveProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the pointer, which is why commands are ignored while run
    // is null.
    auto* run = reinterpret_cast<SaveRun*>(GetWindowLongPtrA(hwnd, DWLP_USER));
    if (message == WM_INITDIALOG) {
        run = reinterpret_cast<SaveRun*>(lParam);
        SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
        HWND types = GetDlgItem(hwnd, kSaveDialogTypeId);
        for (const std::string& d : run->descriptions)
            SendMessageA(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(d.c_str()));
        // The filter index counts from 1 and the list from 0, so filter index 2 selects entry 1.
        // The hook is called after this, when the list is already filled and selected.
        SendMessageA(types, CB_SETCURSEL, run->ofn->nFilterIndex - 1, 0);
        CallHook(hwnd, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(run->ofn), run->ofn);
        Notify(hwnd, CDN_INITDONE, run->ofn);
        return TRUE;
    }
    if (message != WM_COMMAND || !run)
        return FALSE;
    const int id = LOWORD(wParam);
    if (id == kSaveDialogTypeId && HIWORD(wParam) == CBN_SELCHANGE) {
        const int sel = static_cast<int>(SendMessageA(GetDlgItem(hwnd, id), CB_GETCURSEL, 0, 0));
        // Stored before the notification, so the hook finds the new type in the structure.
        run->ofn->nFilterIndex = static_cast<DWORD>(sel + 1);
        Notify(hwnd, CDN_TYPECHANGE, run->ofn);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(hwnd, IDCANCEL);
        return TRUE;
    }
    if (id == IDOK) {
        if (Accept(hwnd, *run))
            EndDialog(hwnd, IDOK);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

DWORD CommDlgExtendedError() {
    return g_lastDialogError;
}

BOOL GetSaveFileNameA(OPENFILENAMEA* ofn) {
    g_lastDialogError = 0;
    if (!ofn)
        return FALSE;
    SaveRun run{ofn, {}, {}};
    // The filter is a run of description and pattern pairs ending with an empty string:
    // "Text\0*.txt\0" yields "Text". Patterns are skipped, and a description without a pattern
    // ends the list.
    for (const char* p = ofn->lpstrFilter; p && *p;) {
        std::string description = p;
        p += description.size() + 1;
        if (!*p)
            break;
        p += std::strlen(p) + 1;
        run.descriptions.push_back(description);
    }
    // An index outside the list becomes 1, or 0 when there are no types; with two types, 3 becomes
    // 1.
    if (ofn->nFilterIndex == 0 || ofn->nFilterIndex > run.descriptions.size())
        ofn->nFilterIndex = run.descriptions.empty() ? 0 : 1;
    std::string initial = ofn->lpstrFile ? ToNativePath(ofn->lpstrFile) : "";
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        run.folder = ToNativePath(ofn->lpstrInitialDir);
    } else {
        char cwd[4096];
        run.folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
    }
    // A folder within lpstrFile wins over lpstrInitialDir and the working directory: "/tmp/a.txt"
    // gives the folder "/tmp" and the name "a.txt".
    if (const size_t slash = initial.find_last_of('/'); slash != std::string::npos) {
        run.folder = slash == 0 ? "/" : initial.substr(0, slash);
        initial = initial.substr(slash + 1);
    }
    // Trailing slashes go, but the root keeps its single one.
    while (run.folder.size() > 1 && run.folder.back() == '/')
        run.folder.pop_back();

    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.caption = ofn->lpstrTitle ? ofn->lpstrTitle : kSaveDialogCaption;
    t.cx = 280;
    t.cy = 86;
    t.items = {
        {"STATIC", "Save in: " + run.folder, kFolderTextId, SS_LEFT | WS_VISIBLE, 0, 7, 7, 266, 16},
        {"STATIC", "File &name:", -1, SS_LEFT | WS_VISIBLE, 0, 7, 30, 50, 8},
        {"EDIT", initial, kSaveDialogFileNameId,
         WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 60, 28, 158, 14},
        {"STATIC", "Save as &type:", -1, SS_LEFT | WS_VISIBLE, 0, 7, 50, 50, 8},
        {"COMBOBOX", "", kSaveDialogTypeId, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
         0, 60, 48, 158, 60},
        {"BUTTON", "&Save", IDOK, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 223, 28, 50, 14},
        {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP, 0, 223, 47, 50, 14},
    };
    const INT_PTR result = DialogBoxIndirectParamA(ofn->hInstance, &t, ofn->hwndOwner, SaveProc,
                                                   reinterpret_cast<LPARAM>(&run));
    // Cancelling, a buffer that is too small and a dialog that could not be created all give
    // FALSE.
    return result == IDOK ? TRUE : FALSE;
}
