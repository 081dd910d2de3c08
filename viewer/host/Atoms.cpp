/*
 * Numbers strings through two structures kept in step: a map from text to atom and a vector whose
 * index is the atom. Slot 0 is taken from the start, so the first string gets 1.
 */
#include "viewer/host/Atoms.h"

#include "sdk/HostException.h"

namespace viewer {

ASAtom AtomTable::intern(const std::string& text) {
    if (auto it = byText_.find(text); it != byText_.end()) {
        return it->second;
    }
    // The last atom given is 65535; at 65536 entries the cast below would wrap to 0, "no atom".
    if (texts_.size() > 0xFFFF) {
        throw ASException(kASErrGeneral, "the host's atom table is full");
    }
    auto atom = static_cast<ASAtom>(texts_.size());
    texts_.push_back(text);
    byText_.emplace(text, atom);
    return atom;
}

bool AtomTable::find(const std::string& text, ASAtom* atom) const {
    auto it = byText_.find(text);
    if (it == byText_.end()) {
        return false;
    }
    if (atom != nullptr) {
        *atom = it->second;
    }
    return true;
}

const char* AtomTable::text(ASAtom atom) const {
    if (atom == ASAtomNull || atom >= texts_.size()) {
        return nullptr;
    }
    return texts_[atom].c_str();
}

}  // namespace viewer
