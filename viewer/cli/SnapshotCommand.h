// `orlenta snapshot FILE.pdf -o shot.png`: the desktop, after the steps asked for, as PNG.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/cli/Options.h"

namespace viewer::cli {

struct SnapshotOptions {
    std::string file;
    std::string output;
    int page = 1;  // one-based
    bool toolWindow = false;
    std::optional<int> select;  // one-based image number
    bool locate = false;
    bool collapsed = false;
    int scroll = 0;
    std::optional<std::string> configDir;
    std::string password;
    bool help = false;
};

std::optional<SnapshotOptions> parseSnapshotOptions(const std::vector<std::string>& args,
                                                    std::string& error);
int runSnapshot(const SnapshotOptions& snapshot, const Options& global);

extern const char kSnapshotUsage[];

}  // namespace viewer::cli
