/*
 * Translates between the words of the command line and ExtractOptions, in both directions.
 * parseExtractOptions reads arguments one by one, then checks the combinations that depend on
 * several of them, and last resolves the output folder. Settings that were not given stay unset,
 * so that the stored preferences can fill them in later. singleFileArguments writes parsed options
 * out again for a run on one file, and those words must be ones the parser accepts, so a new
 * option usually needs a change in both functions.
 */
#include "viewer/cli/ExtractOptions.h"

#include <filesystem>
#include <set>

#include "viewer/cli/CompressOption.h"
#include "viewer/cli/OnOffSwitch.h"
#include "viewer/cli/WholeNumber.h"

namespace viewer::cli {

// A raw string, so spaces and line breaks are printed as they stand here. The accepted values, the
// limits and the order of exit statuses are written out by hand and have to be kept in step with
// the parser below and with rank() in ExtractFiles.cpp.
const char kExtractUsage[] = R"(Usage: orlenta extract FILE.pdf... [options]

Writes every image of the chosen pages of each FILE to its own TIFF or Photoshop file, in
the image's own colour model and resolution. The files of FILE.pdf go into a new folder
DIR/FILE.pdf (DIR/FILE.pdf0001, FILE.pdf0002, ... when that folder is already there), one
subfolder Page-N per page unless turned off, named Page-N_Image-M.tif or .psd; numbers are
padded to the width of the last page and of the page's image count (Page-5 on a 5-page
file, Page-003 on a 244-page one).

Options given apply to this run only; the others come from the stored preferences, which
this command never changes (see orlenta preferences --help).

Pages:
  --pages all|current|N|N-M|N-   the pages to extract (default all)
  -f, --first N                first page to extract (to the last unless -l is given)
  -l, --last M                 last page to extract (from the first unless -f is given)
  --current-page N             the page being viewed, for --pages current (default 1)

Output:
  -o, --output DIR             the output folder, made when missing (default the current
                               directory)
  --overwrite                  write into DIR/FILE.pdf even when it is there, replacing files
                               of the same names, instead of making FILE.pdf0001
  --format tiff|psd            the file format
  --byte-order pc|mac          TIFF byte order: little-endian (pc) or big-endian (mac)
  --compress none|deflate|lzw|packbits
                               TIFF compression; a PSD file takes none or rle (default none)
  --thumbnail, --no-thumbnail  embed a thumbnail in every file, or not
  --subfolders, --no-subfolders
                               one subfolder per page, or all files in the document folder
  --forms, --no-forms          also write the images drawn inside forms (form XObjects), or not
  --inline, --no-inline        also write inline images (BI ... ID ... EI), or not
  --icc, --no-icc              carry the ICC profile of ICC-based images into their files
                               (the default), or leave it out
  --alpha, --no-alpha          write an image's soft mask (or stencil mask) as an alpha
                               channel after its colour channels, or not (the default)
  --config-dir DIR             read the stored preferences from DIR/Orlenta instead of
                               $XDG_CONFIG_HOME/Orlenta or ~/.config/Orlenta

Documents:
  --password PW                the password of encrypted documents
  --password-file F            read that password from the first line of file F
  -j, --jobs N                 with several files, extract N of them at a time (default 1)

Messages:
  -v, --verbose                also say which plug-in was loaded, and every step of the dialogs
  -q, --quiet                  print errors only
  --no-progress                no progress bar or per-image lines
  -h, --help                   show this text

Progress, warnings and errors go to standard error: a page or image that cannot be written
is skipped and the run goes on; an image whose data end early is written with zeros for the
rest and reported as damaged. At the end each document's line on standard output says where
its files went and how many were written, and how many images inside forms or inline images
were left out for want of --forms or --inline; with several files a total follows. Every file
gets its name only when complete (written unnamed, or under a temporary name, in its folder).
SIGINT or SIGTERM ends the run: the file being written is removed and the complete ones stay.

Exit status:
  0  every image of the pages was written
  1  a file could not be saved (the run stops there; the files written before it stay), or
     the output folder cannot be made
  2  usage error, including a page range the document does not have (nothing is made)
  3  the document could not be opened: missing, damaged, or the password is missing or wrong
     (nothing is made)
  4  the run finished, but pages or images were skipped or written damaged
  130, 143  interrupted by SIGINT or SIGTERM
With several files the status is the worst of theirs, in the order 130/143, 1, 3, 2, 4, 0.
)";

namespace {

// Turns the value of --pages into a range, with to == 0 standing for "up to the last page". "5"
// gives from 5 to 5, "3-7" gives 3 to 7, and "3-" gives 3 to 0. Returns false for text it cannot
// read, in which case o may already be partly changed and the caller gives up on it.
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
    // Numbers outside the document are the page range dialog's to refuse, in its words.
    if (dash == std::string::npos) {
        // The comma expression runs only after the number was read; it copies from into to and
        // yields true.
        return parseWholeNumber(text, o.from) && (o.to = o.from, true);
    }
    // Kept when nothing follows the dash. Because 0 has this meaning, a written upper bound of 0,
    // as in "3-0", is refused below instead of being taken for an open range.
    o.to = 0;
    return parseWholeNumber(text.substr(0, dash), o.from) &&
           (dash + 1 == text.size() || (parseWholeNumber(text.substr(dash + 1), o.to) && o.to > 0));
}

// clang-format off
const OnOffSwitch<ExtractOptions> kOnOffSwitches[] = {
    {"thumbnail",  &ExtractOptions::thumbnail},
    {"subfolders", &ExtractOptions::subfolders},
    {"forms",      &ExtractOptions::forms},
    {"inline",     &ExtractOptions::inlineImages},
    {"icc",        &ExtractOptions::iccProfiles},
    {"alpha",      &ExtractOptions::alpha},
};
// clang-format on

// Short options that take a value may carry it attached: -oDIR, -f3.
constexpr const char kShortWithValue[] = "oflj";

}  // namespace

// Returns the options, or nullopt with the reason in error. When an option is repeated, the later
// value replaces the earlier one. Conflicts between options are looked for after the loop, so the
// order in which they were typed does not matter.
std::optional<ExtractOptions> parseExtractOptions(const std::vector<std::string>& args,
                                                  std::string& error) {
    ExtractOptions o;
    std::optional<std::string> output;
    // Held apart from o.from and o.to until the loop is over, so that the clash with --pages is
    // found whichever came first.
    std::optional<int> first, last;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string a = args[i];
        std::optional<std::string> attached;
        // Separates a value written in the same argument: "--first=3" becomes "--first" and "3",
        // and "-f3" becomes "-f" and "3". Only the first "=" divides, so "--password=a=b" keeps
        // "a=b" as the value. Short switches are not bundled: "-qv" is left whole and ends up as
        // an unknown option.
        if (a.rfind("--", 0) == 0 && a.find('=') != std::string::npos) {
            attached = a.substr(a.find('=') + 1);
            a = a.substr(0, a.find('='));
        } else if (a.size() > 2 && a[0] == '-' && a[1] != '-' &&
                   std::string(kShortWithValue).find(a[1]) != std::string::npos) {
            attached = a.substr(2);
            a = a.substr(0, 2);
        }
        // Gives the attached value if there is one, otherwise takes the next argument and moves i
        // past it, so the loop does not read it again as an option or a file. The next argument is
        // taken even if it begins with a dash. Call it at most once per option, as a second call
        // could consume another argument.
        auto value = [&]() -> const std::string* {
            if (attached) {
                return &*attached;
            }
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        // Refuses a value on a plain switch, such as "--overwrite=no", which would otherwise be
        // dropped and the switch turned on.
        auto flag = [&]() {
            if (attached) {
                error = a + " takes no value";
                return false;
            }
            return true;
        };
        // Help ends the parsing at once, before the checks after the loop, so it works without a
        // file. The caller has to look at help before using the other fields. A mistake in an
        // earlier argument is still reported first.
        if (a == "-h" || a == "--help") {
            o.help = true;
            return o;
        } else if (a == "--pages") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (!parseRange(*v, o)) {
                error = "--pages takes all, current, N, N-M or N-, not " + *v;
                return std::nullopt;
            }
        } else if (a == "-f" || a == "--first" || a == "-l" || a == "--last") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            // Any attached value has been cut from a by now, so a alone decides which of the two
            // bounds receives the number.
            int n = 0;
            if (!parsePageNumber(*v, n)) {
                error = a + " takes a page number, not " + *v;
                return std::nullopt;
            }
            (a == "-f" || a == "--first" ? first : last) = n;
        } else if (a == "--current-page") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            if (!parsePageNumber(*v, o.currentPage)) {
                error = "--current-page takes a page number, not " + *v;
                return std::nullopt;
            }
        } else if (a == "-o" || a == "--output") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            // An empty name, as an unset shell variable would give, is turned down before it can
            // be resolved against the current directory further below.
            if (v->empty()) {
                error = a + " needs a folder";
                return std::nullopt;
            }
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
            // Sets the optional to true for pc and to false for mac; left unset, it means that the
            // stored preference decides, which is not the same as false.
            o.littleEndian = *v == "pc";
        } else if (a == "--compress") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            // Only the name is checked at this point. Whether it suits the file format has to wait
            // until the loop is over, since --format may still follow.
            if (!isCompressionName(*v)) {
                error = compressionProblem(*v, false);
                return std::nullopt;
            }
            o.compress = *v;
        } else if (a == "--config-dir") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            // Resolved against the directory that is current now, so the path keeps its meaning
            // wherever it is used later, including in the arguments made for a child run.
            o.configDir = std::filesystem::absolute(*v).string();
        } else if (a == "--password") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            o.password = *v;
        } else if (a == "--password-file") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            o.passwordFile = std::filesystem::absolute(*v).string();
        } else if (a == "-j" || a == "--jobs") {
            const std::string* v = value();
            if (v == nullptr)
                return std::nullopt;
            // The upper limit equals kMaxRunning in ExtractFiles.cpp, the number of slots for
            // running children. Raising it here alone would leave some children without a slot,
            // and signals would not be passed on to them.
            if (!parseWholeNumber(*v, o.jobs) || o.jobs < 1 || o.jobs > 256) {
                error = a + " takes a number from 1 to 256, not " + *v;
                return std::nullopt;
            }
        } else if (bool on = false; auto choice = switchedChoice(kOnOffSwitches, a, on)) {
            // choice points to the member that belongs to the switch, and on tells which form was
            // typed: "--no-icc" gives iccProfiles with false. Storing false still marks the
            // setting as given, so it overrides the stored preference.
            if (!flag())
                return std::nullopt;
            o.*choice = on;
        } else if (a == "--overwrite" || a == "-v" || a == "--verbose" || a == "-q" ||
                   a == "--quiet" || a == "--no-progress") {
            if (!flag())
                return std::nullopt;
            // For a long option a[1] is the second dash, so "--verbose" needs a test of its own
            // beside the one for "-v". What is left at the end can only be -q or --quiet.
            bool& on = a == "--overwrite"                ? o.overwrite
                       : a == "--no-progress"            ? o.noProgress
                       : a[1] == 'v' || a == "--verbose" ? o.verbose
                                                         : o.quiet;
            on = true;
        } else if (a.size() > 1 && a[0] == '-') {
            // A lone "-" is too short to get here and counts as a file. A document whose name
            // begins with a dash has to be given with a folder in front, as in "./-scan.pdf".
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) {
        error = "extract needs a PDF file";
        return std::nullopt;
    }
    if (o.overwrite) {
        // Two documents of one name would write into one folder, over each other's files.
        std::set<std::string> names;
        // Only the last part of the path is compared, because the document folder is named after
        // it: "a/scan.pdf" and "b/scan.pdf" clash, and so does one file given twice. insert()
        // reports in second whether the name was new.
        for (const std::string& f : o.files) {
            if (!names.insert(std::filesystem::path(f).filename().string()).second) {
                error = "--overwrite with two documents named " +
                        std::filesystem::path(f).filename().string();
                return std::nullopt;
            }
        }
    }
    if (o.compress && o.format) {
        // Checked against the stored format when --format is not given, once it is known.
        if (std::string p =
                compressionProblem(*o.compress, *o.format == ExtractOptions::Format::Psd);
            !p.empty()) {
            error = p;
            return std::nullopt;
        }
    }
    if (o.password && o.passwordFile) {
        error = "give --password or --password-file, not both";
        return std::nullopt;
    }
    if (o.verbose && o.quiet) {
        error = "give --verbose or --quiet, not both";
        return std::nullopt;
    }
    if (first || last) {
        if (o.range != ExtractOptions::Range::All) {
            error = "give --pages or -f/-l, not both";
            return std::nullopt;
        }
        // Brings -f and -l into the form parseRange produces. "-f 3" alone gives 3 to 0, which
        // runs to the last page; "-l 7" alone gives 1 to 7.
        o.range = ExtractOptions::Range::Pages;
        o.from = first.value_or(1);
        o.to = last.value_or(0);
    }
    std::error_code ec;
    // lexically_normal works on the text alone, so the folder need not exist yet. In /home/u the
    // default "." becomes "/home/u/." and then "/home/u/", and the step below takes off the final
    // slash. The size test keeps the root folder "/" from becoming empty.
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

// The counterpart of parseExtractOptions, used to start one child per document. An unset option is
// left out, so the child looks it up in the stored preferences itself. The job count and the other
// files are left out too, which makes the child a run on a single document. Every value is a
// separate argument and goes to the child without a shell, so spaces need no quoting.
std::vector<std::string> singleFileArguments(const ExtractOptions& o, const std::string& file) {
    std::vector<std::string> a = {file, "--output", o.output, "--current-page",
                                  std::to_string(o.currentPage)};
    switch (o.range) {
        case ExtractOptions::Range::All:
            break;
        case ExtractOptions::Range::Current:
            a.insert(a.end(), {"--pages", "current"});
            break;
        // A range given by -f and -l also leaves as --pages. A single page 5 is written "5-5", and
        // an upper bound of 0 is written as nothing, so 3 to 0 becomes "3-", which parseRange
        // reads back as the same range.
        case ExtractOptions::Range::Pages:
            a.insert(a.end(), {"--pages", std::to_string(o.from) + "-" +
                                              (o.to > 0 ? std::to_string(o.to) : "")});
            break;
    }
    if (o.format) {
        a.insert(a.end(), {"--format", *o.format == ExtractOptions::Format::Tiff ? "tiff" : "psd"});
    }
    if (o.littleEndian) {
        a.insert(a.end(), {"--byte-order", *o.littleEndian ? "pc" : "mac"});
    }
    if (o.compress) {
        a.insert(a.end(), {"--compress", *o.compress});
    }
    // From here to alpha, the outer test asks whether the switch was given at all and the inner
    // one which way. Testing only the value would lose an explicit "--no-..." and let the stored
    // preference win.
    if (o.thumbnail) {
        a.push_back(*o.thumbnail ? "--thumbnail" : "--no-thumbnail");
    }
    if (o.subfolders) {
        a.push_back(*o.subfolders ? "--subfolders" : "--no-subfolders");
    }
    if (o.forms) {
        a.push_back(*o.forms ? "--forms" : "--no-forms");
    }
    if (o.inlineImages) {
        a.push_back(*o.inlineImages ? "--inline" : "--no-inline");
    }
    if (o.iccProfiles) {
        a.push_back(*o.iccProfiles ? "--icc" : "--no-icc");
    }
    if (o.alpha) {
        a.push_back(*o.alpha ? "--alpha" : "--no-alpha");
    }
    if (o.configDir) {
        a.insert(a.end(), {"--config-dir", *o.configDir});
    }
    if (o.password) {
        a.insert(a.end(), {"--password", *o.password});
    }
    if (o.passwordFile) {
        a.insert(a.end(), {"--password-file", *o.passwordFile});
    }
    // These switches have no "off" form, so false is expressed by leaving them out. The first
    // entry spells out std::pair to fix the type for the plain braces after it. noProgress may
    // differ from what the user typed, since runExtractFiles turns it on in its copy when
    // documents run side by side.
    for (auto [on, name] : {std::pair{o.overwrite, "--overwrite"},
                            {o.verbose, "--verbose"},
                            {o.quiet, "--quiet"},
                            {o.noProgress, "--no-progress"}}) {
        if (on) {
            a.push_back(name);
        }
    }
    return a;
}

}  // namespace viewer::cli
