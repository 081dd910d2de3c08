/*
 * Asks the document's own file system for the path and returns it as a std::string.
 */
#include "plugin/host/DocumentPath.h"

#include "sdk/HostCalls.h"

std::string documentPath(PDDoc doc) {
    ASFile file = PDDocGetFile(doc);
    ASFileSys fileSys = ASFileGetFileSys(file);
    ASPathName path = ASFileAcquirePathName(file);
    char* text = ASFileSysDIPathFromPath(fileSys, path, nullptr);
    // Copied before ASfree releases the text; null becomes an empty path.
    std::string copy = text != nullptr ? text : "";
    ASfree(text);
    ASFileSysReleasePath(fileSys, path);
    return copy;
}
