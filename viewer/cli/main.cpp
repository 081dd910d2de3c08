// orlenta: the host application. It starts the host, loads the plug-ins, runs one command and
// quits.
#include <cstdio>
#include <optional>

#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/ExtractFiles.h"
#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/InfoCommand.h"
#include "viewer/cli/ListCommand.h"
#include "viewer/cli/Options.h"
#include "viewer/cli/PreferencesCommand.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/cli/SnapshotCommand.h"
#include "viewer/cli/ViewCommand.h"

using namespace viewer::cli;

namespace {

// A usage error is one line and where to read more.
int usageError(const std::string& message, const std::string& command) {
    std::fprintf(stderr, "orlenta: %s\nTry 'orlenta %s--help'.\n", message.c_str(),
                 command.empty() ? "" : (command + " ").c_str());
    return kExitUsage;
}

bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            return true;
        }
    }
    return false;
}

int showHelp(const std::vector<std::string>& topic) {
    if (topic.empty()) {
        std::fputs(kUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "extract") {
        std::fputs(kExtractUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "preferences") {
        std::fputs(kPreferencesUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "info") {
        std::fputs(kInfoUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "plugins") {
        std::fputs(kPluginsUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "snapshot") {
        std::fputs(kSnapshotUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "list") {
        std::fputs(kListUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "view") {
        std::fputs(kViewUsage, stdout);
    } else if (topic.size() == 1 && topic[0] == "host") {
        std::fputs(kHostUsage, stdout);
    } else {
        return usageError("no help on " + topic[0], "");
    }
    return kExitWritten;
}

}  // namespace

int main(int argc, char** argv) {
    UsageError error;
    auto options = parseOptions(argc, argv, error);
    if (!options) {
        return usageError(error.message, "");
    }
    const std::string& command = options->command;
    if (command == "help") {
        return showHelp(options->arguments);
    }
    if (command == "version") {
        std::printf("orlenta %s\n", ORLENTA_VERSION);
        return kExitWritten;
    }
    if (command == "extract") {
        std::string problem;
        auto extract = parseExtractOptions(options->arguments, problem);
        if (!extract) {
            return usageError(problem, command);
        }
        if (extract->help) {
            std::fputs(kExtractUsage, stdout);
            return kExitWritten;
        }
        return extract->files.size() == 1 ? runExtract(*extract, *options)
                                          : runExtractFiles(*extract, *options);
    }
    if (command == "preferences") {
        return runPreferences(options->arguments, *options);
    }
    if (command == "snapshot") {
        std::string problem;
        auto snapshot = parseSnapshotOptions(options->arguments, problem);
        if (!snapshot) {
            return usageError(problem, command);
        }
        if (snapshot->help) {
            std::fputs(kSnapshotUsage, stdout);
            return kExitWritten;
        }
        return runSnapshot(*snapshot, *options);
    }
    if (command == "list") {
        std::string problem;
        auto list = parseListOptions(options->arguments, problem);
        if (!list) {
            return usageError(problem, command);
        }
        if (list->help) {
            std::fputs(kListUsage, stdout);
            return kExitWritten;
        }
        return runList(*list, *options);
    }
    if (command == "view") {
        return runView(options->arguments, *options);
    }
    if (command != "plugins" && command != "info") {
        return usageError("unknown command " + command, "");
    }
    if (asksForHelp(options->arguments)) {
        std::fputs(command == "info" ? kInfoUsage : kPluginsUsage, stdout);
        return kExitWritten;
    }
    if (command == "info" && options->arguments.size() != 1) {
        return usageError("info takes one PDF file", command);
    }
    if (command == "plugins" && !options->arguments.empty()) {
        return usageError("plugins takes no arguments", command);
    }

    // The plug-in writes its preferences when the host quits; these commands change nothing.
    PrivatePreferences preferences(storedConfigFolder(std::nullopt));
    if (!preferences.problem().empty()) {
        std::fprintf(stderr, "orlenta: %s\n", preferences.problem().c_str());
        return kExitSaveFailed;
    }
    HostSession session(options->host, options->pluginPaths);
    if (command == "info") {
        return runInfo(options->arguments[0]);
    }
    session.reportPlugins();
    return kExitWritten;
}
