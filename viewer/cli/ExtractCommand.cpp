#include "viewer/cli/ExtractCommand.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinShell.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/Interruption.h"
#include "viewer/cli/ProblemReport.h"
#include "viewer/cli/ProgressReporter.h"
#include "viewer/cli/RunOutput.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

namespace {

// Control identifiers of the plug-in's dialogs.
constexpr int kOk = 1;
constexpr int kPageRangeOptions = 1051, kPageRangeAll = 1052, kPageRangeCurrent = 1053,
              kPageRangePages = 1054, kPageRangeFrom = 1055, kPageRangeTo = 1056;
constexpr int kTiffIndex = 1;  // "Adobe Photoshop" sorts first
constexpr int kPrefsFormat = 1043, kPrefsThumbnail = 1044, kPrefsIbmPc = 1046,
              kPrefsMacintosh = 1047, kPrefsBrowse = 1038, kPrefsSubfolders = 1048;
constexpr const char kPageRangeCaption[] = "Orlenta Process Current File";
constexpr const char kPreferencesCaption[] = "Orlenta Preferences";
constexpr const char kSaveErrorHeading[] = "Orlenta. There is error during saving a file:";
constexpr const char kFolderErrorHeading[] = "Cannot create the folder ";

// A step that sets a check box to the wanted state by clicking it when it differs.
Script::StepFn setCheck(int id, bool on) {
    return [id, on](Script& script, std::string& problem) {
        HWND box = user::FindControl(script.current(), id);
        if (box == nullptr) {
            problem = "no check box " + std::to_string(id);
            return Script::Result::Failed;
        }
        if ((user::CheckState(box) == BST_CHECKED) != on && !user::Click(box)) {
            problem = "check box " + std::to_string(id) + " cannot be clicked";
            return Script::Result::Failed;
        }
        return Script::Result::Done;
    };
}

// The byte-order buttons are enabled only while "TIFF 6.0" is chosen, so a person picks TIFF
// for a moment to set them, then goes back to the format that was chosen.
Script::StepFn setByteOrder(bool littleEndian) {
    return [littleEndian](Script& script, std::string& problem) {
        HWND combo = user::FindControl(script.current(), kPrefsFormat);
        HWND button =
            user::FindControl(script.current(), littleEndian ? kPrefsIbmPc : kPrefsMacintosh);
        if (combo == nullptr || button == nullptr) {
            problem = "the preferences dialog has no format list or byte-order button";
            return Script::Result::Failed;
        }
        const int format = user::Selection(combo);
        if (format != kTiffIndex) {
            user::ChooseIndex(combo, kTiffIndex);
        }
        bool clicked = user::Click(button);
        if (format != kTiffIndex && format >= 0) {
            user::ChooseIndex(combo, format);
        }
        if (!clicked) {
            problem = "the byte-order button cannot be clicked";
            return Script::Result::Failed;
        }
        return Script::Result::Done;
    };
}

// What a person answering the dialogs for these options would do.
void queueAnswers(const ExtractOptions& o, Script& script) {
    script.waitForWindow(kPageRangeCaption);
    script.click(kPageRangeOptions).waitForWindow(kPreferencesCaption);
    if (o.littleEndian) {
        script.step("set the byte order", setByteOrder(*o.littleEndian));
    }
    if (o.format) {
        script.choose(kPrefsFormat,
                      *o.format == ExtractOptions::Format::Tiff ? "TIFF 6.0" : "Adobe Photoshop");
    }
    if (o.thumbnail) {
        script.step("set Thumbnail", setCheck(kPrefsThumbnail, *o.thumbnail));
    }
    if (o.subfolders) {
        script.step("set Make Subfolders", setCheck(kPrefsSubfolders, *o.subfolders));
    }
    script.click(kPrefsBrowse)
        .waitForWindow(kFolderBrowserCaption)
        .replaceText(kFolderBrowserEditId, o.output)
        .click(kOk)
        .waitForWindow(kPreferencesCaption)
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
            script.replaceText(kPageRangeFrom, std::to_string(o.from))
                .replaceText(kPageRangeTo, std::to_string(o.to))
                .click(kPageRangePages);
            break;
    }
    script.click(kOk);
}

bool pluginRunning(const HostSession& session) {
    for (const LoadedPlugin& p : session.plugins()) {
        if (p.state == PluginState::Running && p.name == "KLOV:Orlenta") {
            return true;
        }
    }
    return false;
}

}  // namespace

int runExtract(const ExtractOptions& o, const Options& global) {
    if (o.configDir) {
        setenv("XDG_CONFIG_HOME", o.configDir->c_str(), 1);
    }
    const bool terminal = isatty(STDERR_FILENO) != 0;
    // Installed first, removed last: the quit that writes the preferences is covered too.
    InterruptGuard interrupt(o.output, terminal);

    ProgressReporter reporter(terminal);
    bool saveFailed = false;
    bool folderFailed = false;
    std::vector<std::string> messages;
    // The observer is process-wide; it must not outlive what it writes to.
    struct ObserverScope {
        ~ObserverScope() { SetMessageBoxObserver(nullptr); }
    } observerScope;
    HostSession session(global.host, global.pluginPaths);
    HostApp& app = HostApp::instance();
    app.setAlertSink([&](const AlertRecord& alert) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: alert: %s\n", alert.message.c_str());
        saveFailed |= alert.message.rfind(kSaveErrorHeading, 0) == 0;
    });
    app.setProgressSink(
        [&](const ProgressRecord& p) { reporter.update(p, app.lastAcquiredPage() + 1); });
    app.setProblemSink([&](const ProblemRecord& problem) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: %s\n", describeProblem(problem).c_str());
    });
    SetMessageBoxObserver([&](const MessageBoxRecord& box) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: message: %s\n", box.text.c_str());
        messages.push_back(box.text);
        folderFailed |= box.text.rfind(kFolderErrorHeading, 0) == 0;
    });
    session.reportPlugins();
    if (!pluginRunning(session)) {
        std::fprintf(stderr, "orlenta: the Orlenta plug-in is not running\n");
        return kExitSaveFailed;
    }

    // Opened before anything is made: a document that cannot be opened leaves no trace.
    try {
        app.openDocument(o.file);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "orlenta: cannot open %s: %s\n", o.file.c_str(), e.what());
        return kExitUnopened;
    }
    const int pageCount = app.activeDoc()->pdDoc.pdf->pageCount();
    if (o.currentPage > pageCount) {
        std::fprintf(stderr, "orlenta: --current-page %d: the document has %d page%s\n",
                     o.currentPage, pageCount, pageCount == 1 ? "" : "s");
        return kExitUsage;
    }
    app.setCurrentPage(o.currentPage - 1);
    std::error_code ec;
    std::filesystem::create_directories(o.output, ec);
    if (!std::filesystem::is_directory(o.output)) {
        std::fprintf(stderr, "orlenta: cannot make the output folder %s: %s\n", o.output.c_str(),
                     ec ? ec.message().c_str() : "a file of that name is in the way");
        return kExitSaveFailed;
    }

    Script& script = Script::Get();
    script.reset();
    script.setAutoAnswerMessageBoxes(true);
    script.setErrorSink([&](const std::string& e) {
        reporter.finish();
        std::fprintf(stderr, "orlenta: %s\n", e.c_str());
    });
    queueAnswers(o, script);

    RunOutput output(o.output, InterruptGuard::setDocumentFolder);
    const auto ran = app.executeMenuItem("KLOV:ORProcCurFile");
    reporter.finish();
    if (ran == HostApp::CommandResult::Unavailable) {
        std::fprintf(stderr, "orlenta: \"Process Current File\" is not available\n");
        return kExitSaveFailed;
    }
    if (app.modalDepth() != 0) {
        std::fprintf(stderr, "orlenta: the host is still modal after the command\n");
        return kExitSaveFailed;
    }

    if (script.failed() || script.pending() > 0) {
        bool rangeRefused = false;
        for (const std::string& m : messages) {
            rangeRefused |= m.rfind("Please select an integer", 0) == 0;
        }
        std::fprintf(stderr, "orlenta: the dialogs did not take the options given\n");
        return rangeRefused ? kExitUsage : kExitSaveFailed;
    }

    const std::size_t written = output.completeFiles();
    const std::string where = output.documentFolder().value_or(o.output);
    std::printf("Wrote %zu file%s to %s\n", written, written == 1 ? "" : "s", where.c_str());
    const std::string problems = problemSummary(app.problemLog());
    if (!problems.empty()) {
        std::printf("Not everything was written: %s.\n", problems.c_str());
    }
    // A host error that ended the command early has been reported on standard error.
    if (saveFailed || folderFailed || ran == HostApp::CommandResult::Failed) {
        return kExitSaveFailed;
    }
    return problems.empty() ? kExitWritten : kExitIncomplete;
}

}  // namespace viewer::cli
