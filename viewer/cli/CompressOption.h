// --compress of orlenta extract and orlenta preferences: the names a user gives, which of them
// each file format takes, and the value the plug-in's settings file stores for them.
#pragma once

#include <cstdint>
#include <string>

namespace viewer::cli {

// Tags of the plug-in's settings file that --compress reads and sets (PreferenceEntries).
constexpr std::uint16_t kSettingsOutputFormat = 350;
constexpr std::uint16_t kSettingsTiffCompression = 355;
constexpr std::uint16_t kSettingsPsdCompression = 356;

// Whether text names a compression of either format.
bool isCompressionName(const std::string& text);
// Empty when the format takes the named compression; else what to tell the user.
std::string compressionProblem(const std::string& name, bool psd);
// The settings file's tag and value for a compression the format takes.
std::uint16_t compressionTag(bool psd);
std::int32_t compressionValue(const std::string& name);
// The name of a stored value, as --compress takes it ("none" for values the plug-in ignores).
std::string compressionName(std::int32_t value, bool psd);

extern const char kCompressNames[];

}  // namespace viewer::cli
