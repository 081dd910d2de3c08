// `orlenta list FILE.pdf`: every image as the tool window shows it, with what the host knows
// of the same element.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/cli/Options.h"

namespace viewer::cli {

struct ListOptions {
    std::string file;
    int from = 1, to = 0;  // one-based; to 0 runs to the last page
    bool json = false;
    std::optional<std::string> configDir;
    std::string password;
    bool help = false;
};

std::optional<ListOptions> parseListOptions(const std::vector<std::string>& args,
                                            std::string& error);
int runList(const ListOptions& list, const Options& global);

extern const char kListUsage[];

}  // namespace viewer::cli
