/*
 * Shows or changes the plug-in's stored preferences by running the plug-in in a host session and
 * answering its dialogs from a script. The arguments become a Changes, the script makes those
 * changes and reads the dialog back into a Shown, and that is printed. All work is done on a
 * private copy of the preferences folder. Values without a dialog control are written straight
 * into the copy: ICC and alpha before the session, compression after it, when the chosen format is
 * known. Only then is the copy put in place of the stored file, so an earlier failure leaves that
 * file untouched.
 */
#include "viewer/cli/PreferencesCommand.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/win/ScriptedUser.h"
#include "platform/win/WinShell.h"
#include "viewer/cli/CompressOption.h"
#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/OnOffSwitch.h"
#include "viewer/cli/PluginDialogs.h"
#include "viewer/cli/PreferencesPatch.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

const char kPreferencesUsage[] = R"(Usage: orlenta preferences [options]

Without options, shows the stored preferences that orlenta extract starts from. With options,
changes them, as the plug-in's Preferences dialog does, and shows the result.

Options:
  -o, --output DIR             the output folder
  --format tiff|psd            the file format
  --byte-order pc|mac          TIFF byte order: little-endian (pc) or big-endian (mac)
  --compress none|deflate|lzw|packbits
                               compression of the file format (after --format, if given):
                               TIFF takes these, PSD none or rle; each format keeps its own
  --thumbnail, --no-thumbnail  embed a thumbnail in every file, or not
  --subfolders, --no-subfolders
                               one subfolder per page, or all files in the document folder
  --forms, --no-forms          also write the images inside forms, or not
  --inline, --no-inline        also write inline images, or not
  --icc, --no-icc              carry ICC profiles into the files, or leave them out
  --alpha, --no-alpha          write masks as alpha channels, or not
  --reset                      go back to the defaults first (the whole preferences file,
                               the tool window's place included)
  --config-dir DIR             the preferences in DIR/Orlenta instead of
                               $XDG_CONFIG_HOME/Orlenta or ~/.config/Orlenta
  -h, --help                   show this text

A value the dialog refuses (an output folder that does not exist) changes nothing.

Exit status: 0 shown or changed, 1 they could not be read or changed, 2 usage error.
)";

namespace fs = std::filesystem;

namespace {

// The dialog's own changes (the output folder among them), and the rest.
struct Changes : DialogPreferences {
    std::optional<bool> icc;  // stored as entries of the file: the dialog has no box for them
    std::optional<bool> alpha;
    // Only known to be some format's compression when parsed; whether it suits the chosen format
    // is settled after the dialog has been read.
    std::optional<std::string> compress;
    // Tells where the preferences are, so it does not count as a change.
    std::optional<std::string> configDir;
    bool reset = false;
    bool help = false;

    // Tests whether a choice was given, not its value, so --no-icc counts as a change just as
    // --icc does. A reset is left out: the caller adds it where it matters, and the dialog needs
    // no OK for it.
    bool any() const {
        return folder || psd || littleEndian || thumbnail || subfolders || forms || inlineImages ||
               icc || alpha || compress;
    }
};

// clang-format off
const OnOffSwitch<Changes> kOnOffSwitches[] = {
    {"thumbnail",  &Changes::thumbnail},
    {"subfolders", &Changes::subfolders},
    {"forms",      &Changes::forms},
    {"inline",     &Changes::inlineImages},
    {"icc",        &Changes::icc},
    {"alpha",      &Changes::alpha},
};
// clang-format on

std::optional<Changes> parse(const std::vector<std::string>& args, std::string& error) {
    Changes c;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::optional<std::string> attached;
        // Splits --format=psd into --format and psd at the first equals sign, so the value itself
        // may hold more of them.
        if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            attached = a.substr(a.find('=') + 1);
            a = a.substr(0, a.find('='));
        } else if (a.size() > 2 && a.rfind("-o", 0) == 0) {
            // The short form with its value joined on: -oout is read as -o with the value out.
            attached = a.substr(2);
            a = "-o";
        }
        // Prefers the attached value; otherwise it takes the next argument and moves the index
        // past it.
        auto value = [&]() -> std::optional<std::string> {
            if (attached) {
                return attached;
            }
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        const bool takesValue = a == "-o" || a == "--output" || a == "--format" ||
                                a == "--byte-order" || a == "--compress" || a == "--config-dir";
        // Has to come before the options are told apart: the switches would otherwise drop the
        // value of --icc=yes unnoticed.
        if (!takesValue && attached) {
            error = a + " takes no value";
            return std::nullopt;
        }
        if (a == "-h" || a == "--help") {
            c.help = true;
            return c;
        } else if (a == "--reset") {
            c.reset = true;
        } else if (bool on = false; auto choice = switchedChoice(kOnOffSwitches, a, on)) {
            c.*choice = on;
        } else if (takesValue) {
            auto v = value();
            if (!v) {
                return std::nullopt;
            }
            if (a == "--format") {
                if (*v != "tiff" && *v != "psd") {
                    error = "--format takes tiff or psd, not " + *v;
                    return std::nullopt;
                }
                c.psd = *v == "psd";
            } else if (a == "--byte-order") {
                if (*v != "pc" && *v != "mac") {
                    error = "--byte-order takes pc or mac, not " + *v;
                    return std::nullopt;
                }
                c.littleEndian = *v == "pc";
            } else if (a == "--compress") {
                // Takes the name of any format's compression, because the stored format is not
                // known yet and a --format may still follow.
                if (!isCompressionName(*v)) {
                    error = compressionProblem(*v, false);
                    return std::nullopt;
                }
                // Only the folder options are left from here on, and an empty value, as in
                // --output=, names no folder.
                c.compress = *v;
            } else if (v->empty()) {
                error = a + " needs a folder";
                return std::nullopt;
            } else if (a == "--config-dir") {
                c.configDir = fs::absolute(*v).string();
            } else {
                // Made absolute against the current folder and tidied as text, without following
                // links: ../pics/ given in /work/a becomes /work/pics/.
                c.folder = fs::absolute(*v).lexically_normal().string();
                // Normalizing keeps a trailing slash, so /work/pics/ is cut to /work/pics here;
                // the root, a single slash, stays.
                if (c.folder->size() > 1 && c.folder->back() == '/') {
                    c.folder->pop_back();
                }
                // A backslash can be part of a name on this file system but separates folders in a
                // Windows path, so such a name would be ambiguous.
                if (c.folder->find('\\') != std::string::npos) {
                    error = "the output folder's path cannot hold a \\: " + *c.folder;
                    return std::nullopt;
                }
            }
        } else {
            // A lone dash counts as an unexpected argument, not as an option.
            error = (a.size() > 1 && a[0] == '-' ? "unknown option " : "unexpected argument ") + a;
            return std::nullopt;
        }
    }
    return c;
}

// One page, no content: enough to open the page range dialog on.
constexpr const char kScratchPdf[] =
    "%PDF-1.4\n"
    "1 0 obj <</Type/Catalog/Pages 2 0 R>> endobj\n"
    "2 0 obj <</Type/Pages/Kids[3 0 R]/Count 1>> endobj\n"
    "3 0 obj <</Type/Page/Parent 2 0 R/MediaBox[0 0 612 792]>> endobj\n"
    "trailer <</Root 1 0 R>>\n"
    "%%EOF\n";

// What the dialog showed just before it was closed. The script's steps write into these fields
// through pointers, so the object must outlive the script's run. The format stays -1 until its
// step has run.
struct Shown {
    std::string folder;
    int format = -1;
    int thumbnail = 0, subfolders = 0, ibmPc = 0, forms = 0, inlineImages = 0;
};

// Makes a step that stores the index chosen in a list; out is written when the step runs, not when
// it is queued.
Script::StepFn readSelection(int id, int* out) {
    return [id, out](Script& script, std::string& problem) {
        HWND combo = user::FindControl(script.current(), id);
        if (combo == nullptr) {
            problem = "no list " + std::to_string(id);
            return Script::Result::Failed;
        }
        *out = user::Selection(combo);
        return Script::Result::Done;
    };
}

// Queues the whole visit: the changes first, then the readings, so that these show the new values,
// then the closing click, after which the controls are gone. OK is clicked only when there is
// something to keep. Cancelling the page range dialog at the end keeps the plug-in from extracting
// anything from the scratch document.
void queue(const Changes& c, Shown& shown, Script& script) {
    queuePreferenceChanges(c, script);
    script.readText(kPrefsFolder, &shown.folder)
        .step("read the format", readSelection(kPrefsFormat, &shown.format))
        .readCheck(kPrefsThumbnail, &shown.thumbnail)
        .readCheck(kPrefsSubfolders, &shown.subfolders)
        .readCheck(kPrefsForms, &shown.forms)
        .readCheck(kPrefsInline, &shown.inlineImages)
        .readCheck(kPrefsIbmPc, &shown.ibmPc)
        .click(c.any() ? kOk : kCancel)
        .waitForWindow(kPageRangeCaption)
        .click(kCancel);
}

// Takes most values from the dialog's readings and the rest from the preferences file in the
// private copy; the stored file's path serves only for the last line.
void print(const Shown& s, const fs::path& file, const std::string& copy) {
    std::printf("Output folder:    %s\n", s.folder.empty() ? "(none)" : s.folder.c_str());
    std::printf("File format:      %s\n", s.format == kTiffIndex ? "TIFF" : "Photoshop (PSD)");
    std::printf("TIFF byte order:  %s\n",
                s.ibmPc == BST_CHECKED ? "PC (little-endian)" : "Mac (big-endian)");
    // Each format has its own compression entry, so both are shown whichever format is chosen; a
    // missing entry counts as 0.
    for (const bool psd : {false, true}) {
        std::printf(
            "%s compression: %s\n", psd ? "PSD " : "TIFF",
            compressionName(preferenceValue(copy, compressionTag(psd)).value_or(0), psd).c_str());
    }
    std::printf("Thumbnail:        %s\n", s.thumbnail == BST_CHECKED ? "embedded" : "none");
    std::printf("Page subfolders:  %s\n", s.subfolders == BST_CHECKED ? "yes" : "no");
    std::printf("Images in forms:  %s\n", s.forms == BST_CHECKED ? "written" : "not written");
    std::printf("Inline images:    %s\n",
                s.inlineImages == BST_CHECKED ? "written" : "not written");
    // As the plug-in left them at quit; absent entries are at their defaults.
    std::printf(
        "ICC profiles:     %s\n",
        preferenceValue(copy, kPreferenceIccProfiles).value_or(1) == 1 ? "embedded" : "left out");
    std::printf("Masks as alpha:   %s\n",
                preferenceValue(copy, kPreferenceAlpha).value_or(0) == 1 ? "yes" : "no");
    // With an error code, exists does not throw; a path that cannot be examined is reported like a
    // missing one.
    std::error_code ec;
    std::printf("Stored in:        %s%s\n", file.c_str(),
                fs::exists(file, ec) ? "" : " (not written yet: these are the defaults)");
}

}  // namespace

// Returns a usage status for bad arguments, and also for a compression that does not suit the
// format, which shows only after the session.
int runPreferences(const std::vector<std::string>& args, const Options& global) {
    std::string error;
    auto c = parse(args, error);
    if (!c) {
        std::fprintf(stderr, "orlenta: %s\nTry 'orlenta preferences --help'.\n", error.c_str());
        return kExitUsage;
    }
    if (c->help) {
        std::fputs(kPreferencesUsage, stdout);
        return kExitWritten;
    }
    const std::string stored = storedConfigFolder(c->configDir);
    const fs::path file = fs::path(stored) / "Orlenta" / "Orlenta.dat";
    // The plug-in works on a private copy (none, for --reset) and writes it when the host
    // quits; a change is then put in place of the stored file, and a look leaves it as it was.
    const bool change = c->any() || c->reset;
    PrivatePreferences copy(stored, !c->reset);
    if (!copy.problem().empty()) {
        std::fprintf(stderr, "orlenta: %s\n", copy.problem().c_str());
        return kExitSaveFailed;
    }
    // Has to happen before the session starts, because the plug-in takes these two from the file
    // when it loads it. An option not given writes no entry, so the stored choice stands.
    for (auto [option, tag] :
         {std::pair{c->icc, kPreferenceIccProfiles}, std::pair{c->alpha, kPreferenceAlpha}}) {
        if (std::string problem;
            option && !setPreferenceValue(copy.folder(), tag, *option ? 1 : 0, problem)) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            return kExitSaveFailed;
        }
    }
    const fs::path pdf = fs::path(copy.folder()) / "preferences.pdf";
    // The stream is a temporary, closed at the end of this statement, so the document is complete
    // on disk before the host opens it.
    std::ofstream(pdf, std::ios::binary) << kScratchPdf;

    // Declared outside the block below, because the readings are needed after the session has
    // ended.
    Shown shown;
    bool ok = false;
    {
        // Lives only in this block: leaving it makes the host quit and the plug-in write the copy.
        // The steps that edit or keep the copy must therefore stay below the block.
        HostSession session(global.host, global.pluginPaths);
        HostApp& app = HostApp::instance();
        std::vector<std::string> messages;
        SetMessageBoxObserver([&](const MessageBoxRecord& box) { messages.push_back(box.text); });
        try {
            app.openDocument(pdf.string());
            Script& script = Script::Get();
            script.reset();
            // Nobody is there to close a message box; the texts are collected by the observer and
            // printed after the run.
            script.setAutoAnswerMessageBoxes(true);
            // Silences the script's own reports, since a failure is told below in the command's
            // words.
            script.setErrorSink([](const std::string&) {});
            // Queued before the menu item is run, since the steps answer the dialogs which that
            // command opens.
            queue(*c, shown, script);
            const auto ran = app.executeMenuItem("KLOV:ORProcCurFile");
            // All three are needed: the command must have been available, no step may have failed,
            // and none may be left over, as happens when an awaited dialog does not appear.
            ok = ran != HostApp::CommandResult::Unavailable && !script.failed() &&
                 script.pending() == 0;
            for (const std::string& m : messages) {
                std::fprintf(stderr, "orlenta: %s\n", m.c_str());
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "orlenta: %s\n", e.what());
        }
        // The observer refers to messages, which is destroyed before the session at the end of the
        // block. Left in place, it would write into a dead vector if a box came up while the host
        // quits.
        SetMessageBoxObserver(nullptr);
        if (!ok) {
            std::fprintf(stderr, "orlenta: the preferences could not be %s\n",
                         change ? "changed" : "read");
        }
    }
    if (!ok) {
        return kExitSaveFailed;
    }
    std::string problem;
    if (c->compress) {
        // The dialog offers no compression: it goes into the copy the plug-in has written.
        const bool psd = shown.format != kTiffIndex;
        // Judged by the format the dialog showed last, so --format psd with --compress lzw is
        // checked as PSD. A refusal returns before keepInto, and the stored file keeps its old
        // format too.
        if (std::string p = compressionProblem(*c->compress, psd); !p.empty()) {
            std::fprintf(stderr, "orlenta: %s\nTry 'orlenta preferences --help'.\n", p.c_str());
            return kExitUsage;
        }
        if (!setPreferenceValue(copy.folder(), compressionTag(psd), compressionValue(*c->compress),
                                problem)) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            return kExitSaveFailed;
        }
    }
    // Skipped for a mere look, even though the plug-in has rewritten the copy by then.
    if (change && !copy.keepInto(stored, problem)) {
        std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
        return kExitSaveFailed;
    }
    // Printed last, so a changed result is shown only once it has been stored.
    print(shown, file, copy.folder());
    return kExitWritten;
}

}  // namespace viewer::cli
