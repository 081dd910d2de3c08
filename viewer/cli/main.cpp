// orlenta: the host application. It starts the host, loads the plug-ins, runs one command and
// quits.
#include <cstdio>
#include <optional>

#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/ExtractFiles.h"
#include "viewer/cli/ExtractOptions.h"
#include "viewer/cli/HeapReuse.h"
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
    // Goes to standard error, so standard output carries only what was asked for. With command
    // "info" the hint reads 'orlenta info --help'; an empty command, for an error tied to no
    // command, gives 'orlenta --help'.
    std::fprintf(stderr, "orlenta: %s\nTry 'orlenta %s--help'.\n", message.c_str(),
                 command.empty() ? "" : (command + " ").c_str());
    return kExitUsage;
}

// Finds the flag at any position, so "info a.pdf --help" asks for help too. Used for info and
// plugins, which have no options struct with a help flag of its own.
bool asksForHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "-h" || a == "--help") {
            return true;
        }
    }
    return false;
}

// One row of the help command's table: the word typed after "help" and the usage text printed for
// it. A command without a row here has no help topic.
struct HelpTopic {
    const char* name;
    const char* text;
};

// clang-format off
const HelpTopic kHelpTopics[] = {
    {"extract",     kExtractUsage},
    {"preferences", kPreferencesUsage},
    {"info",        kInfoUsage},
    {"plugins",     kPluginsUsage},
    {"snapshot",    kSnapshotUsage},
    {"list",        kListUsage},
    {"view",        kViewUsage},
    {"host",        kHostUsage},
};
// clang-format on

int showHelp(const std::vector<std::string>& topic) {
    // Returning here for an empty list is also what makes topic[0] valid in the rest of the
    // function.
    if (topic.empty()) {
        std::fputs(kUsage, stdout);
        return kExitWritten;
    }
    for (const HelpTopic& t : kHelpTopics) {
        if (topic.size() == 1 && topic[0] == t.name) {
            std::fputs(t.text, stdout);
            return kExitWritten;
        }
    }
    return usageError("no help on " + topic[0], "");
}

// A command whose options parse into a struct with a help flag: a usage error, its help, or
// its run.
template <class Parse, class Run>
int parseAndRun(const Options& options, Parse parse, const char* usage, Run run) {
    std::string problem;
    auto parsed = parse(options.arguments, problem);
    // An empty result means the parser refused the arguments and has put the reason in problem.
    if (!parsed) {
        return usageError(problem, options.command);
    }
    // Help is answered before the run, so asking for it never starts the command's work.
    if (parsed->help) {
        std::fputs(usage, stdout);
        return kExitWritten;
    }
    return run(*parsed, options);
}

}  // namespace

int main(int argc, char** argv) {
    keepFreedHeapForReuse();
    UsageError error;
    auto options = parseOptions(argc, argv, error);
    // No command is known to be valid yet, so the hint points to the general help.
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
        return parseAndRun(*options, parseExtractOptions, kExtractUsage,
                           [](const ExtractOptions& extract, const Options& global) {
                               // Exactly one file takes the single-file path; any other number of
                               // files goes to runExtractFiles.
                               return extract.files.size() == 1 ? runExtract(extract, global)
                                                                : runExtractFiles(extract, global);
                           });
    }
    if (command == "preferences") {
        return runPreferences(options->arguments, *options);
    }
    if (command == "snapshot") {
        return parseAndRun(*options, parseSnapshotOptions, kSnapshotUsage, runSnapshot);
    }
    if (command == "list") {
        return parseAndRun(*options, parseListOptions, kListUsage, runList);
    }
    if (command == "view") {
        // The raw arguments are passed on: runView, like runPreferences, does not go through
        // parseAndRun.
        return runView(options->arguments, *options);
    }
    // Past this test the command is either plugins or info. The two-way choices below rely on
    // that, so a new command must be handled above or added to this condition.
    if (command != "plugins" && command != "info") {
        return usageError("unknown command " + command, "");
    }
    // Must come before the argument counts: "info --help" has exactly one argument and would
    // otherwise be taken for a file name, while "plugins --help" would be refused for having one.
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
    // Checked before the host starts: without usable private preferences no plug-in is loaded.
    if (!preferences.problem().empty()) {
        std::fprintf(stderr, "orlenta: %s\n", preferences.problem().c_str());
        return kExitSaveFailed;
    }
    // Declared after preferences so that it is destroyed first. The host then quits, and the
    // plug-in writes its preferences, while the private copy still exists; swapping the two
    // declarations would break that.
    HostSession session(options->host, options->pluginPaths);
    if (command == "info") {
        return runInfo(options->arguments[0]);
    }
    session.reportPlugins();
    return kExitWritten;
}
