/*
 * Lays out the dialog that decides whether thumbnails are shown: yes, no, or just for images below
 * a limit made of a number and a unit. The template is built once, on the first call, and the unit
 * list and limit field start empty.
 */
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/TemplateItem.h"

using namespace resources;

namespace {

// Each choice is a group of its own; the dialog keeps the three exclusive.
constexpr DWORD kLoneRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// ES_NUMBER stops typed non-digits, not pasted ones, so the text may still fail to be a number.
constexpr DWORD kLimitBox = ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// Sorted by text, so a unit is better recognised by its text or item data than by the position it
// was added at.
constexpr DWORD kUnitList = CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP;

}  // namespace

const DialogTemplate& thumbnailPrefsTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.style = kCaptionedModal;
        t.cx = 233;
        // The unit list starts at 34 and is 43 high, reaching 77; that height counts the
        // dropped-down part, which Windows shows as a popup that may extend past the dialog's
        // edge.
        t.cy = 74;
        // The same caption as in preferencesTemplate(), so the title does not tell the two dialogs
        // apart.
        t.caption = "Orlenta Preferences";
        // clang-format off
        t.items = {
            item("BUTTON",   "OK",                     IDOK,                      kDefaultButton, 126, 56,  50, 14),
            item("BUTTON",   "Cancel",                 IDCANCEL,                  kPushButton,    180, 56,  50, 14),
            item("BUTTON",   "",                       ids::kStatic,              kGroupBox,        2,  4, 229, 47),
            item("BUTTON",   "Show  thumbnails",       ids::kShowThumbnails,      kLoneRadio,       6, 12,  70, 10),
            item("BUTTON",   "Don't show thumbnails",  ids::kDontShowThumbnails,  kLoneRadio,       6, 24,  87, 10),
            item("BUTTON",   "Show  thumbnails for images less than",
                                                       ids::kShowThumbnailsBelow, kLoneRadio,       6, 35, 135, 10),
            item("EDIT",     "",                       ids::kThumbnailLimit,      kLimitBox,      150, 33,  40, 14),
            item("COMBOBOX", "",                       ids::kThumbnailUnit,       kUnitList,      192, 34,  33, 43),
        };
        // clang-format on
        return t;
    }();
    return tmpl;
}
