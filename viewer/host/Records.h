// The records behind the handles that the host hands to plug-ins. Plug-ins see only pointers;
// the host owns every record and keeps it alive as long as its handle may be used.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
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

struct PDPageRec {
    PDDocRec* doc = nullptr;
    int index = 0;
    int refs = 0;         // acquisitions not yet released
    int contentRefs = 0;  // content acquisitions not yet released
    std::unique_ptr<viewer::pdf::PageContent> content;
};

struct PDDocRec {
    std::unique_ptr<viewer::pdf::PdfDocument> pdf;
    ASFileRec file;
    // One record per page, made on first use and kept while the document is open, so that a
    // handle stays valid however often the page is acquired and released.
    std::map<int, std::unique_ptr<PDPageRec>> pages;
    PDPageRec& page(int index);
    // Pages whose content was read ahead of the plug-in, for their images to be decoded
    // ahead; none of them acquired.
    std::set<int> readAhead;
    // Declared last: gone before the page contents its queue points into.
    std::unique_ptr<viewer::pdf::DecodeAhead> decodeAhead;
};

struct AVPageViewRec {
    PDDocRec* doc = nullptr;
    int pageIndex = 0;
    double zoom = 1.0;
    AVRect aperture{0, 0, 800, 600};
    double scrollX = 0, scrollY = 0;  // device offset of the aperture's top-left corner
    int drawCount = 0;
    std::vector<AVRect> invertedRects;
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

struct AVCursorRec {
    ASInt32 id = 0;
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
