#include "plugin/host/Notifications.h"

#include "plugin/settings/SettingsStore.h"

// The tool window reopens here once it exists; until then there is nothing to do at start-up.
void onHostStarted(void*) {}

void onHostQuitting(void*) {
    saveSettings();
}
