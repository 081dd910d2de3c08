/*
 * Reads the snapshot options, then drives the host through one run and saves the desktop as a PNG.
 * runSnapshot goes strictly in order: private preferences, host session, document, page, tool
 * window steps, picture. A step that fails prints its reason and returns its exit status, so no
 * picture is saved after it. The parser only checks form; limits that depend on the document, such
 * as page and row counts, are checked during the run.
 */
#include "viewer/cli/SnapshotCommand.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/win/Desktop.h"
#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/PreferencesPatch.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/cli/RunSetup.h"
#include "viewer/cli/ToolWindowDriver.h"
#include "viewer/cli/WholeNumber.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

const char kSnapshotUsage[] = R"(Usage: orlenta snapshot FILE.pdf -o SHOT.png [options]

Opens FILE in the host, does what the options ask through the tool window as a person would,
and saves the whole desktop as a PNG image.

Options:
  -o, --output SHOT.png  where the picture goes (required)
  --page N               show page N (default 1)
  --tool-window          open the tool window ("Tool window" command) and let it follow
                         the page
  --scroll N             scroll the tool window's list down by N lines
  --select K             click the row of image K (1 is the first)
  --locate               double-click the selected row: the page view zooms to the image
                         and marks it
  --collapsed            roll the tool window up with its caption button
  --password PW          open an encrypted document with PW
  --config-dir DIR       the stored preferences in DIR/Orlenta instead of
                         $XDG_CONFIG_HOME/Orlenta or ~/.config/Orlenta
  -h, --help             show this text

--scroll, --select, --locate and --collapsed imply --tool-window. The run starts with the
tool window closed and changes no stored preferences.

Exit status: 0 saved, 1 the picture could not be saved or a step could not be done,
2 usage error, 3 the document could not be opened.
)";

namespace {

// Saves the desktop through a temporary file beside the target and a rename, so that no
// partial picture appears under the name asked for.
bool savePicture(const std::string& path, std::string& problem) {
    // For shots/a.png the pattern is shots/.orlenta-a.png.XXXXXX. Being in the same folder, the
    // temporary is on the same file system, which rename needs. The longest temporary name is 9 +
    // 200 + 7 = 216 bytes.
    std::filesystem::path target(path);
    // The temporary name holds at most the name's first 200 bytes: a name near the folder's
    // length limit must not fail for its temporary's longer one.
    std::string pattern =
        (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
        (".orlenta-" + target.filename().string().substr(0, 200) + ".XXXXXX");
    // mkstemp writes the chosen letters over the X's, so it needs a writable buffer that ends in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        problem = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Only the reserved name is needed: SaveDesktopPng is given the path, not the descriptor.
    close(fd);
    const std::string temporary = name.data();
    std::error_code ec;
    if (!desktop::SaveDesktopPng(temporary)) {
        std::filesystem::remove(temporary, ec);
        problem = "cannot write " + path + " (the disk may be full)";
        return false;
    }
    // mkstemp creates the file readable by its owner alone; the picture gets the usual mode of a
    // shared file. A failure here is not reported, since the rename below sets ec anew.
    std::filesystem::permissions(temporary, std::filesystem::perms(0644), ec);
    // On POSIX the rename replaces an existing target in one step, so a reader finds either the
    // old picture or the new one.
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        // A separate code for the clean-up keeps the rename's error for the message.
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        problem = "cannot write " + path + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace

std::optional<SnapshotOptions> parseSnapshotOptions(const std::vector<std::string>& args,
                                                    std::string& error) {
    SnapshotOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Steps i onto the value, so the loop does not see it as an option. Whatever follows is
        // taken as it is: "-o --page" names the output "--page".
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // On failure error is already set, by value() or here, so the callers only have to return.
        auto number = [&](int& out) {
            const std::string* v = value();
            if (v == nullptr) {
                return false;
            }
            if (!parseWholeNumber(*v, out)) {
                error = a + " takes a whole number, not " + *v;
                return false;
            }
            return true;
        };
        // Help ends the parsing at once and skips the checks for file and output, so the caller
        // must look at help before running the options.
        if (a == "-h" || a == "--help") {
            o.help = true;
            return o;
        } else if (a == "-o" || a == "--output") {
            const std::string* v = value();
            if (v == nullptr) {
                return std::nullopt;
            }
            o.output = *v;
        } else if (a == "--page") {
            if (!number(o.page)) {
                return std::nullopt;
            }
            if (o.page < 1) {
                error = "--page counts from 1";
                return std::nullopt;
            }
        } else if (a == "--select") {
            int k = 0;
            if (!number(k)) {
                return std::nullopt;
            }
            if (k < 1) {
                error = "--select counts from 1";
                return std::nullopt;
            }
            // Kept counting from 1, as typed; runSnapshot subtracts 1 to get the row.
            o.select = k;
            o.toolWindow = true;
        } else if (a == "--scroll") {
            if (!number(o.scroll)) {
                return std::nullopt;
            }
            o.toolWindow = true;
        } else if (a == "--tool-window") {
            o.toolWindow = true;
        } else if (a == "--locate") {
            o.locate = o.toolWindow = true;
        } else if (a == "--collapsed") {
            o.collapsed = o.toolWindow = true;
        } else if (a == "--config-dir" || a == "--password") {
            const std::string* v = value();
            if (v == nullptr) {
                return std::nullopt;
            }
            if (a == "--password") {
                o.password = *v;
            } else {
                // A relative folder is resolved now, against the current directory at parsing.
                o.configDir = std::filesystem::absolute(*v).string();
            }
        } else if (!a.empty() && a[0] == '-' && a != "-") {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            error = "snapshot takes one PDF file";
            return std::nullopt;
        }
    }
    if (o.file.empty()) {
        error = "snapshot needs a PDF file";
        return std::nullopt;
    }
    if (o.output.empty()) {
        error = "snapshot needs -o SHOT.png";
        return std::nullopt;
    }
    return o;
}

int runSnapshot(const SnapshotOptions& o, const Options& global) {
    // The plug-in writes its preferences when the host quits: this run works on a copy, with
    // the tool window closed at start-up so that every step starts from the same window.
    PrivatePreferences preferences(storedConfigFolder(o.configDir));
    // This must come before the session starts, or the plug-in could read the values as they were
    // stored.
    if (!setRunPreferences(preferences, {{kTagToolWindowOpen, 0}, {kTagToolWindowCollapsed, 0}})) {
        return kExitSaveFailed;
    }
    // Declared after preferences and so destroyed before it: the session ends while the private
    // folder still exists, on the early returns too.
    HostSession session(global.host, global.pluginPaths);
    HostApp& app = HostApp::instance();
    if (!openRunDocument(app, o.file, o.password)) {
        return kExitUnopened;
    }
    const int pageCount = app.activeDoc()->pdDoc.pdf->pageCount();
    // The page count is known only once the document is open, so this usage error comes late. The
    // host counts pages from 0: --page 3 goes to page 2.
    if (o.page > pageCount) {
        std::fprintf(stderr,
                     "orlenta: --page %d: the document has %d page%s\n"
                     "Try 'orlenta snapshot --help'.\n",
                     o.page, pageCount, pageCount == 1 ? "" : "s");
        return kExitUsage;
    }
    app.goToPage(o.page - 1);
    std::string problem;

    if (o.toolWindow) {
        ToolWindowDriver tool;
        if (!tool.open(problem)) {
            std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
            return kExitSaveFailed;
        }
        // Scrolling comes before the clicks, so --select and --locate act on the list as already
        // scrolled.
        tool.scrollLines(o.scroll);
        if (o.select) {
            const int rows = tool.rowCount();
            // With 2 rows, --select 3 ends as a usage error, while --select 2 clicks row 1.
            if (*o.select > rows) {
                std::fprintf(stderr,
                             "orlenta: --select %d: page %d shows %d image%s\nTry 'orlenta "
                             "snapshot --help'.\n",
                             *o.select, o.page, rows, rows == 1 ? "" : "s");
                return kExitUsage;
            }
            tool.clickRow(*o.select - 1);
        }
        if (o.locate) {
            // The double click selects the row it lands on first, as a person's would.
            const int row = o.select.value_or(1) - 1;
            if (!tool.doubleClickRow(row)) {
                std::fprintf(stderr, "orlenta: --locate: page %d shows no image\n", o.page);
                return kExitSaveFailed;
            }
        }
        // Rolling up comes last, after the steps that need the rows. The button is clicked only
        // when --collapsed was given.
        if (o.collapsed && !tool.clickRollButton()) {
            std::fprintf(stderr, "orlenta: --collapsed: the tool window has no roll button\n");
            return kExitSaveFailed;
        }
        // Lets messages still waiting after the clicks be handled, so that the picture shows their
        // effect.
        desktop::PumpMessages();
    }
    const auto& rendering = app.activeDoc()->view.rendering;
    if (!savePicture(o.output, problem)) {
        std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
        return kExitSaveFailed;
    }
    // A page drawn only in part is still saved: the reason goes to stderr and the exit status
    // remains that of success.
    if (!rendering.raster.problem.empty()) {
        std::fprintf(stderr, "orlenta: page %d is drawn only in part: %s\n", o.page,
                     rendering.raster.problem.c_str());
    }
    return kExitWritten;
}

}  // namespace viewer::cli
