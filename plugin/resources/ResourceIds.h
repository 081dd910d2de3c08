// Control identifiers of the plug-in's dialogs, shared by the templates and the dialog classes.
#pragma once

namespace ids {

constexpr int kStatic = -1;  // labels and group boxes, which nothing refers to

// Preferences dialog.
constexpr int kOutputFolder = 1037;
constexpr int kBrowse = 1038;
constexpr int kFileFormat = 1043;
constexpr int kThumbnail = 1044;
constexpr int kIbmPc = 1046;
constexpr int kMacintosh = 1047;
constexpr int kMakeSubfolders = 1048;

// TIFF Options dialog.
constexpr int kTiffIbmPc = 1027;
constexpr int kTiffMacintosh = 1028;
constexpr int kTiffThumbnail = 1029;

// Page range dialog.
constexpr int kOptions = 1051;
constexpr int kAll = 1052;
constexpr int kCurrentPage = 1053;
constexpr int kPages = 1054;
constexpr int kFromPage = 1055;
constexpr int kToPage = 1056;

// Thumbnail display preferences dialog.
constexpr int kShowThumbnails = 1057;
constexpr int kDontShowThumbnails = 1058;
constexpr int kShowThumbnailsBelow = 1059;
constexpr int kThumbnailLimit = 1061;
constexpr int kThumbnailUnit = 1062;

// The tool window's bitmaps, each button's pressed picture drawn sunken.
constexpr unsigned kCloseBitmap = 121;
constexpr unsigned kClosePressedBitmap = 108;
constexpr unsigned kRollUpBitmap = 110;
constexpr unsigned kRollUpPressedBitmap = 123;
constexpr unsigned kUnrollBitmap = 109;
constexpr unsigned kUnrollPressedBitmap = 122;
constexpr unsigned kPrefsBitmap = 130;
constexpr unsigned kPrefsPressedBitmap = 129;
constexpr unsigned kSaveBitmap = 116;
constexpr unsigned kSavePressedBitmap = 117;
constexpr unsigned kSaveDisabledBitmap = 118;
constexpr unsigned kDotPatternBitmap = 120;        // 8 x 8
constexpr unsigned kMissingThumbnailBitmap = 131;  // 55 x 37
// The rows' pointing hand, hot spot (13, 10).
constexpr unsigned kPointingHandCursor = 123;

}  // namespace ids
