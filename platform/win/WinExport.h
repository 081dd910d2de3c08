// Public functions and classes of the window system keep default visibility: the libraries are
// built with hidden visibility, and so is the plug-in that links them.
#pragma once

#define WIN_API __attribute__((visibility("default")))
