/*
 * Builds the about box's template, a single line of text, on the first call and returns that same
 * static object from then on.
 */
#include "plugin/resources/DialogTemplates.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/TemplateItem.h"

using resources::item;

const DialogTemplate& aboutBoxTemplate() {
    static const DialogTemplate tmpl = [] {
        DialogTemplate t;
        // No caption and no buttons: the keyboard closes it.
        t.style = WS_POPUP | DS_MODALFRAME | DS_SETFONT;
        t.cx = 187;
        t.cy = 54;
        // The label spans 60 to 122 of 187 units, so 65 remain on its right.
        t.items = {item("STATIC", "Orlenta 1.1", ids::kStatic, resources::kLabel, 60, 13, 62, 8)};
        return t;
    }();
    return tmpl;
}
