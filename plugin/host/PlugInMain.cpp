// placeholder, replaced below
#include "sdk/Handshake.h"
extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(ASUns32, ASUns32*, PISetupSDKProc*, void*) { return 0; }
