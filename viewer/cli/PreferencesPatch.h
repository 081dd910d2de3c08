// Changes single whole-number values of a preferences file ("OR78", tagged, big-endian), for
// a run that needs them set one way (the tool window closed at start-up, a display rule)
// without going through a dialog. Every other entry stays as it was.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace viewer::cli {

// Preferences tags the command line sets for a run.
inline constexpr std::uint16_t kTagToolWindowOpen = 210;
inline constexpr std::uint16_t kTagToolWindowCollapsed = 220;
inline constexpr std::uint16_t kTagToolWindowRect = 230;  // four values out of line
inline constexpr std::uint16_t kTagThumbnailMode = 410;
inline constexpr std::int32_t kThumbnailModeNever = 1;
inline constexpr std::uint16_t kPreferenceIccProfiles = 380;  // 1: embed ICC profiles, 0: leave out
inline constexpr std::uint16_t kPreferenceAlpha = 390;        // 1: masks as alpha channels, 0: none

using PreferenceValue = std::pair<std::uint16_t, std::int32_t>;

// The file's bytes with the values set: entries of those tags replaced, missing ones added.
// A file that is not a preferences file as a whole (or empty) gives a file of the values
// alone, which the plug-in reads over its defaults.
std::vector<std::uint8_t> patchPreferences(const std::vector<std::uint8_t>& file,
                                           const std::vector<PreferenceValue>& values);

// The file's bytes with the tool window's placement (tag 230) the plug-in gives a fresh user
// on a desktop whose right edge is desktopRight, when the file holds none. The plug-in places
// its default only when it reads no file, so a patched file without one would put the window
// at the desktop's corner. A file not well formed is returned as it is.
std::vector<std::uint8_t> withToolWindowPlacement(const std::vector<std::uint8_t>& file,
                                                  std::int32_t desktopRight);

// Rewrites the file at path so (through a temporary file and a rename), and with the default
// placement of the tool window when desktopRight is given; false with problem set when it
// cannot be written.
bool patchPreferencesFile(const std::string& path, const std::vector<PreferenceValue>& values,
                          std::string& problem,
                          std::optional<std::int32_t> desktopRight = std::nullopt);

// The same for one value of the preferences file under configFolder (the folder holding
// Orlenta/Orlenta.dat), which is made when missing.
bool setPreferenceValue(const std::string& configFolder, std::uint16_t tag, std::int32_t value,
                        std::string& problem);

// The value of the last entry (tag, one 32-bit value) of the preferences file under
// configFolder; nothing when the file has none or is one the plug-in rejects.
std::optional<std::int32_t> preferenceValue(const std::string& configFolder, std::uint16_t tag);

}  // namespace viewer::cli
