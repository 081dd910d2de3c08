// Everything of the window system a Windows program includes at once.
#pragma once

#include "platform/win/WinDialog.h"
#include "platform/win/WinGdi.h"
#include "platform/win/WinMenu.h"
#include "platform/win/WinMessages.h"
#include "platform/win/WinResources.h"
#include "platform/win/WinShell.h"
#include "platform/win/WinStyles.h"
#include "platform/win/WinTypes.h"
#include "platform/win/WinUser.h"
