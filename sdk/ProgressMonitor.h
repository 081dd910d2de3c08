// The host's progress indication, as AVAppGetDocProgressMonitor hands it out: a record of
// callbacks and the client data to pass back to each of them.
#pragma once

#include "sdk/CoreTypes.h"

struct ASProgressMonitorRec {
    ASSize_t size;  // sizeof(ASProgressMonitorRec)
    void (*beginOperation)(void* clientData);
    void (*endOperation)(void* clientData);
    void (*setDuration)(ASInt32 duration, void* clientData);
    void (*setCurrValue)(ASInt32 value, void* clientData);
    ASInt32 (*getDuration)(void* clientData);
    ASInt32 (*getCurrValue)(void* clientData);
    void (*setText)(const char* text, void* clientData);
};
using ASProgressMonitor = ASProgressMonitorRec*;
