// Changes single whole-number values of a preferences file ("OR78", tagged, big-endian), for
// a run that needs them set one way (the tool window closed at start-up, a display rule)
// without going through a dialog. Every other entry stays as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace viewer::cli {

// Preferences tags the command line sets for a run.
inline constexpr std::uint16_t kTagToolWindowOpen = 210;
inline constexpr std::uint16_t kTagToolWindowCollapsed = 220;
inline constexpr std::uint16_t kTagThumbnailMode = 410;
inline constexpr std::int32_t kThumbnailModeNever = 1;

using PreferenceValue = std::pair<std::uint16_t, std::int32_t>;

// The file's bytes with the values set: entries of those tags replaced, missing ones added.
// A file that is not a preferences file as a whole (or empty) gives a file of the values
// alone, which the plug-in reads over its defaults.
std::vector<std::uint8_t> patchPreferences(const std::vector<std::uint8_t>& file,
                                           const std::vector<PreferenceValue>& values);

// Rewrites the file at path so (through a temporary file and a rename); false with problem
// set when it cannot be written.
bool patchPreferencesFile(const std::string& path, const std::vector<PreferenceValue>& values,
                          std::string& problem);

}  // namespace viewer::cli
