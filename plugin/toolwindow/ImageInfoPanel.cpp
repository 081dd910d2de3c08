/*
 * Paints the selected image's properties as text at fixed positions. A table pairs each position
 * with a fixed label or with one of the panel's strings, and OnPaint walks it. Whoever assigns the
 * strings must call repaintNow afterwards, since assigning alone paints nothing.
 */
#include "plugin/toolwindow/ImageInfoPanel.h"

#include <cstring>

#include "plugin/toolwindow/SharedWindowClass.h"

namespace {

// Each entry sets either field or label. The member pointer lets a constant table name a string
// that is read from the panel only when it paints.
struct PlacedText {
    const std::string ImageInfoPanel::*field;  // null for a fixed label
    const char* label;
    int x, y;
};

// clang-format off
const PlacedText kTexts[] = {
    {nullptr,                          "Width:",  7,  4},
    {&ImageInfoPanel::widthText,       nullptr,   39, 4},
    {nullptr,                          ":",       84, 4},
    {&ImageInfoPanel::xResolutionText, nullptr,   91, 4},
    {nullptr,                          "Height:", 4,  17},
    {&ImageInfoPanel::heightText,      nullptr,   39, 17},
    {nullptr,                          ":",       84, 17},
    {&ImageInfoPanel::yResolutionText, nullptr,   91, 17},
    {nullptr,                          "Color:",  9,  30},
    {&ImageInfoPanel::colorText,       nullptr,   39, 30},
};
// clang-format on

}  // namespace

BEGIN_MESSAGE_MAP(ImageInfoPanel, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

ImageInfoPanel::ImageInfoPanel() {
    LOGFONTA description;
    std::memset(&description, 0, sizeof description);
    description.lfHeight = 12;
    std::strcpy(description.lfFaceName, "Arial");
    font_.CreateFontIndirect(&description);
}

BOOL ImageInfoPanel::create(const RECT& rect, CWnd* parent, UINT id) {
    controlId = id;
    return CreateEx(0, sharedWindowClass(), "", WS_CHILD, rect, parent, id);
}

void ImageInfoPanel::clear() {
    widthText.clear();
    heightText.clear();
    colorText.clear();
    xResolutionText.clear();
    yResolutionText.clear();
    repaintNow();
}

void ImageInfoPanel::repaintNow() {
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void ImageInfoPanel::OnPaint() {
    CPaintDC dc(this);
    CFont* oldFont = dc.SelectObject(&font_);
    dc.SetBkMode(OPAQUE);
    dc.SetBkColor(GetSysColor(COLOR_BTNFACE));
    for (const PlacedText& t : kTexts) {
        // The two branches differ in kind, so the result is a temporary copy; binding it to the
        // const reference keeps it alive for this pass.
        const std::string& text = t.field != nullptr ? this->*t.field : std::string(t.label);
        if (!text.empty()) {
            dc.TextOut(t.x, t.y, text);
        }
    }
    // The device context must not still hold font_ when it is given back.
    dc.SelectObject(oldFont);
}
