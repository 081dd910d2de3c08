// Single values of the plug-in's settings file, read and set from outside the plug-in: the
// options the plug-in's dialogs do not offer reach it through the private copy of the file.
// The file: "OR78", its length, n entries of 12 bytes, the out-of-line values; big-endian.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer::cli {

// Tags the command line sets (the plug-in's settings file defines them).
constexpr std::uint16_t kSettingsOutputFormat = 350;
constexpr std::uint16_t kSettingsTiffCompression = 355;
constexpr std::uint16_t kSettingsPsdCompression = 356;

// The value of the last single-value entry of tag in a valid settings file; nothing when the
// file is missing, not a settings file, or has no such entry.
std::optional<std::int32_t> readStoredValue(const std::string& file, std::uint16_t tag);

// Gives tag the single value `value` in the file: its entries of that tag replaced by one at
// the end, everything else kept. A missing or invalid file (which the plug-in would not use)
// becomes a file of that one entry. The file is replaced whole or not at all.
bool setStoredValue(const std::string& file, std::uint16_t tag, std::int32_t value,
                    std::string& problem);

}  // namespace viewer::cli
