// More handles of a document's file, each with its own MuPDF document and so its own
// cross-reference table. MuPDF rebuilds a handle's table at most once, when an object cannot
// be found where the table says (repair); a rebuilt table may give an object number another
// meaning than the file's own table gave it, or none. An element keeps the meaning of the
// table it was made from: it is read through a handle whose table is in the same state.
#pragma once

#include <string>

#include "viewer/pdf/DocumentRef.h"
#include "viewer/pdf/FileStream.h"

namespace viewer::pdf {

// Whether MuPDF has rebuilt doc's table, when opening it or since.
bool tableRebuilt(const pdf_document* doc);

// Another handle of the file read through fd, in the calling thread's context, opened with the
// password the first handle was opened with. Throws PdfError when it cannot be opened or the
// password no longer opens it.
DocumentRef openSecondHandle(int fd, DescriptorOwnership ownership, const std::string& password);

// A handle whose table is the file's own, for the elements made before MuPDF rebuilt the first
// handle's table: opened when first needed, and again when a read through it rebuilt its table,
// a few times at most. One thread's at a time, like the first handle.
class UnrepairedHandle {
  public:
    // fd: the first handle's descriptor, open while that handle is; -1 when it has none.
    UnrepairedHandle(int fd, std::string password);

    // Null when no such handle can be had: no descriptor, one opened now is rebuilt already
    // (then the first handle's was too when it was opened, and no element needs this one), or
    // reads through them rebuilt kMostRebuiltByReads handles (the first handle reads the rest).
    // Throws PdfLimitError when the memory budget refuses any of it, and then tries again on
    // the next call. The caller holds the first handle, so that its descriptor is open.
    DocumentRef get();

  private:
    int fd_;
    std::string password_;
    DocumentRef doc_;
    // A handle could not be opened, or opened rebuilt, or reads rebuilt too many.
    bool unavailable_ = false;
    int rebuiltByReads_ = 0;
    static constexpr int kMostRebuiltByReads = 3;
};

// The handle to read what was made from doc's table in the state fromRebuiltTable: doc, or
// unrepaired's handle for what was made before doc's table was rebuilt (doc when unrepaired is
// null or gives none). Throws as UnrepairedHandle::get does.
DocumentRef handleFor(const DocumentRef& doc, UnrepairedHandle* unrepaired, bool fromRebuiltTable);

}  // namespace viewer::pdf
