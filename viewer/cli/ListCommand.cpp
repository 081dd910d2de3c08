/*
 * Lists the images of a page range by pairing what the tool window displays with what the host
 * knows of the same elements. parseListOptions checks the arguments; runList then sets private
 * preferences, starts the host session, opens the document and drives the tool window page by
 * page. For each page externalImages collects the host's images in drawing order, and row k of the
 * window is matched with image k by position alone. The rows are gathered first and printed
 * together at the end. Trouble on a page is remembered in the status, which becomes the exit code.
 */
#include "viewer/cli/ListCommand.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "viewer/cli/ExtractCommand.h"
#include "viewer/cli/HostSession.h"
#include "viewer/cli/ImageListing.h"
#include "viewer/cli/PreferencesPatch.h"
#include "viewer/cli/PrivatePreferences.h"
#include "viewer/cli/RunSetup.h"
#include "viewer/cli/ToolWindowDriver.h"
#include "viewer/cli/WholeNumber.h"
#include "viewer/host/HostApp.h"

namespace viewer::cli {

const char kListUsage[] = R"(Usage: orlenta list FILE.pdf [--pages A-B] [--json] [--password PW]

Lists every image of the pages as the tool window shows it: page, image number, the size,
resolution and colour its info strip gives, and beside them what the host knows of the same
element: bits per component, filter chain, object number, and the data length as stored and
decoded. The tool window is driven page by page with thumbnails off for the run; no image
data are decoded.

Options:
  --pages N|A-B|A-       the pages to list (default all)
  --json                 a JSON array, one object per image, numbers as numbers
  --password PW          open an encrypted document with PW
  --config-dir DIR       the stored preferences in DIR/Orlenta instead of
                         $XDG_CONFIG_HOME/Orlenta or ~/.config/Orlenta
  -h, --help             show this text

Exit status: 0 listed, 1 the tool window could not be driven or the list could not be
written, 2 usage error,
3 the document could not be opened, 4 listed, but a page could not be read or the tool
window showed other images than the host has.
)";

namespace {

// Fills a one-based range in which to 0 means the last page: "5" gives 5 and 5, "3-7" gives 3 and
// 7, "4-" gives 4 and 0. "7-3" is refused. On failure from may already have been changed.
bool parseRange(const std::string& text, int& from, int& to) {
    const auto dash = text.find('-');
    if (dash == std::string::npos) {
        // The comma expression sets to only after the number has parsed, and then yields true.
        return parsePageNumber(text, from) && (to = from, true);
    }
    if (!parsePageNumber(text.substr(0, dash), from)) {
        return false;
    }
    const std::string rest = text.substr(dash + 1);
    if (rest.empty()) {
        to = 0;
        return true;
    }
    return parsePageNumber(rest, to) && to >= from;
}

// The image XObjects of a content tree in drawing order, marked content entered: the
// elements the tool window makes its rows of.
void externalImages(const pdf::PageContent& content, std::vector<const pdf::ImageElement*>& out) {
    // Each entry holds a nesting level and the index of its next element. Keeping the levels here
    // rather than recursing means deep nesting does not use up the call stack.
    std::vector<std::pair<const pdf::PageContent*, std::size_t>> stack{{&content, 0}};
    while (!stack.empty()) {
        auto& [level, next] = stack.back();
        if (next >= level->elements.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before a container is pushed, because the push may reallocate the
        // stack and leave level and next dangling. It also makes the parent resume just after the
        // container, which keeps drawing order.
        const pdf::Element& e = *level->elements[next++];
        if (e.kind == pdf::ElementKind::Image) {
            const auto& image = static_cast<const pdf::ImageElement&>(e);
            if (image.external) {
                out.push_back(&image);
            }
        } else if (e.kind == pdf::ElementKind::Container) {
            stack.push_back({&static_cast<const pdf::ContainerElement&>(e).content, 0});
        }
    }
}

}  // namespace

std::optional<ListOptions> parseListOptions(const std::vector<std::string>& args,
                                            std::string& error) {
    ListOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "-h" || a == "--help") {
            // Help returns at once, so it needs no file and ignores the arguments after it.
            o.help = true;
            return o;
        } else if (a == "--json") {
            o.json = true;
        } else if (a == "--pages" || a == "--config-dir" || a == "--password") {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            // The next argument is taken as the value whatever it looks like, even with a leading
            // dash, and the loop then skips it.
            const std::string& v = args[++i];
            if (a == "--password") {
                o.password = v;
            } else if (a == "--config-dir") {
                o.configDir = std::filesystem::absolute(v).string();
            } else if (v != "all" && !parseRange(v, o.from, o.to)) {
                error = "--pages takes all, N, A-B or A-, not " + v;
                return std::nullopt;
            }
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            error = "list takes one PDF file";
            return std::nullopt;
        }
    }
    if (o.file.empty()) {
        error = "list needs a PDF file";
        return std::nullopt;
    }
    return o;
}

int runList(const ListOptions& o, const Options& global) {
    // A private copy of the preferences: the tool window closed at start-up and no
    // thumbnails, so that listing decodes no image data and changes nothing stored.
    PrivatePreferences preferences(storedConfigFolder(o.configDir));
    // This must succeed before the session starts. The preferences object is also declared before
    // the session, so it is destroyed after it and still exists while the host quits.
    if (!setRunPreferences(preferences, {{kTagToolWindowOpen, 0},
                                         {kTagToolWindowCollapsed, 0},
                                         {kTagThumbnailMode, kThumbnailModeNever}})) {
        return kExitSaveFailed;
    }
    HostSession session(global.host, global.pluginPaths);
    HostApp& app = HostApp::instance();
    if (!openRunDocument(app, o.file, o.password)) {
        return kExitUnopened;
    }
    const pdf::PdfDocument& pdf = *app.activeDoc()->pdDoc.pdf;
    const int pageCount = pdf.pageCount();
    const int last = o.to == 0 ? pageCount : o.to;
    // Both ends need the check: in a document of 10 pages "12-" gives last 10, which passes, and
    // only from shows that the range lies outside. The test waits until here because the page
    // count is known only once the document is open.
    if (o.from > pageCount || last > pageCount) {
        std::fprintf(stderr,
                     "orlenta: --pages: the document has %d page%s\n"
                     "Try 'orlenta list --help'.\n",
                     pageCount, pageCount == 1 ? "" : "s");
        return kExitUsage;
    }

    std::string problem;
    ToolWindowDriver tool;
    if (!tool.open(problem)) {
        std::fprintf(stderr, "orlenta: %s\n", problem.c_str());
        return kExitSaveFailed;
    }
    // A taller list needs fewer scrolls to reach every row.
    tool.stretchToScreenBottom();
    std::vector<ImageListing> rows;
    int status = kExitWritten;
    // A row that cannot be read ends the listing; the rows read before it are still listed.
    for (int page = o.from; page <= last && status != kExitSaveFailed; ++page) {
        app.goToPage(page - 1);
        tool.tick();
        // The elements the plug-in holds for its rows, when it holds them, else the same
        // content read again.
        std::vector<const pdf::ImageElement*> images;
        // Owns the content when it is read again. It is declared outside the try block because
        // images points into it until the page's rows are done.
        std::unique_ptr<pdf::PageContent> reread;
        try {
            const PDPageRec& held = app.activeDoc()->pdDoc.page(page - 1);
            if (held.content == nullptr) {
                reread = pdf.loadContent(page - 1);
            }
            externalImages(held.content != nullptr ? *held.content : *reread, images);
        } catch (const pdf::PdfError& e) {
            std::fprintf(stderr, "orlenta: page %d cannot be read: %s\n", page, e.what());
            // When the content cannot be loaded, images stays empty; rows the window shows are
            // still listed, with the host's fields at their defaults.
            status = kExitIncomplete;
        }
        const int shown = tool.rowCount();
        // With 3 rows shown and 2 images held, the third row keeps the window's texts but gets no
        // host data; with 2 shown and 3 held, the third image is not listed.
        if (shown != static_cast<int>(images.size())) {
            std::fprintf(stderr,
                         "orlenta: page %d: the tool window shows %d image%s, the host has %zu\n",
                         page, shown, shown == 1 ? "" : "s", images.size());
            status = kExitIncomplete;
        }
        for (int k = 0; k < shown; ++k) {
            // Row 0 is selected when the panel fills; clicking it again would post nothing.
            if (k > 0 && !tool.clickRow(k)) {
                std::fprintf(stderr, "orlenta: page %d: row %d cannot be selected\n", page, k + 1);
                status = kExitSaveFailed;
                // Leaves only the loop over the rows; the status just set is what ends the loop
                // over the pages.
                break;
            }
            ImageListing r;
            r.page = page;
            r.image = k + 1;
            InfoTexts info;
            if (!tool.readInfo(info)) {
                std::fprintf(stderr, "orlenta: the tool window's info strip cannot be read\n");
                status = kExitSaveFailed;
                break;
            }
            r.widthText = info.width;
            r.heightText = info.height;
            r.colorText = info.color;
            r.xResolutionText = info.xResolution;
            r.yResolutionText = info.yResolution;
            // The window may show more rows than the host has images, so the index is checked
            // before use.
            if (k < static_cast<int>(images.size())) {
                const pdf::ImageElement& e = *images[static_cast<std::size_t>(k)];
                r.bitsPerComponent = e.bitsPerComponent;
                r.filters = e.filters();
                r.objectNumber = e.objectNumber;
                r.storedLength = e.storedLength;
                r.decodedLength = e.dataLength;
            }
            rows.push_back(std::move(r));
        }
    }
    // Reached after a failed row too, so the rows gathered until then are printed whatever the
    // status.
    if (o.json) {
        printListingJson(stdout, rows);
    } else {
        printListingTable(stdout, rows);
    }
    // A list that did not reach its reader (a full disk, a closed pipe) is no list.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "orlenta: cannot write the list: %s\n", std::strerror(errno));
        return kExitSaveFailed;
    }
    return status;
}

}  // namespace viewer::cli
