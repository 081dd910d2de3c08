// Basic Windows types have no code of their own; this keeps the library non-empty.
#include "platform/win/WinTypes.h"
