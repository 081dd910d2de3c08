/*
 * Lays out the small dialog for TIFF byte order and thumbnail, built once on the first call and
 * shared by later ones.
 */
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/TemplateItem.h"

using namespace resources;

const DialogTemplate& tiffOptionsTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        t.style = kCaptionedModal;
        t.cx = 150;
        t.cy = 62;
        t.caption = "TIFF Options";
        // Macintosh carries no WS_GROUP and so joins the group IBM PC opens; the WS_GROUP on
        // Thumbnail ends it. Inserting a control between them, or dropping either flag, changes
        // which buttons clear each other and where the arrow keys move.
        t.items = {
            item("BUTTON", "OK", IDOK, kDefaultButton, 92, 7, 50, 14),
            item("BUTTON", "Cancel", IDCANCEL, kPushButton, 92, 24, 50, 14),
            item("BUTTON", "Byte Order", ids::kStatic, kGroupBox, 6, 2, 63, 35),
            // One group of two: the system keeps these exclusive.
            item("BUTTON", "IBM PC", ids::kTiffIbmPc, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP,
                 12, 12, 40, 10),
            item("BUTTON", "Macintosh", ids::kTiffMacintosh, BS_AUTORADIOBUTTON, 12, 24, 49, 10),
            item("BUTTON", "Thumbnail", ids::kTiffThumbnail, kCheckBox | WS_GROUP, 6, 39, 49, 10),
        };
        return t;
    }();
    return tmpl;
}
