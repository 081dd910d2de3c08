// A file written in the folder of its final name and closed into that name only when
// complete, so that a file under the final name is always a whole one. Where the file system
// allows, it is written unnamed: no name in the folder shows it, and it vanishes by itself if
// never closed into place, however the process ends; to replace a file it is named beside it
// only once complete. Otherwise it is written under a temporary name beside it. A named file is
// tracked by PendingFiles until it is in place, so that an interruption can remove it.
//
//     CTemporaryFile file;
//     file.Create(path);      // on failure the first Write throws, as with CFile::Open
//     ... file.Write(...) ...
//     file.CloseIntoPlace();  // throws on failure; the temporary file is then gone
//
// Destroying the object before CloseIntoPlace (a file error, a host error) removes the file.
#pragma once

#include <functional>
#include <string>

#include "platform/mfc/File.h"
#include "platform/mfc/MfcExport.h"

// Told each time a file that counts as output has been closed into place, on the thread that
// closed it, as the shell announces what changed: the host application learns from it that a
// file it was asked for now exists. Null to stop.
MFC_API void SetPlacedFileObserver(std::function<void()> observer);

class MFC_API CTemporaryFile : public CFile {
  public:
    // countsAsOutput: whether closing into place adds to CompletedFileCount. A run's own files
    // do; a program's settings file does not.
    explicit CTemporaryFile(bool countsAsOutput = true);
    // Removes a file not closed into place.
    ~CTemporaryFile() override;

    // Creates a new, empty file for reading and writing in the folder of finalName (which must
    // exist): unnamed when the file system can, else named "." + the final name's last
    // component + "." + six random characters + ".tmp". It is created exclusively and never
    // through a symbolic link: nothing that exists is opened or replaced. Returns false and
    // fills error when it cannot be created, or when finalName is taken by something a file may
    // not replace (a folder, a device); the object then stays closed, and a later Write fails
    // with CFileException::invalidFile.
    bool Create(const std::string& finalName, CFileException* error = nullptr);

    // Closes the file and gives it the final name, replacing a file (or a symbolic link) of
    // that name in one step. Throws CFileException when either fails; the file is then gone.
    void CloseIntoPlace();

    // Closes and removes the temporary file, if there is one. Never fails.
    void Discard() noexcept;

    // The temporary file's path while there is one; empty otherwise, and so while the file is
    // unnamed.
    const std::string& GetTemporaryPath() const { return temporaryPath_; }

  private:
    // Creates the named temporary file; false with error filled when it cannot.
    bool createNamed(CFileException* error);
    // Names the open unnamed file under a temporary name, to be renamed over what has the
    // final name. Throws, having discarded the file, when it cannot.
    void nameTemporarily();

    bool countsAsOutput_;
    bool unnamed_ = false;       // open and nameless, as Create left it
    std::string finalPath_;      // the file system's form of the final name
    std::string temporaryPath_;  // likewise
    int pendingSlot_ = -1;
};
