// The records behind the handles that the host hands to plug-ins. Plug-ins see only pointers;
// the host owns every record and keeps it alive as long as its handle may be used.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "sdk/CoreTypes.h"
#include "viewer/pdf/DecodeAhead.h"
#include "viewer/pdf/PdfDocument.h"

struct ExtensionRec {
    std::string path;  // the module file
    ASAtom name = ASAtomNull;
};

struct ASCallbackRec {
    ExtensionID owner = nullptr;
    ASProc proc = nullptr;
};

struct ASFileSysRec {
    std::string name;
};

struct ASFileRec {
    std::string path;
};

struct ASPathNameRec {
    std::string path;
};

struct ASStmRec {
    std::unique_ptr<viewer::pdf::SampleStream> samples;
    const viewer::pdf::ImageElement* image = nullptr;  // whose samples these are
};

namespace viewer {

// Where an image element sits in the open document (see ImagePosition.h).
struct ImagePosition {
    int page = 0;   // one-based
    int image = 0;  // one-based
};

}  // namespace viewer

struct PDPageRec {
    PDDocRec* doc = nullptr;
    int index = 0;
    int refs = 0;         // acquisitions not yet released
    int contentRefs = 0;  // content acquisitions not yet released
    std::unique_ptr<viewer::pdf::PageContent> content;
    // The image elements of content entered in doc->imagePositions; empty until a problem
    // asks where an image is while the content is loaded.
    std::vector<const viewer::pdf::Element*> indexedImages;
    bool imagesIndexed = false;
};

struct PDDocRec {
    std::unique_ptr<viewer::pdf::PdfDocument> pdf;
    ASFileRec file;
    // One record per page, made on first use and kept while the document is open, so that a
    // handle stays valid however often the page is acquired and released.
    std::map<int, std::unique_ptr<PDPageRec>> pages;
    PDPageRec& page(int index);
    // Where each image element of the indexed pages sits, so that telling a problem's image
    // costs no walk of the pages (ImagePosition.cpp keeps it).
    // Every draw of an image, in drawing order (an image inside a form drawn again has several).
    std::unordered_map<const viewer::pdf::Element*, std::vector<viewer::ImagePosition>>
        imagePositions;
    // Form contents walked so far; the index is rebuilt when this has grown since it was made.
    std::uint64_t formsWalked = 0;
    std::uint64_t numberedAt = 0;  // formsWalked * 2 + (forms entered) of the index
    // Pages whose content was read ahead of the plug-in, for their images to be decoded
    // ahead; none of them acquired.
    std::set<int> readAhead;
    // Declared last: gone before the page contents its queue points into.
    std::unique_ptr<viewer::pdf::DecodeAhead> decodeAhead;
};

// The last drawing of the visible part of a page, kept until the page, the zoom, the scroll
// position or the window's size changes.
struct PageRendering {
    int pageIndex = -1;
    double zoom = 0;
    int left = 0, top = 0, right = 0, bottom = 0;  // the area drawn, in device units
    viewer::pdf::RgbRaster raster;
    bool valid = false;
};

struct AVPageViewRec {
    PDDocRec* doc = nullptr;
    int pageIndex = 0;
    double zoom = 1.0;
    // The main window's client area in device units, refreshed from the window on every use.
    AVRect aperture{0, 0, 800, 600};
    double scrollX = 0, scrollY = 0;  // device offset of the aperture's top-left corner
    int drawCount = 0;
    int renderCount = 0;  // how often the page was drawn afresh
    std::vector<AVRect> invertedRects;
    PageRendering rendering;
};

struct AVDocRec {
    PDDocRec pdDoc;
    AVPageViewRec view;
};

struct AVMenuItemRec;

struct AVMenuRec {
    std::string title;
    std::string name;
    ExtensionID owner = nullptr;
    std::vector<AVMenuItemRec*> items;
    int refs = 0;
};

struct AVMenuItemRec {
    std::string title;
    std::string name;
    AVMenu submenu = nullptr;
    ExtensionID owner = nullptr;
    ASCallback execute = nullptr;
    void* executeData = nullptr;
    AVComputeEnabledProc computeEnabled = nullptr;
    void* computeEnabledData = nullptr;
    int refs = 0;
};

struct AVMenubarRec {
    std::vector<AVMenuRec*> menus;
};

struct AVWindowRec {
    ASInt32 layer = 0;
    ASUns32 flags = 0;
    ExtensionID owner = nullptr;
    HWND platformThing = nullptr;
};

struct HCURSOR__;

struct AVCursorRec {
    ASInt32 id = 0;  // the standard cursor's number, -1 for a cursor set by other means
    HCURSOR__* platform = nullptr;
};

// Content elements are the PDF layer's own objects, seen through opaque handles.
namespace viewer {

inline PDEObject toHandle(const pdf::Element* e) {
    return reinterpret_cast<PDEObject>(const_cast<pdf::Element*>(e));
}
inline PDEContent toHandle(const pdf::PageContent* c) {
    return reinterpret_cast<PDEContent>(const_cast<pdf::PageContent*>(c));
}
inline PDEColorSpace toHandle(const pdf::ColorSpaceDesc* cs) {
    return reinterpret_cast<PDEColorSpace>(const_cast<pdf::ColorSpaceDesc*>(cs));
}
inline pdf::Element* fromHandle(PDEObject o) {
    return reinterpret_cast<pdf::Element*>(o);
}
inline pdf::PageContent* fromHandle(PDEContent c) {
    return reinterpret_cast<pdf::PageContent*>(c);
}
inline const pdf::ColorSpaceDesc* fromHandle(PDEColorSpace cs) {
    return reinterpret_cast<const pdf::ColorSpaceDesc*>(cs);
}

}  // namespace viewer
