// The plug-in's page range and preferences dialogs as the command line answers them: their
// captions, control identifiers and the steps a person takes in them.
#pragma once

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

}  // namespace viewer::cli
