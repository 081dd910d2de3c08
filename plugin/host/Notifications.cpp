#include "plugin/host/Notifications.h"

// The tool window and the settings hook in here; until they exist there is nothing to reopen
// at start-up and nothing to save at quit.
void onHostStarted(void*) {}

void onHostQuitting(void*) {}
