// Handlers of the two host notifications the plug-in listens to.
#pragma once

// Sent once the host has finished starting up.
void onHostStarted(void* clientData);
// Sent when the host is about to quit.
void onHostQuitting(void* clientData);
