// The options that come in pairs, --NAME and --no-NAME, each setting one choice of a run or of
// the stored preferences either way.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace viewer::cli {

template <class Options>
struct OnOffSwitch {
    const char* name;  // NAME of --NAME and --no-NAME
    std::optional<bool> Options::*choice;
};

// The choice the argument sets, with on telling which of the pair it is; null when the
// argument is none of the table's.
template <class Options, std::size_t N>
std::optional<bool> Options::*switchedChoice(const OnOffSwitch<Options> (&table)[N],
                                             const std::string& argument, bool& on) {
    for (const OnOffSwitch<Options>& s : table) {
        const std::string onName = std::string("--") + s.name;
        if (argument == onName || argument == "--no-" + onName.substr(2)) {
            on = argument == onName;
            return s.choice;
        }
    }
    return nullptr;
}

}  // namespace viewer::cli
