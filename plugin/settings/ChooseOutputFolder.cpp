/*
 * Runs the shell's folder browser and turns the picked item into a path string.
 */
#include "plugin/settings/ChooseOutputFolder.h"

#include "platform/win/WinShell.h"

namespace {

// The component library, initialised for the folder browser and released after it.
class ComponentLibrary {
  public:
    // A negative result means this call did not initialise the library, so it must not be undone.
    // A result of 1, already initialised on this thread, still needs its matching release.
    ComponentLibrary() : initialised_(CoInitialize(nullptr) >= 0) {}
    ~ComponentLibrary() {
        if (initialised_) {
            CoUninitialize();
        }
    }
    ComponentLibrary(const ComponentLibrary&) = delete;
    ComponentLibrary& operator=(const ComponentLibrary&) = delete;

  private:
    bool initialised_;
};

}  // namespace

std::optional<std::string> browseForOutputFolder(HWND owner) {
    // Declared first so that it is destroyed last, after the item list has been freed.
    ComponentLibrary library;
    char displayName[MAX_PATH] = {};
    BROWSEINFOA info{};
    info.hwndOwner = owner;
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = "Choose Output Folder";
    info.ulFlags = BIF_VALIDATE;
    info.lpfn = nullptr;

    LPITEMIDLIST chosen = SHBrowseForFolderA(&info);
    if (chosen == nullptr) {
        return std::nullopt;
    }
    char path[MAX_PATH] = {};
    const bool hasPath = SHGetPathFromIDListA(chosen, path) != FALSE;
    // The shell hands over ownership of the list, so it is freed before either return.
    CoTaskMemFree(chosen);
    if (!hasPath) {
        return std::nullopt;
    }
    return std::string(path);
}
