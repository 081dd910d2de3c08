// orlenta: the host application. It starts the host, loads the plug-ins, runs one command and
// quits.
#include <cstdio>

#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/InfoCommand.h"
#include "viewer/cli/Options.h"

using namespace viewer::cli;

int main(int argc, char** argv) {
    UsageError error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "orlenta: %s\n\n%s", error.message.c_str(), kUsage);
        return 2;
    }
    if (options->command == "help") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (options->command == "extract") {
        std::string problem;
        auto extract = parseExtractOptions(options->arguments, problem);
        if (!extract) {
            std::fprintf(stderr, "orlenta: %s\n\n%s", problem.c_str(), kExtractUsage);
            return 2;
        }
        if (extract->help) {
            std::fputs(kExtractUsage, stdout);
            return 0;
        }
        return runExtract(*extract, *options);
    }
    if (options->command != "plugins" && options->command != "info") {
        std::fprintf(stderr, "orlenta: unknown command %s\n\n%s", options->command.c_str(), kUsage);
        return 2;
    }
    if (options->command == "info" && options->arguments.size() != 1) {
        std::fprintf(stderr, "orlenta: info takes one PDF file\n\n%s", kUsage);
        return 2;
    }

    HostSession session(options->host, options->pluginPaths);
    session.reportPlugins();
    if (options->command == "info") {
        return runInfo(options->arguments[0]);
    }
    return 0;
}
