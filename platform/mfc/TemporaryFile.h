// A file written under a temporary name in the folder of its final name and closed into that
// name only when complete, so that a file under the final name is always a whole one. Until
// then it is tracked by PendingFiles, and an interruption can remove it.
//
//     CTemporaryFile file;
//     file.Create(path);      // on failure the first Write throws, as with CFile::Open
//     ... file.Write(...) ...
//     file.CloseIntoPlace();  // throws on failure; the temporary file is then gone
//
// Destroying the object before CloseIntoPlace (a file error, a host error) removes the file.
#pragma once

#include <string>

#include "platform/mfc/File.h"
#include "platform/mfc/MfcExport.h"

class MFC_API CTemporaryFile : public CFile {
  public:
    // countsAsOutput: whether closing into place adds to CompletedFileCount. A run's own files
    // do; a program's settings file does not.
    explicit CTemporaryFile(bool countsAsOutput = true);
    // Removes a file not closed into place.
    ~CTemporaryFile() override;

    // Creates a new, empty file for writing beside finalName (whose folder must exist), named
    // "." + the final name's last component + "." + six random characters + ".tmp". It is
    // created exclusively and never through a symbolic link: nothing that exists is opened or
    // replaced. Returns false and fills error when it cannot be created, or when finalName is
    // taken by something a file may not replace (a folder, a device); the object then stays
    // closed, and a later Write fails with CFileException::invalidFile.
    bool Create(const std::string& finalName, CFileException* error = nullptr);

    // Closes the file and renames it to the final name, replacing a file (or a symbolic link)
    // of that name. Throws CFileException when either fails; the temporary file is removed.
    void CloseIntoPlace();

    // Closes and removes the temporary file, if there is one. Never fails.
    void Discard() noexcept;

    // The temporary file's path while there is one; empty otherwise.
    const std::string& GetTemporaryPath() const { return temporaryPath_; }

  private:
    bool countsAsOutput_;
    std::string finalPath_;      // the file system's form of the final name
    std::string temporaryPath_;  // likewise
    int pendingSlot_ = -1;
};
