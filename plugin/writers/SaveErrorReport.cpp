/*
 * Turns a writer's one-byte result into an English sentence and shows it to the user.
 * reportSaveError leaves at once on success; otherwise it gets the sentence from saveErrorText and
 * passes it to the host's alert. The lookup keeps no state, so it can also be called on its own.
 */
#include "plugin/writers/SaveErrorReport.h"

#include "sdk/HostCalls.h"

std::string saveErrorText(std::uint8_t cause) {
    switch (cause) {
        case 1:
            return "An unspecified error occurred.";
        case 2:
            return "The file could not be located.";
        case 3:
            return "All or part of the path is invalid.";
        case 4:
            return "The permitted number of open files was exceeded.";
        case 5:
            return "The file could not be accessed.";
        case 6:
            return "There was an attempt to use an invalid file handle.";
        case 7:
            return "The current working directory cannot be removed.";
        case 8:
            return "There are no more directory entries.";
        case 9:
            return "There was an error trying to set the file pointer.";
        case 10:
            return "There was a hardware error.";
        case 11:
            return "SHARE.EXE was not loaded, or a shared region was locked.";
        case 12:
            return "There was an attempt to lock a region that was already locked.";
        case 13:
            return "The disk is full.";
        case 14:
            return "The end of file was reached.";
        case kSaveImageTooLarge:
            return "The image is too large for this file format.";
        case kSaveImageUnreadable:
            return "The image data cannot be read (unsupported depth or damaged data).";
        // Result 15, any other file error, has no case and gets this text. So would 0, which is
        // why success is sorted out before the lookup.
        default:
            return "An unknown error occurred.";
    }
}

void reportSaveError(SaveResult result) {
    if (result == kSaveWritten) {
        return;
    }
    const std::string message =
        "Orlenta. There is error during saving a file:\n" + saveErrorText(result);
    // The string is a named local, so the pointer stays valid for the whole call.
    AVAlert(kAVIconError, message.c_str(), "OK", nullptr, nullptr, kASTrue);
}
