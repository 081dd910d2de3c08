/*
 * Lays out the preferences dialog: file format and byte order in the upper box, the output folder
 * and the extraction check boxes below it. The template is built once, on the first call, and
 * holds no settings; the format list and folder box start empty. Controls that code must reach
 * have identifiers of their own, while labels and group boxes share kStatic.
 */
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/TemplateItem.h"

using namespace resources;

namespace {

// Each byte-order button is a group of its own; the dialog keeps them exclusive.
constexpr DWORD kLoneRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// CBS_SORT orders the entries by their text, so an entry's index need not match the order in which
// it was added.
constexpr DWORD kFormatList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;
// The folder is set through "Browse..." only.
constexpr DWORD kFolderBox = ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;

}  // namespace

const DialogTemplate& preferencesTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.style = kCaptionedModal;
        t.cx = 320;
        t.cy = 135;
        t.caption = "Orlenta Preferences";
        // The format list's height of 72 includes its dropped-down part, not just the closed
        // field. The byte-order box, x 194 to 270 and y 16 to 50, lies within the file-format box,
        // which ends at 315 and 62, so moving one means checking the other.
        t.items = {
            item("BUTTON", "OK", IDOK, kDefaultButton, 207, 114, 50, 14),
            item("BUTTON", "Cancel", IDCANCEL, kPushButton, 261, 114, 50, 14),
            item("BUTTON", "File Format", ids::kStatic, kGroupBox, 5, 6, 310, 56),
            item("STATIC", "File Format:", ids::kStatic, kLabel, 12, 23, 37, 8),
            item("COMBOBOX", "", ids::kFileFormat, kFormatList, 57, 21, 93, 72),
            item("BUTTON", "Thumbnail", ids::kThumbnail, kCheckBox, 13, 40, 49, 10),
            item("BUTTON", "Byte Order", ids::kStatic, kGroupBox, 194, 16, 76, 34),
            item("BUTTON", "IBM PC", ids::kIbmPc, kLoneRadio, 201, 26, 40, 10),
            item("BUTTON", "Macintosh", ids::kMacintosh, kLoneRadio, 201, 37, 49, 10),
            item("STATIC", "Output Folder:", ids::kStatic, kLabel, 9, 75, 46, 8),
            item("EDIT", "", ids::kOutputFolder, kFolderBox, 62, 73, 191, 14),
            item("BUTTON", "Browse...", ids::kBrowse, kPushButton, 262, 73, 44, 14),
            item("BUTTON", "Make Subfolders", ids::kMakeSubfolders, kCheckBox, 80, 94, 69, 10),
            item("BUTTON", "Images in Forms", ids::kImagesInForms, kCheckBox, 155, 94, 69, 10),
            item("BUTTON", "Inline Images", ids::kInlineImages, kCheckBox, 230, 94, 60, 10),
        };
        return t;
    }();
    return tmpl;
}
