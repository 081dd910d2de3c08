// The command line: global options, then a command and its arguments.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "viewer/host/HostConfig.h"

namespace viewer::cli {

struct Options {
    HostConfig host;
    std::vector<std::string> pluginPaths;  // every *.API given or found
    std::string command;                   // "extract", "plugins", "info", "help", ...
    std::vector<std::string> arguments;
    std::vector<std::string> hostArguments;  // as given before the command
};

struct UsageError {
    std::string message;
};

// Parses argv; on a usage error returns the message instead.
std::optional<Options> parseOptions(int argc, char** argv, UsageError& error);

extern const char kUsage[];
extern const char kHostUsage[];

}  // namespace viewer::cli
