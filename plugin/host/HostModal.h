// Runs a dialog inside the host's modal state: a host window record stands for the dialog
// (whose own window does not exist yet), the host is held modal around the run, and both are
// undone however the run ends.
#pragma once

#include "plugin/host/HostServices.h"
#include "sdk/HostCalls.h"

template <typename Run>
auto runHostModal(Run&& run) {
    struct Modal {
        AVWindow window =
            AVWindowNewFromPlatformThing(0, 0, nullptr, hostServices().extensionID, nullptr);
        Modal() { AVAppBeginModal(window); }
        ~Modal() {
            AVWindowDestroy(window);
            AVAppEndModal();
        }
    } modal;
    return run();
}
