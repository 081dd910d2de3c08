// The floating tool window: one object for the whole process.
#pragma once

class ToolWindow {
  public:
    // The "Tool window" command is enabled while no tool window is open.
    static bool canOpen();
};
