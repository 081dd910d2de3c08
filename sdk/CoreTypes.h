// Basic types of the host interface: integers, booleans, fixed point, geometry and the opaque
// handles that the host hands to plug-ins. The plug-in never looks inside a handle; the host
// defines the records behind them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

using ASInt8 = std::int8_t;
using ASUns8 = std::uint8_t;
using ASInt16 = std::int16_t;
using ASUns16 = std::uint16_t;
using ASInt32 = std::int32_t;
using ASUns32 = std::uint32_t;
using ASSize_t = std::size_t;

// Host booleans are 16 bits wide; any non-zero value is true.
using ASBool = ASUns16;
constexpr ASBool kASTrue = 1;
constexpr ASBool kASFalse = 0;

// 16.16 fixed point: 0x00010000 is 1.0.
using ASFixed = ASInt32;
constexpr ASFixed kASFixedOne = 0x00010000;

inline constexpr double fixedToDouble(ASFixed f) {
    return f / 65536.0;
}

// Maps user-space points: x' = a x + c y + h, y' = b x + d y + v.
struct ASFixedMatrix {
    ASFixed a, b, c, d, h, v;
};

struct ASFixedPoint {
    ASFixed h, v;
};

// Page-space rectangle in the order left, top, right, bottom.
struct ASFixedRect {
    ASFixed left, top, right, bottom;
};

// Device rectangle of a view, in device units.
struct AVRect {
    ASInt32 left, top, right, bottom;
};

// An interned string. Atoms are 16 bits wide; 0 is "no atom".
using ASAtom = ASUns16;
constexpr ASAtom ASAtomNull = 0;

using PDPageNumber = ASInt32;

// Opaque handles. The host defines the records; a plug-in only passes the pointers back.
struct ExtensionRec;
struct ASFileRec;
struct ASFileSysRec;
struct ASPathNameRec;
struct ASStmRec;
struct ASCallbackRec;
struct PDDocRec;
struct PDPageRec;
struct PDEContentRec;
struct PDEObjectRec;
struct PDEColorSpaceRec;
struct AVDocRec;
struct AVPageViewRec;
struct AVMenubarRec;
struct AVMenuRec;
struct AVMenuItemRec;
struct AVWindowRec;
struct AVCursorRec;
struct AVIconRec;

using ExtensionID = ExtensionRec*;
using ASFile = ASFileRec*;
using ASFileSys = ASFileSysRec*;
using ASPathName = ASPathNameRec*;
using ASStm = ASStmRec*;
using ASCallback = ASCallbackRec*;
using PDDoc = PDDocRec*;
using PDPage = PDPageRec*;
using PDEContent = PDEContentRec*;
// Every element of a page content is a PDEObject; an element, an image, a container and a form
// are the same handle seen through the operations that apply to it.
using PDEObject = PDEObjectRec*;
using PDEElement = PDEObject;
using PDEImage = PDEObject;
using PDEContainer = PDEObject;
using PDEForm = PDEObject;
using PDEColorSpace = PDEColorSpaceRec*;
using AVDoc = AVDocRec*;
using AVPageView = AVPageViewRec*;
using AVMenubar = AVMenubarRec*;
using AVMenu = AVMenuRec*;
using AVMenuItem = AVMenuItemRec*;
using AVWindow = AVWindowRec*;
using AVCursor = AVCursorRec*;
using AVIcon = AVIconRec*;

// A procedure handed to the host. ASCallbackCreate wraps one under the plug-in's extension.
using ASProc = void (*)();

// PDEObjectGetType answers one of these.
enum PDEType : ASInt32 {
    kPDEText = 1,
    kPDEPath = 2,
    kPDEImage = 3,
    kPDEForm = 4,
    kPDEShading = 5,
    kPDEOther = 6,
    kPDEContainer = 12,
};

// Host notifications a plug-in can register for (AVAppRegisterNotification).
enum AVNotificationSelector : ASInt32 {
    kAVAppDidInitialize = 0,
    kAVAppWillQuit = 1,
};
using AVNotificationProc = void (*)(void* clientData);

// Menu item procedures.
using AVExecuteProc = void (*)(void* clientData);
using AVComputeEnabledProc = ASBool (*)(void* clientData);

// Position that AVMenuAddMenuItem and AVMenubarAddMenu take as "after the last".
constexpr ASInt32 kAVAppendPosition = 9999;

// Standard host cursors (AVSysGetStandardCursor).
enum AVStandardCursor : ASInt32 {
    kAVArrowCursor = 0,
    kAVBusyCursor = 1112,
};

// AVPageViewZoomTo's zoom type: 0 is an explicit scale factor.
using AVZoomType = ASInt32;
constexpr AVZoomType kAVZoomNoVary = 0;

// AVAlert's icon types.
enum AVIconType : ASInt32 {
    kAVIconNone = 0,
    kAVIconError = 1,
    kAVIconWarning = 2,
    kAVIconQuestion = 3,
    kAVIconNote = 4,
};
