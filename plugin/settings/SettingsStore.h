// Loading and saving the settings file "Orlenta\Orlenta.dat" in the user's application-data
// folder. Neither operation reports anything: a missing or damaged file leaves the defaults, and
// a file that cannot be written leaves the previous one in place.
#pragma once

#include <string>

void loadSettings();
void saveSettings();
// Gives the tool window its default place when any coordinate of the stored one is 0.
void placeToolWindowDefault();

// The settings file's full path; empty when there is no application-data folder.
std::string settingsFilePath();
