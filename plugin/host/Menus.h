// The plug-in's menus: an "Orlenta" submenu of the host's "Extensions" menu with "Tool window"
// and "Process Current File", and an "Orlenta" entry among the host's plug-in About entries.
#pragma once

void buildMenus();
