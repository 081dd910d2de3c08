// The plug-in's page range and preferences dialogs as the command line answers them: their
// captions, control identifiers and the steps a person takes in them.
#pragma once

#include <optional>
#include <string>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinMessages.h"

namespace viewer::cli {

// Control identifiers of the plug-in's dialogs.
inline constexpr int kOk = 1, kCancel = 2;
inline constexpr int kPageRangeOptions = 1051, kPageRangeAll = 1052, kPageRangeCurrent = 1053,
                     kPageRangePages = 1054, kPageRangeFrom = 1055, kPageRangeTo = 1056;
inline constexpr int kTiffIndex = 1;  // "Adobe Photoshop" sorts first
inline constexpr int kPrefsFormat = 1043, kPrefsThumbnail = 1044, kPrefsIbmPc = 1046,
                     kPrefsMacintosh = 1047, kPrefsBrowse = 1038, kPrefsSubfolders = 1048,
                     kPrefsFolder = 1037, kPrefsForms = 1049, kPrefsInline = 1050;
inline constexpr const char kPageRangeCaption[] = "Orlenta Process Current File";
inline constexpr const char kPreferencesCaption[] = "Orlenta Preferences";
inline constexpr const char kSaveErrorHeading[] = "Orlenta. There is error during saving a file:";
inline constexpr const char kFolderErrorHeading[] = "Cannot create the folder ";

// A step that sets a check box to the wanted state by clicking it when it differs.
Script::StepFn setCheck(int id, bool on);
// A step that sets the TIFF byte order, whatever format is chosen.
Script::StepFn setByteOrder(bool littleEndian);

// What the preferences dialog is to be changed to; what is not set stays as stored.
struct DialogPreferences {
    std::optional<bool> psd;
    std::optional<bool> littleEndian;
    std::optional<bool> thumbnail;
    std::optional<bool> subfolders;
    std::optional<bool> forms;
    std::optional<bool> inlineImages;
    std::optional<std::string> folder;  // chosen through the folder browser
};

// Queues what a person does to get there: waits for the page range dialog, opens the
// preferences dialog from it with "Options..." and makes the changes. The preferences dialog is
// then still open, for the caller to read and close.
void queuePreferenceChanges(const DialogPreferences& wanted, Script& script);

}  // namespace viewer::cli
