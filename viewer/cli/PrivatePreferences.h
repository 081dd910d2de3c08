// The plug-in writes its preferences back when the host quits, so a run that must not change
// them works on a copy: a private configuration folder holding a copy of the stored file, named
// to the plug-in through XDG_CONFIG_HOME and removed at the end of the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace viewer::cli {

// The folder whose Orlenta/Orlenta.dat holds the stored preferences: configDir when given,
// else $XDG_CONFIG_HOME, else ~/.config.
std::string storedConfigFolder(const std::optional<std::string>& configDir);

class PrivatePreferences {
  public:
    // copyStored false starts from no stored preferences: the plug-in's defaults.
    explicit PrivatePreferences(const std::string& storedFolder, bool copyStored = true);
    ~PrivatePreferences();
    PrivatePreferences(const PrivatePreferences&) = delete;
    PrivatePreferences& operator=(const PrivatePreferences&) = delete;

    // Empty when the copy is in place; else why not.
    const std::string& problem() const { return problem_; }
    const std::string& folder() const { return folder_; }
    // A single value of the copy, read, or set before the plug-in reads it (for the options
    // its dialogs do not offer) or after it has written it (for a change to keep).
    std::optional<std::int32_t> value(std::uint16_t tag) const;
    bool setValue(std::uint16_t tag, std::int32_t value, std::string& problem) const;
    // Puts the copy, as the plug-in left it, in place of the stored file, whole or not at all.
    bool keepInto(const std::string& storedFolder, std::string& problem) const;

  private:
    std::string folder_;
    std::string problem_;
};

}  // namespace viewer::cli
