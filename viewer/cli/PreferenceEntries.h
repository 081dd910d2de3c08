// Options of a run that the plug-in takes from its preferences file rather than from a dialog
// control: written into the run's private copy of the file (PrivatePreferences) before the
// plug-in loads it, as entries of the file's own tagged format.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer::cli {

// Tags of the plug-in's preferences file that the host sets.
constexpr std::uint16_t kPreferenceIccProfiles = 380;  // 1: embed ICC profiles, 0: leave out
constexpr std::uint16_t kPreferenceAlpha = 390;        // 1: masks as alpha channels, 0: none

// Adds the entry (tag, a 32-bit value) to the preferences file under configFolder (the folder
// holding Orlenta/Orlenta.dat). An entry read later wins over an earlier one of the same tag,
// so the file's own entries stay as they are. A missing or rejected file is replaced by one
// holding only this entry: the plug-in would have applied nothing of it anyway. False, with
// the reason, when the file cannot be written.
bool setPreferenceValue(const std::string& configFolder, std::uint16_t tag, std::int32_t value,
                        std::string& problem);

// The value of the last entry (tag, one 32-bit value) of the preferences file under
// configFolder; nothing when the file has none or is one the plug-in rejects.
std::optional<std::int32_t> preferenceValue(const std::string& configFolder, std::uint16_t tag);

}  // namespace viewer::cli
