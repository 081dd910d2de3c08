// Resources registered by modules, and the bitmaps and cursors loaded from them.
#include <map>
#include <memory>
#include <utility>

#include "platform/win/WinGdi.h"
#include "platform/win/WinResources.h"
#include "platform/win/WinUser.h"
#include "platform/win/detail/Core.h"

using namespace winsys;

namespace {

// Pixels are packed, three bytes each with no row padding: registration admits only width * height
// * 3 bytes.
struct BitmapResource {
    int width = 0, height = 0;
    std::vector<BYTE> rgb;
};

// Entries are keyed by module and id; a null module holds the entries shared by all modules.
// Cursor handles are the addresses of the CursorInfo objects held here, so registering the same
// module and id again ends the life of the older handle.
struct Resources {
    std::map<std::pair<HINSTANCE, UINT>, DialogTemplate> dialogs;
    std::map<std::pair<HINSTANCE, UINT>, BitmapResource> bitmaps;
    std::map<std::pair<HINSTANCE, UINT>, std::unique_ptr<CursorInfo>> cursors;
    std::map<UINT, std::unique_ptr<CursorInfo>> standard;
};

Resources& All() {
    static Resources* r = new Resources();
    return *r;
}

// Tries the module's own entry, then the one under the null module. With id 5 registered only
// under null, a lookup for any module finds that one. The result points into the map.
template <typename Map>
auto Lookup(Map& map, HINSTANCE instance, UINT id) -> decltype(&map.begin()->second) {
    if (auto it = map.find({instance, id}); it != map.end())
        return &it->second;
    if (instance)
        if (auto it = map.find({nullptr, id}); it != map.end())
            return &it->second;
    return nullptr;
}

// The pointer value itself is the id, so callers first check IS_INTRESOURCE; a real string's
// address would be cut to a meaningless number.
UINT IdOf(LPCSTR name) {
    return static_cast<UINT>(reinterpret_cast<UINT_PTR>(name));
}

}  // namespace

void RegisterDialogResource(HINSTANCE instance, UINT id, const DialogTemplate& tmpl) {
    All().dialogs[{instance, id}] = tmpl;
}

void RegisterBitmapResource(HINSTANCE instance, UINT id, int width, int height,
                            const std::vector<BYTE>& rgb) {
    // Data of the wrong size is ignored without a report: a 2 by 2 bitmap needs exactly 12 bytes.
    // The cast makes the product size_t, so large dimensions do not overflow int.
    if (width <= 0 || height <= 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        return;
    All().bitmaps[{instance, id}] = BitmapResource{width, height, rgb};
}

void RegisterCursorResource(HINSTANCE instance, UINT id, int width, int height, int hotX, int hotY,
                            const std::vector<BYTE>& rgba) {
    // Cursors carry a fourth byte per pixel, so 2 by 2 needs 16 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4)
        return;
    auto info = std::make_unique<CursorInfo>();
    *info = CursorInfo{width, height, hotX, hotY, rgba, 0};
    All().cursors[{instance, id}] = std::move(info);
}

const DialogTemplate* FindDialogResource(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    return Lookup(All().dialogs, instance, IdOf(name));
}

HBITMAP LoadBitmapA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const BitmapResource* b = Lookup(All().bitmaps, instance, IdOf(name));
    if (!b)
        return nullptr;
    return CreateBitmapFromRgb(b->width, b->height, b->rgb.data());
}

HBITMAP CreateMappedBitmap(HINSTANCE instance, INT_PTR bitmapId, UINT, LPVOID, int) {
    const BitmapResource* b = Lookup(All().bitmaps, instance, static_cast<UINT>(bitmapId));
    if (!b)
        return nullptr;
    // Works on a copy, so the registered pixels keep their original colours for later loads.
    std::vector<BYTE> rgb = b->rgb;
    const std::pair<COLORREF, int> map[] = {{RGB(0, 0, 0), COLOR_BTNTEXT},
                                            {RGB(128, 128, 128), COLOR_BTNSHADOW},
                                            {RGB(192, 192, 192), COLOR_BTNFACE},
                                            {RGB(255, 255, 255), COLOR_BTNHIGHLIGHT}};
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        // The colour is read once before the table is searched, so a pixel is mapped at most once,
        // even when its new colour is itself in the table.
        const COLORREF c = RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
        for (const auto& [from, to] : map)
            if (c == from) {
                const COLORREF n = SysColor(to);
                rgb[i] = GetRValue(n);
                rgb[i + 1] = GetGValue(n);
                rgb[i + 2] = GetBValue(n);
                break;
            }
    }
    return CreateBitmapFromRgb(b->width, b->height, rgb.data());
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const UINT id = IdOf(name);
    // Standard cursors are created on first request and kept, so the same id gives the same handle
    // each time. With a null module, this range never reaches the registered cursors.
    if (!instance && id >= 32512) {
        auto& slot = All().standard[id];
        if (!slot) {
            slot = std::make_unique<CursorInfo>();
            slot->width = slot->height = 32;
            slot->standardId = static_cast<int>(id);
        }
        return reinterpret_cast<HCURSOR>(slot.get());
    }
    auto* found = Lookup(All().cursors, instance, id);
    return found ? reinterpret_cast<HCURSOR>(found->get()) : nullptr;
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
    return LoadCursorA(instance, name);
}

// Accepts only handles made by LoadCursorA or LoadIconA, as it merely casts back; null stays null.
const CursorInfo* DescribeCursor(HCURSOR cursor) {
    return reinterpret_cast<const CursorInfo*>(cursor);
}
