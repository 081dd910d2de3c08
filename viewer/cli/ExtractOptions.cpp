#include "viewer/cli/ExtractOptions.h"

#include <filesystem>

namespace viewer::cli {

const char kExtractUsage[] = R"(Usage: orlenta extract FILE.pdf [options]

Opens FILE as the active document and runs the plug-in's "Process Current File" command:
every image of the chosen pages is written to its own TIFF or Photoshop file, in a new
folder named after the document inside the output folder (FILE.pdf, then FILE.pdf0001,
FILE.pdf0002, ... on later runs), one subfolder per page unless turned off.

The page range and preferences dialogs are answered as a person would answer them. Options
not given keep the preferences stored from earlier runs.

Options:
  --pages all|current|N|N-M   the pages to extract (default all)
  --current-page N            the page being viewed, for --pages current (default 1)
  -o, --output DIR            the output folder, made when missing (default the current
                              directory)
  --format tiff|psd           the file format
  --byte-order pc|mac         TIFF byte order: little-endian (pc) or big-endian (mac)
  --thumbnail, --no-thumbnail embed a thumbnail in every file, or not
  --subfolders, --no-subfolders
                              one subfolder per page, or all files in the document folder
  --config-dir DIR            keep the preferences in DIR instead of the user's
                              configuration folder ($XDG_CONFIG_HOME or ~/.config)
  -h, --help                  show this text

Alerts, message boxes and progress are shown on standard error, and so is every page or image
that cannot be written (skipped, and the run goes on) or is written damaged (its data end
early or stop decoding; zeros stand for the rest). At the end the command prints where the
files went and how many were written, then how many images were skipped or damaged.
SIGINT or SIGTERM ends the run: the file being written is removed, the complete ones stay,
and the preferences are not changed.

Exit status:
  0  every image of the pages was written
  1  a file could not be saved (the run stops there; the files written before it stay), or
     the output folder cannot be made
  2  usage error (including a page range the document does not have)
  3  the document could not be opened (nothing is made in the output folder)
  4  the run finished, but pages or images were skipped or written damaged
  130, 143  interrupted by SIGINT or SIGTERM
)";

namespace {

bool parseInt(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    out = std::stoi(text);
    return true;
}

bool parseRange(const std::string& text, ExtractOptions& o) {
    if (text == "all") {
        o.range = ExtractOptions::Range::All;
        return true;
    }
    if (text == "current") {
        o.range = ExtractOptions::Range::Current;
        return true;
    }
    o.range = ExtractOptions::Range::Pages;
    auto dash = text.find('-');
    if (dash == std::string::npos) {
        return parseInt(text, o.from) && (o.to = o.from, true);
    }
    return parseInt(text.substr(0, dash), o.from) && parseInt(text.substr(dash + 1), o.to);
}

}  // namespace

std::optional<ExtractOptions> parseExtractOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    ExtractOptions o;
    std::optional<std::string> output;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (a == "-h" || a == "--help") {
            o.help = true;
            return o;
        } else if (a == "--pages") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (!parseRange(*v, o)) {
                error = "--pages takes all, current, N or N-M, not " + *v;
                return std::nullopt;
            }
        } else if (a == "--current-page") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (!parseInt(*v, o.currentPage) || o.currentPage < 1) {
                error = "--current-page takes a page number, not " + *v;
                return std::nullopt;
            }
        } else if (a == "-o" || a == "--output") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            output = *v;
        } else if (a == "--format") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (*v != "tiff" && *v != "psd") {
                error = "--format takes tiff or psd, not " + *v;
                return std::nullopt;
            }
            o.format = *v == "tiff" ? ExtractOptions::Format::Tiff : ExtractOptions::Format::Psd;
        } else if (a == "--byte-order") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (*v != "pc" && *v != "mac") {
                error = "--byte-order takes pc or mac, not " + *v;
                return std::nullopt;
            }
            o.littleEndian = *v == "pc";
        } else if (a == "--thumbnail" || a == "--no-thumbnail") {
            o.thumbnail = a == "--thumbnail";
        } else if (a == "--subfolders" || a == "--no-subfolders") {
            o.subfolders = a == "--subfolders";
        } else if (a == "--config-dir") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            o.configDir = std::filesystem::absolute(*v).string();
        } else if (!a.empty() && a[0] == '-') {
            error = "unknown option " + a;
            return std::nullopt;
        } else if (o.file.empty()) {
            o.file = a;
        } else {
            error = "extract takes one PDF file";
            return std::nullopt;
        }
    }
    if (o.file.empty()) {
        error = "extract needs a PDF file";
        return std::nullopt;
    }
    std::error_code ec;
    o.output = std::filesystem::absolute(output.value_or("."), ec).lexically_normal().string();
    if (o.output.size() > 1 && o.output.back() == '/') {
        o.output.pop_back();
    }
    // The plug-in builds its paths with "\" as the separator, so a "\" in the folder's path
    // would lead it somewhere else.
    if (o.output.find('\\') != std::string::npos) {
        error = "the output folder's path cannot hold a \\: " + o.output;
        return std::nullopt;
    }
    return o;
}

}  // namespace viewer::cli
