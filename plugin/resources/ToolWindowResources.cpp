/*
 * Builds the tool window's pictures in code and hands them to the window system as resources of
 * the plug-in's module. The module is kept in g_module for later lookups, which get null until
 * registration has run.
 */
#include "plugin/resources/ToolWindowResources.h"

#include "platform/win/WinResources.h"
#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/ToolWindowArt.h"

namespace {
HINSTANCE g_module = nullptr;
}

void registerToolWindowResources(HINSTANCE module) {
    g_module = module;
    for (const auto& [id, picture] : resources::toolWindowBitmaps()) {
        RegisterBitmapResource(module, id, picture.width, picture.height, picture.rgb);
    }
    const resources::Picture hand = resources::pointingHandCursor();
    RegisterCursorResource(module, ids::kPointingHandCursor, hand.width, hand.height,
                           resources::kHandHotX, resources::kHandHotY, hand.rgba);
}

HINSTANCE toolWindowResources() {
    return g_module;
}
