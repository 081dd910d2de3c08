// Opening the tool window: from the "Tool window" menu command, and at start-up when it was
// open at the last quit.
#pragma once

// Creates the tool window over the host's main window, has the host pass it its keys, and
// shows it painted.
void openToolWindow();
// Reopens the tool window rolled up to its caption when it was left open; else nothing.
void reopenToolWindow();
