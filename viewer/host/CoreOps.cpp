// Core: atoms, callbacks, table lookup and the host's configuration.
#include <cstdint>
#include <string>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"

namespace viewer::hostops {

namespace {

// Raises for null before a std::string is built from it, naming the operation in the message.
std::string checkedText(const char* text, const char* op) {
    if (text == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no string");
    }
    return text;
}

}  // namespace

// Adds the string to the table when it is new, unlike ASAtomExistsForString, which only looks it
// up.
ASAtom ASAtomFromString(const char* name) {
    return HostApp::instance().atoms().intern(checkedText(name, "ASAtomFromString"));
}

ASBool ASAtomExistsForString(const char* name, ASAtom* atom) {
    return HostApp::instance().atoms().find(checkedText(name, "ASAtomExistsForString"), atom)
               ? kASTrue
               : kASFalse;
}

const char* ASAtomGetString(ASAtom atom) {
    return HostApp::instance().atoms().text(atom);
}

ASCallback ASCallbackCreate(ExtensionID extension, ASProc proc) {
    return HostApp::instance().newCallback(extension, proc);
}

void ASCallbackDestroy(ASCallback callback) {
    HostApp::instance().destroyCallback(callback);
}

// Gives null both for an unknown table name and for a version newer than the table's.
HFT ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    return HostApp::instance().table(name, version);
}

void* ASGetConfiguration(ASAtom key) {
    HostApp& app = HostApp::instance();
    const char* text = app.atoms().text(key);
    // The null test must come first, since an unknown atom has no text to compare.
    if (text != nullptr && std::string(text) == "CanEdit") {
        // The answer is a number carried in the pointer, not an address to follow. Editing off
        // therefore gives null, the same as an unknown key.
        return reinterpret_cast<void*>(static_cast<std::uintptr_t>(app.config().canEdit ? 1 : 0));
    }
    return nullptr;
}

}  // namespace viewer::hostops
