/*
 * Supplies path helpers for file dialogs: a directory test, cleaning of a typed name, and filling
 * an OPENFILENAMEA with the chosen path.
 */
#include "platform/win/detail/FileDialogs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

#include "platform/win/WinShell.h"

namespace winsys {

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string TypedName(const std::string& typed) {
    std::string name = ToNativePath(typed);
    // Trims after the conversion, so a name of spaces alone ends up empty.
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    while (!name.empty() && name.front() == ' ')
        name.erase(name.begin());
    return name;
}

bool ReturnChosenPath(OPENFILENAMEA* ofn, const std::string& path) {
    // The extra byte is the terminating null. A path that does not fit fails before the structure
    // is changed.
    if (!ofn->lpstrFile || path.size() + 1 > ofn->nMaxFile)
        return false;
    std::memcpy(ofn->lpstrFile, path.c_str(), path.size() + 1);
    // Without a slash, npos + 1 wraps to 0, the start of the path.
    const size_t nameAt = path.find_last_of('/') + 1;
    ofn->nFileOffset = static_cast<WORD>(nameAt);
    const size_t dot = path.find_last_of('.');
    // For "/a/b.txt" the name starts at 3 and the extension at 5. A dot that opens the name, as in
    // "/a/.rc", does not count, and the offset then points at the terminating null.
    ofn->nFileExtension =
        static_cast<WORD>(dot != std::string::npos && dot > nameAt ? dot + 1 : path.size());
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
        std::string title = path.substr(nameAt);
        title.resize(std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1));
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
    }
    return true;
}

}  // namespace winsys
