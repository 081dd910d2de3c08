/*
 * Runs one extraction by working the plug-in as a person would: it loads it into a host inside
 * this process, opens the document, queues the answers to the dialogs and invokes the menu
 * command. Options reach the plug-in by two routes, some written into a private copy of its
 * preferences before it loads, the others set in its dialogs by the script. Alerts, message boxes
 * and problems come back through callbacks that print them and set the flags from which, with the
 * problem log, the exit code is made. The order of the steps matters, as does that of the local
 * objects, which are undone in reverse.
 */
#include "viewer/cli/ExtractCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinShell.h"
#include "viewer/cli/CompressOption.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/Interruption.h"
#include "viewer/cli/OutputFolder.h"
#include "viewer/cli/PluginDialogs.h"
#include "viewer/cli/PreferencesPatch.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/cli/ProblemReport.h"
#include "viewer/cli/ProgressReporter.h"
#include "viewer/cli/RunOutput.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/ImageDraws.h"

namespace viewer::cli {

namespace {

// The options the run has in the end, given or stored, as the preferences dialog shows them.
struct LeftOutOptions {
    // Filled by the script while the dialog is open, so the values mean something only after the
    // command has run. Until then both count as switched off.
    int forms = BST_UNCHECKED;
    int inlineImages = BST_UNCHECKED;
};

// What a person answering the dialogs for these options would do.
void queueAnswers(const ExtractOptions& o, const std::string& folder, int lastPage, Script& script,
                  LeftOutOptions& shown) {
    DialogPreferences wanted;
    // Without a format given, psd is not assigned and the stored format stands.
    if (o.format) {
        wanted.psd = *o.format == ExtractOptions::Format::Psd;
    }
    wanted.littleEndian = o.littleEndian;
    wanted.thumbnail = o.thumbnail;
    wanted.subfolders = o.subfolders;
    wanted.forms = o.forms;
    wanted.inlineImages = o.inlineImages;
    wanted.folder = folder;
    queuePreferenceChanges(wanted, script);
    // Queued after the changes and before OK, so the boxes are read in their final state, stored
    // settings included. The script keeps these addresses until it runs, so the caller's object
    // must outlive the command.
    script.readCheck(kPrefsForms, &shown.forms)
        .readCheck(kPrefsInline, &shown.inlineImages)
        .click(kOk)
        .waitForWindow(kPageRangeCaption);
    switch (o.range) {
        case ExtractOptions::Range::All:
            script.click(kPageRangeAll);
            break;
        case ExtractOptions::Range::Current:
            script.click(kPageRangeCurrent);
            break;
        case ExtractOptions::Range::Pages:
            // An end of 0 or less means the last page: from 3 to 0 in a document of 12 pages
            // becomes 3 to 12.
            script.replaceText(kPageRangeFrom, std::to_string(o.from))
                .replaceText(kPageRangeTo, std::to_string(o.to > 0 ? o.to : lastPage))
                .click(kPageRangePages);
            break;
    }
    script.click(kOk);
}

std::string counted(std::uint64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// What the run left out for want of an option, and the option: "" when nothing.
std::string leftOutNote(const DrawnImageCount& drawn, const LeftOutOptions& on) {
    // Built from what the host counted while drawing and from what the dialog showed, so an option
    // that was merely stored is not recommended again.
    std::string note;
    const bool forms = on.forms == BST_CHECKED;
    if (!forms && drawn.insideForms > 0) {
        note = counted(drawn.insideForms, "image inside forms", "images inside forms") +
               " not written: use --forms";
    }
    // Inline images inside forms count only when forms are entered, since --inline alone would not
    // reach them. With 2 on the page and 3 in forms the note says 5 with forms on, and 2 without.
    const std::uint64_t inlineImages = drawn.inlineOnPage + (forms ? drawn.inlineInForms : 0);
    if (on.inlineImages != BST_CHECKED && inlineImages > 0) {
        note += (note.empty() ? "" : "; ") +
                counted(inlineImages, "inline image", "inline images") +
                " not written: use --inline";
    }
    // The leading space and the brackets let the note follow the "Wrote" line directly, as in " (3
    // images inside forms not written: use --forms; 1 inline image not written: use --inline)".
    return note.empty() ? note : " (" + note + ")";
}

// Being loaded is not enough: a plug-in of the right name in any state but Running cannot offer
// the command.
bool pluginRunning(const HostSession& session) {
    for (const LoadedPlugin& p : session.plugins()) {
        if (p.state == PluginState::Running && p.name == "KLOV:Orlenta") {
            return true;
        }
    }
    return false;
}

// The password of the run: given, read from the first line of a file, or none.
std::optional<std::string> readPassword(const ExtractOptions& o) {
    // A password file goes before a password given directly. No password at all is the empty
    // string, so that nullopt is left to mean a file that could not be read.
    if (!o.passwordFile) {
        return o.password.value_or("");
    }
    std::ifstream in(*o.passwordFile);
    std::string line;
    // An empty file makes getline fail too, but at the end of the file, and that passes as an
    // empty password. A file that does not open, or a read that breaks off earlier, gives nullopt.
    if (!in.is_open() || (!std::getline(in, line) && !in.eof())) {
        return std::nullopt;
    }
    // getline removes the line feed only. A file with Windows line endings would otherwise add a
    // carriage return to the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

int runExtract(const ExtractOptions& o, const Options& global) {
    // Takes the first file and no other; the caller must pass at least one, since front() of an
    // empty list is undefined.
    const std::string& file = o.files.front();
    const std::optional<std::string> password = readPassword(o);
    if (!password) {
        std::fprintf(stderr,
                     "orlenta: cannot read the password file %s\nTry 'orlenta extract --help'.\n",
                     o.passwordFile->c_str());
        return kExitUsage;
    }
    // Options given apply to this run only: the plug-in, which writes its preferences at quit,
    // works on a copy of them.
    PrivatePreferences preferences(storedConfigFolder(o.configDir));
    if (!preferences.problem().empty()) {
        std::fprintf(stderr, "orlenta: %s\n", preferences.problem().c_str());
        return kExitSaveFailed;
    }
    // These two are options with three states: given as yes writes 1, given as no writes 0, and
    // not given leaves the stored value alone.
    for (auto [option, tag] :
         {std::pair{o.iccProfiles, kPreferenceIccProfiles}, std::pair{o.alpha, kPreferenceAlpha}}) {
        if (std::string problem;
            option && !setPreferenceValue(preferences.folder(), tag, *option ? 1 : 0, problem)) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            return kExitSaveFailed;
        }
    }
    // Each format takes its own compressions, so the format must be known first. A given format is
    // not in the copy yet, as the dialog sets it later, so it is looked at before the stored one,
    // where 0 means PSD.
    if (o.compress) {
        // The dialogs offer no compression: the plug-in reads it from the copy.
        const bool psd = o.format
                             ? *o.format == ExtractOptions::Format::Psd
                             : preferenceValue(preferences.folder(), kSettingsOutputFormat) == 0;
        // A name the format does not take is a mistake in the command line and ends with the usage
        // code. Failing to store a valid one ends with the save code.
        if (std::string p = compressionProblem(*o.compress, psd); !p.empty()) {
            std::fprintf(stderr, "orlenta: %s\nTry 'orlenta extract --help'.\n", p.c_str());
            return kExitUsage;
        }
        std::string problem;
        if (!setPreferenceValue(preferences.folder(), compressionTag(psd),
                                compressionValue(*o.compress), problem)) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            return kExitSaveFailed;
        }
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    const bool showProgress = !o.quiet && !o.noProgress;
    // Installed first, removed last: the quit that writes the preferences is covered too.
    InterruptGuard interrupt(o.output, terminal && showProgress);

    ProgressReporter reporter(terminal);
    // The callbacks below hold references to these flags, the messages and the reporter, so they
    // are declared ahead of the session and outlive it.
    bool saveFailed = false;
    bool folderFailed = false;
    std::vector<std::string> messages;
    // The observer is process-wide; it must not outlive what it writes to.
    struct ObserverScope {
        ~ObserverScope() { SetMessageBoxObserver(nullptr); }
    } observerScope;
    HostSession session(global.host, global.pluginPaths);
    HostApp& app = HostApp::instance();
    // The progress display is finished before anything is printed, here and in the other
    // callbacks, so that a message does not run into it. An alert counts as a failed save only
    // when it begins with the heading; |= keeps an earlier failure.
    app.setAlertSink([&](const AlertRecord& alert) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: %s\n", alert.message.c_str());
        saveFailed |= alert.message.rfind(kSaveErrorHeading, 0) == 0;
    });
    if (showProgress) {
        // The host numbers pages from 0, the user from 1.
        app.setProgressSink(
            [&](const ProgressRecord& p) { reporter.update(p, app.lastAcquiredPage() + 1); });
    }
    // Each image is told once, as what became of it: damage only once its file is in place.
    app.holdProblemsUntilFilesArePlaced();
    app.setProblemSink([&](const ProblemRecord& problem) {
        reporter.finish();
        // Quiet silences the line but not the outcome: the exit code is taken from the host's
        // problem log at the end.
        if (!o.quiet) {
            std::fprintf(stderr, "orlenta: %s\n", describeProblem(problem).c_str());
        }
    });
    SetMessageBoxObserver([&](const MessageBoxRecord& box) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: %s\n", box.text.c_str());
        // Kept because a refused page range can be told from other refusals only by its text, once
        // the command has returned.
        messages.push_back(box.text);
        folderFailed |= box.text.rfind(kFolderErrorHeading, 0) == 0;
    });
    if (o.verbose) {
        session.reportPlugins();
    }
    // Lists every plug-in with its state and message, since the one that is needed may be among
    // them but not running.
    if (!pluginRunning(session)) {
        for (const LoadedPlugin& p : session.plugins()) {
            std::fprintf(stderr, "orlenta: plug-in %s %s: %s\n", p.path.c_str(), describe(p.state),
                         p.message.c_str());
        }
        std::fprintf(stderr, "orlenta: the Orlenta plug-in could not be loaded\n");
        return kExitSaveFailed;
    }

    // Opened before anything is made: a document that cannot be opened leaves no trace.
    try {
        app.openDocument(file, *password);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlenta: cannot open %s: %s\n", file.c_str(), e.what());
        return kExitUnopened;
    }
    const int pageCount = app.activeDoc()->pdDoc.pdf->pageCount();
    // Can be checked only now that the document is open, and is checked before the output folder
    // is made, so that a wrong number leaves no folder behind.
    if (o.currentPage > pageCount) {
        std::fprintf(stderr, "orlenta: --current-page %d: the document has %d page%s\n",
                     o.currentPage, pageCount, pageCount == 1 ? "" : "s");
        return kExitUsage;
    }
    app.setCurrentPage(o.currentPage - 1);
    OutputFolder folder(o.output, std::filesystem::path(file).filename().string(), o.overwrite);
    if (!folder.problem().empty()) {
        std::fprintf(stderr, "orlenta: %s\n", folder.problem().c_str());
        return kExitSaveFailed;
    }

    // The script is shared by the whole process, so steps left from earlier use are dropped before
    // new ones are queued. Message boxes are answered automatically, because no queued step is
    // meant for them.
    Script& script = Script::Get();
    script.reset();
    script.setAutoAnswerMessageBoxes(true);
    script.setErrorSink([&](const std::string& e) {
        reporter.finish();
        if (o.verbose) {
            std::fprintf(stderr, "orlenta: %s\n", e.c_str());
        }
    });
    LeftOutOptions shown;
    // Has to come before the menu command, which opens the dialogs and returns only when they are
    // done. The page count serves as the end of an open range.
    queueAnswers(o, folder.pluginFolder(), pageCount, script, shown);
    // Switched on before the command, or the note on images left out would have no counts to go
    // by.
    app.setCountingDrawnImages(true);

    // Set up ahead of the command with a function of the interrupt guard, which is how the guard
    // learns of the document's folder while the run is still going on.
    RunOutput output(folder.pluginFolder(), InterruptGuard::setDocumentFolder);
    const auto ran = app.executeMenuItem("KLOV:ORProcCurFile");
    reporter.finish();
    if (ran == HostApp::CommandResult::Unavailable || app.modalDepth() != 0) {
        // The run did not get under way: the folders made for it go again.
        if (!output.documentFolder()) {
            // Discarded only while there is no document folder; once there is one it may hold
            // written files, and those stay.
            folder.discard();
        }
    }
    if (ran == HostApp::CommandResult::Unavailable) {
        std::fprintf(stderr, "orlenta: \"Process Current File\" is not available\n");
        return kExitSaveFailed;
    }
    if (app.modalDepth() != 0) {
        std::fprintf(stderr, "orlenta: the host is still modal after the command\n");
        return kExitSaveFailed;
    }

    // Steps still pending mean that the dialogs did not go through as planned, for instance
    // because OK was refused and the next window never came.
    if (script.failed() || script.pending() > 0) {
        // The dialog refused the options before anything was made: what it said has been
        // shown, and the folders made for the run go again.
        if (!output.documentFolder()) {
            folder.discard();
        }
        bool rangeRefused = false;
        // A range the dialog refuses is the user's mistake and gives the usage code. It is
        // recognised by the start of the message, so this text must match the plug-in's.
        for (const std::string& m : messages) {
            rangeRefused |= m.rfind("Please select an integer", 0) == 0;
        }
        // With no message box shown, nothing has told the user why the run stopped.
        if (messages.empty()) {
            std::fprintf(stderr, "orlenta: the extraction could not be started\n");
        }
        return rangeRefused ? kExitUsage : kExitSaveFailed;
    }

    std::size_t written = output.completeFiles();
    std::string where = output.documentFolder().value_or(o.output);
    bool moveFailed = false;
    // When overwriting, the files are first written apart from their destination and moved there
    // now, so the count becomes that of the files moved. A failed move does not return here: the
    // summary is still printed, and moveFailed decides the exit code.
    if (o.overwrite && output.documentFolder()) {
        std::string problem;
        written = folder.moveIntoPlace(*output.documentFolder(), problem);
        where = folder.finalFolder();
        if (!problem.empty()) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            moveFailed = true;
        }
    }
    // A form drawn inside itself draws nothing more there: nothing is lost, but the file is
    // damaged. Forms past the limits hold images that were not written.
    const std::vector<int> pastLimits =
        shown.forms == BST_CHECKED ? app.pagesWithFormsPastLimits() : std::vector<int>{};
    // Without the forms option no form is entered, so these warnings would say nothing about the
    // result. A form that draws itself is only reported; it does not make the run incomplete.
    if (!o.quiet && shown.forms == BST_CHECKED) {
        for (int page : app.pagesWithCyclicForms()) {
            std::fprintf(stderr,
                         "orlenta: page %d: a form draws itself, which is not entered again "
                         "inside itself\n",
                         page);
        }
        for (int page : app.pagesWithFormsPastDepthOrDraws()) {
            std::fprintf(stderr,
                         "orlenta: page %d: forms nested deeper than %d or drawn more than %llu "
                         "times are not entered; their images are not written\n",
                         page, kMaxFormDepth, static_cast<unsigned long long>(kMaxFormDraws));
        }
        for (int page : app.pagesWithFormsPastElementLimit()) {
            std::fprintf(stderr,
                         "orlenta: page %d: forms are not entered once %llu elements inside "
                         "forms have been read; their images are not written\n",
                         page, static_cast<unsigned long long>(kMaxFormElements));
        }
    }
    if (!o.quiet) {
        std::printf("Wrote %zu file%s to %s%s\n", written, written == 1 ? "" : "s", where.c_str(),
                    leftOutNote(app.drawnImages(), shown).c_str());
    }
    // Pages past the form limits are added to the summary of logged problems, with a comma between
    // when both exist. Either one alone makes the text non-empty, and with it the run incomplete.
    std::string problems = problemSummary(app.problemLog());
    if (!pastLimits.empty()) {
        problems += (problems.empty() ? "" : ", ") + std::to_string(pastLimits.size()) +
                    (pastLimits.size() == 1 ? " page" : " pages") + " with forms past the limits";
    }
    if (!problems.empty() && !o.quiet) {
        std::printf("Not everything was written: %s.\n", problems.c_str());
    }
    // A host error that ended the command early has been reported on standard error.
    if (saveFailed || folderFailed || moveFailed || ran == HostApp::CommandResult::Failed) {
        // A failure outranks an incomplete run: when files could not be saved or moved, this code
        // is returned even if problems were logged as well.
        return kExitSaveFailed;
    }
    // Decided by the text and not by whether it was printed, so a quiet run still tells its caller
    // that something is missing.
    return problems.empty() ? kExitWritten : kExitIncomplete;
}

}  // namespace viewer::cli
