// The settings file: "OR78", total length, n entries of 12 bytes, then the out-of-line
// values, every number big-endian. Encoding and decoding are pure; SettingsStore does the I/O.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plugin/settings/Settings.h"

struct SettingsTimestamp {
    std::uint16_t day, month, year, hour, minute, second;
};

std::vector<std::uint8_t> encodeSettings(const Settings& s, const SettingsTimestamp& written);

// Applies the stored values to base and returns the result, or nothing when the file is not
// a settings file as a whole (wrong magic, a length field that is not the file's length, an
// entry or value that lies outside the file). Unknown tags are skipped.
std::optional<Settings> decodeSettings(const std::vector<std::uint8_t>& file, const Settings& base);
