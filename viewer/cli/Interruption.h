// SIGINT and SIGTERM end an extraction run cleanly: the files being written are removed, one
// line on standard error says how many files were completed and where, and the process exits
// with 128 + the signal (130, 143). Nothing else runs, so the preferences are not written.
// A private preferences folder made for the run is removed.
#pragma once

#include <string>

namespace viewer::cli {

class InterruptGuard {
  public:
    // Installs the handlers; outputFolder names where the files go until the document folder
    // is known. newLineFirst: a progress bar may be standing on the last line.
    InterruptGuard(const std::string& outputFolder, bool newLineFirst);
    // Puts the earlier handlers back.
    ~InterruptGuard();
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    // The folder the run writes into, once the plug-in has made it.
    static void setDocumentFolder(const std::string& folder);
    // A private preferences folder to remove as well (see PrivatePreferences); "" for none.
    static void setScratchFolder(const std::string& folder);
};

}  // namespace viewer::cli
