/*
 * Translates keyboard input to virtual keys from two starting points: mapKey takes the key of a
 * key event, keyOfCharacter a character that arrived as text. The flags mapKey returns let the
 * caller decide which of the two routes a key press takes, so that a printable key is not sent
 * twice. Both work from constants alone and keep no state.
 */
#include "viewer/cli/SdlKeys.h"

#include <iterator>

#include "platform/win/WinMessages.h"

namespace viewer::cli {

namespace {

struct Named {
    SDL_Keycode key;
    KeyMapping mapping;
};

// clang-format off
const Named kKeys[] = {
    {SDLK_RETURN,    {VK_RETURN,    '\r', false, false}},
    {SDLK_KP_ENTER,  {VK_RETURN,    '\r', false, false}},
    {SDLK_ESCAPE,    {VK_ESCAPE,    0x1B, false, false}},
    {SDLK_TAB,       {VK_TAB,       '\t', false, false}},
    {SDLK_BACKSPACE, {VK_BACK,      '\b', false, false}},
    {SDLK_DELETE,    {VK_DELETE,    0,    false, false}},
    {SDLK_HOME,      {VK_HOME,      0,    false, false}},
    {SDLK_END,       {VK_END,       0,    false, false}},
    {SDLK_PAGEUP,    {VK_PRIOR,     0,    false, false}},
    {SDLK_PAGEDOWN,  {VK_NEXT,      0,    false, false}},
    {SDLK_LEFT,      {VK_LEFT,      0,    false, false}},
    {SDLK_RIGHT,     {VK_RIGHT,     0,    false, false}},
    {SDLK_UP,        {VK_UP,        0,    false, false}},
    {SDLK_DOWN,      {VK_DOWN,      0,    false, false}},
    {SDLK_LSHIFT,    {VK_SHIFT,     0,    false, true}},
    {SDLK_RSHIFT,    {VK_SHIFT,     0,    false, true}},
    {SDLK_LCTRL,     {VK_CONTROL,   0,    false, true}},
    {SDLK_RCTRL,     {VK_CONTROL,   0,    false, true}},
    {SDLK_LALT,      {VK_MENU,      0,    false, true}},
    {SDLK_RALT,      {VK_MENU,      0,    false, true}},
    {SDLK_KP_PLUS,   {VK_ADD,       0,    true,  false}},
    {SDLK_KP_MINUS,  {VK_SUBTRACT,  0,    true,  false}},
    {SDLK_PLUS,      {VK_OEM_PLUS,  0,    true,  false}},
    {SDLK_EQUALS,    {VK_OEM_PLUS,  0,    true,  false}},
    {SDLK_MINUS,     {VK_OEM_MINUS, 0,    true,  false}},
    {SDLK_SPACE,     {VK_SPACE,     0,    true,  false}},
};
// clang-format on

}  // namespace

// The table is searched first because Space, '-', '=' and '+' are also in the printable range at
// the end, which would give them virtual key 0.
KeyMapping mapKey(SDL_Keycode key) {
    for (const Named& n : kKeys) {
        if (n.key == key) {
            return n.mapping;
        }
    }
    // Letters have consecutive codes in SDL and as virtual keys: SDLK_c is 2 past SDLK_a and gives
    // 'C'. SDL reports the unshifted letter, so capitals need no case of their own.
    if (key >= SDLK_a && key <= SDLK_z) {
        return {static_cast<UINT>('A' + (key - SDLK_a)), 0, true, false};
    }
    if (key >= SDLK_0 && key <= SDLK_9) {
        return {static_cast<UINT>('0' + (key - SDLK_0)), 0, true, false};
    }
    // SDLK_F5 is 4 past SDLK_F1 and gives VK_F5. No text event follows a function key, so text is
    // false and it is sent on the key press itself.
    if (key >= SDLK_F1 && key <= SDLK_F12) {
        return {static_cast<UINT>(VK_F1 + (key - SDLK_F1)), 0, false, false};
    }
    // Other printable keys give text and have no key of their own here.
    return {0, 0, key >= 0x20 && key < 0x7F, false};
}

// 'a' and 'A' both give 'A', because a virtual key names the key and not the case. A typed '+'
// gives 0 and is carried by its character alone.
UINT keyOfCharacter(char ch) {
    if (ch >= 'a' && ch <= 'z') {
        return static_cast<UINT>(ch - 'a' + 'A');
    }
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) {
        return static_cast<UINT>(ch);
    }
    return ch == ' ' ? VK_SPACE : 0;
}

}  // namespace viewer::cli
