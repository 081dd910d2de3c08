/*
 * Lays out the dialog that chooses between all pages, the current page and a range given by two
 * edit fields. The template is pure data, filled in once on the first call and returned by
 * reference afterwards. Nothing here selects a button or fills a field.
 */
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/TemplateItem.h"

using namespace resources;

namespace {

// Each radio button is a group of its own; the dialog keeps them exclusive.
constexpr DWORD kLoneRadio = BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP;
// ES_NUMBER refuses typed non-digits but not pasted text, and sets no range; ES_NOHIDESEL keeps
// the selection visible while the focus is elsewhere.
constexpr DWORD kPageEdit = ES_NUMBER | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_NOHIDESEL;

}  // namespace

const DialogTemplate& pageRangeTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.style = kCaptionedModal;
        t.cx = 186;
        t.cy = 95;
        t.caption = "Orlenta Process Current File";
        // The group box covers x 8 to 123, so the fields, ending at 113, stay inside it and the
        // buttons at 129 clear it.
        t.items = {
            item("BUTTON", "OK", IDOK, kDefaultButton, 129, 7, 50, 14),
            item("BUTTON", "Cancel", IDCANCEL, kPushButton, 129, 24, 50, 14),
            item("BUTTON", "Options...", ids::kOptions, kPushButton, 129, 74, 50, 14),
            item("BUTTON", "Page Range", ids::kStatic, kGroupBox, 8, 9, 115, 73),
            item("BUTTON", "All", ids::kAll, kLoneRadio, 15, 20, 36, 10),
            item("BUTTON", "Current Page", ids::kCurrentPage, kLoneRadio, 15, 33, 62, 10),
            item("BUTTON", "Pages", ids::kPages, kLoneRadio, 15, 46, 36, 10),
            item("STATIC", "From:", ids::kStatic, kLabel, 13, 63, 18, 8),
            item("EDIT", "", ids::kFromPage, kPageEdit, 37, 60, 25, 14),
            item("STATIC", "To:", ids::kStatic, kLabel, 70, 63, 12, 8),
            item("EDIT", "", ids::kToPage, kPageEdit, 88, 60, 25, 14),
        };
        return t;
    }();
    return tmpl;
}
