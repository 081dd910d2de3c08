#include "plugin/host/Notifications.h"

#include "plugin/host/ToolWindowCommand.h"
#include "plugin/settings/SettingsStore.h"

// The settings were loaded at initialisation, before this.
void onHostStarted(void*) {
    reopenToolWindow();
}

void onHostQuitting(void*) {
    saveSettings();
}
