// Everything of the class library at once.
#pragma once

#include "platform/mfc/Afx.h"
#include "platform/mfc/AfxTypes.h"
#include "platform/mfc/Controls.h"
#include "platform/mfc/DataExchange.h"
#include "platform/mfc/Dialog.h"
#include "platform/mfc/FileDialog.h"
#include "platform/mfc/Gdi.h"
#include "platform/mfc/MessageMap.h"
#include "platform/mfc/Object.h"
#include "platform/mfc/Wnd.h"
