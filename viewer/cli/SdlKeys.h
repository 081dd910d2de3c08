// Keys of the real keyboard as the window system's virtual keys.
#pragma once

#include <SDL.h>

#include "platform/win/WinTypes.h"

namespace viewer::cli {

struct KeyMapping {
    UINT vk = 0;
    char ch = 0;        // the character the key itself gives (Enter, Tab, ...), 0 for none
    bool text = false;  // printable: its character arrives as text input instead
    bool modifier = false;
};

KeyMapping mapKey(SDL_Keycode key);
// The virtual key of a typed character, 0 when it has none of its own.
UINT keyOfCharacter(char ch);

}  // namespace viewer::cli
