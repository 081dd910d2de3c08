/*
 * Holds the help texts and turns the argument vector into an Options in one pass from left to
 * right. Options before the command fill the host configuration; the first argument that is not an
 * option becomes the command, and what follows it is handed on unread for the command to parse.
 * Options that take a value draw it from the next argument through one lambda that moves the
 * loop's own index. After the loop the plug-in arguments are expanded into file paths. A usage
 * error sets the message and returns nothing.
 */
#include "viewer/cli/Options.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "viewer/loader/PluginLoader.h"

namespace viewer::cli {

const char kUsage[] = R"(Usage: orlenta COMMAND [arguments]

Takes the raster images out of the pages of PDF files and writes each one as a TIFF or
Photoshop (PSD) file, in the image's own colour model and resolution, without resampling.

Commands:
  extract FILE.pdf...  write every image of the pages to its own file, into DIR/FILE.pdf/
                       (orlenta extract --help)
  preferences          show the stored preferences that extract starts from, or change
                       them (orlenta preferences --help)
  info FILE.pdf        list the pages of FILE and the images and other elements on each
  list FILE.pdf        list every image as the tool window shows it, with what the host
                       knows of it (orlenta list --help)
  snapshot FILE.pdf -o SHOT.png
                       save the desktop, with the tool window if asked, as a PNG picture
                       (orlenta snapshot --help)
  plugins              load the plug-ins and say what became of each
  view [FILE.pdf]      show the host and its plug-ins on your display, FILE open if given
  help [COMMAND|host]  show this text, a command's help, or the host-testing options

Examples:
  orlenta extract report.pdf -o out          every image, as out/report.pdf/Page-01/...
  orlenta extract report.pdf -f 3 -l 5 --format psd
  orlenta extract *.pdf -o out -j 4          four documents at a time
  orlenta preferences --format psd           PSD from now on, unless told otherwise

Options:
  --version            show the version
  -h, --help           show this text

Exit status:
  0 success
  1 a file could not be saved
  2 usage error
  3 a document could not be opened
  4 extract finished but pages or images were skipped or written damaged
  130, 143 interrupted by SIGINT or SIGTERM
)";

// The defaults quoted here are text only. The parser sets a host field only when its option is
// given, so the values in force come from HostConfig and a change there has to be repeated here.
const char kHostUsage[] = R"(Usage: orlenta [host options] COMMAND [arguments]

Options that change how the host presents itself, to see how a plug-in reacts, and the
limits on what one document may make it decode. They come before the command.

Plug-ins:
  --plugins PATH            a plug-in file (*.API) or a folder of them; may be repeated.
                            Default: the plug_ins folder beside the executable, or
                            ../lib/orlenta/plug_ins when installed.
Host behaviour:
  --host-version M.N        report host version M.N (default 4.0)
  --no-edit                 report a viewer that cannot edit documents
  --handshake-version HEX   offer this handshake version (default 0x00020000)
  --table-version NAME=HEX  serve the function table NAME only up to version HEX
  --extensions-menu         start with an "Extensions" menu in the menu bar

Limits (a page or image past one is skipped with a warning):
  --max-content-mb N        decoded content of one page, in MB (default 256)
  --max-memory-mb N         memory for decoding and page contents, in MB (default 4096)
  --max-image-pixels N      width x height of one image (default 2147483648)

Decoding ahead (the plug-in reads images the workers have already decoded):
  --decode-workers N        threads that decode ahead (default: the processors available,
                            at most 8; 0 decodes each image only when it is read)
  --decode-pool-mb M        decoded samples held ahead at once, in MB (default 256); a
                            larger image is decoded only when it is read
With -j N the runs share the default workers and pool.
)";

namespace {

// A positive decimal count; MB counts must also fit in 64 bits as bytes.
bool parseCount(const std::string& text, std::uint64_t max, std::uint64_t& out) {
    // Only digits may pass, because stoull would also take leading blanks and a sign, and would
    // wrap "-1" round to a huge count. Twenty characters are enough for the largest 64-bit value,
    // 18446744073709551615; leading zeros count towards the length.
    if (text.empty() || text.size() > 20 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    try {
        // Twenty digits can still exceed 64 bits; stoull then throws out_of_range, which the
        // handler below turns into a plain refusal.
        unsigned long long n = std::stoull(text);
        if (n == 0 || n > max) {
            return false;
        }
        // Written only on success, so a refused text leaves the caller's value as it was.
        out = n;
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The largest count that can be shifted left by 20 without losing bits: 17592186044415 MB.
constexpr std::uint64_t kMaxMegabytes = UINT64_MAX >> 20;
constexpr std::uint64_t kMaxDecodeWorkers = 64;

bool parseHex(const std::string& text, unsigned long& out) {
    try {
        std::size_t used = 0;
        // Base 0 lets the prefix decide: 0x00020000 is read as hexadecimal, 131072 as decimal (the
        // same number), and a leading 0 alone means octal. Comparing the characters used with the
        // length refuses trailing text such as "0x2z"; an empty text throws and is refused too.
        out = std::stoul(text, &used, 0);
        return used == text.size();
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// Fills a fresh Options and returns it only when the whole line is accepted, so a caller never
// sees a half-filled one. An option given twice keeps its later value, except --plugins, which
// adds up.
std::optional<Options> parseOptions(int argc, char** argv, UsageError& error) {
    Options o;
    std::vector<std::string> pluginArgs;
    int i = 1;
    // Captures the index by reference: taking a value moves it on, so the loop does not read that
    // value again as an option. The next argument is taken whatever it looks like, even with a
    // leading dash.
    auto value = [&](const std::string& flag) -> std::optional<std::string> {
        if (i + 1 >= argc) {
            error.message = flag + " needs a value";
            return std::nullopt;
        }
        return std::string(argv[++i]);
    };
    for (; i < argc; ++i) {
        std::string a = argv[i];
        // Returns at once, before the plug-in folders are searched, so pluginPaths stays empty and
        // later arguments go unread. Only a --help before the command gets here; one after it
        // lands in the command's arguments.
        if (a == "-h" || a == "--help" || a == "--version") {
            o.command = a == "--version" ? "version" : "help";
            return o;
        } else if (a == "--plugins") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            pluginArgs.push_back(*v);
        } else if (a == "--host-version") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            int major = 0, minor = 0;
            // One number is enough: "5" reads as 5.0, since minor keeps its 0 when the second
            // conversion finds nothing.
            if (std::sscanf(v->c_str(), "%d.%d", &major, &minor) < 1) {
                error.message = "--host-version takes MAJOR.MINOR, not " + *v;
                return std::nullopt;
            }
            o.host.versionMajor = static_cast<ASInt16>(major);
            o.host.versionMinor = static_cast<ASInt16>(minor);
        } else if (a == "--no-edit") {
            o.host.canEdit = false;
        } else if (a == "--handshake-version") {
            auto v = value(a);
            unsigned long n = 0;
            if (!v || !parseHex(*v, n)) {
                error.message = "--handshake-version takes a number such as 0x00020000";
                return std::nullopt;
            }
            o.host.handshakeVersion = static_cast<ASUns32>(n);
        } else if (a == "--table-version") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            auto eq = v->find('=');
            unsigned long n = 0;
            // Split at the first equals sign: PDSysFont=0x00030000 gives the name PDSysFont and
            // the version 196608. The position is tested first, since substr may not be asked to
            // start from npos + 1.
            if (eq == std::string::npos || !parseHex(v->substr(eq + 1), n)) {
                error.message = "--table-version takes NAME=VERSION, such as PDSysFont=0x00030000";
                return std::nullopt;
            }
            o.host.tableVersions[v->substr(0, eq)] = static_cast<ASUns32>(n);
        } else if (a == "--extensions-menu") {
            o.host.extensionsMenu = true;
        } else if (a == "--max-content-mb" || a == "--max-memory-mb" || a == "--max-image-pixels") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            bool pixels = a == "--max-image-pixels";
            std::uint64_t n = 0;
            // A pixel count is stored as given and may use all 64 bits; the two MB limits are
            // shifted to bytes below and so have the lower bound.
            if (!parseCount(*v, pixels ? UINT64_MAX : kMaxMegabytes, n)) {
                error.message = a + " takes a positive whole number, not " + *v;
                return std::nullopt;
            }
            if (pixels) {
                o.host.limits.imagePixels = n;
            } else {
                (a == "--max-content-mb" ? o.host.limits.contentBytes : o.host.limits.memoryBytes) =
                    n << 20;
            }
        } else if (a == "--decode-workers") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            std::uint64_t n = 0;
            // Zero has a meaning of its own here, no decoding ahead, but parseCount refuses it, so
            // it is matched as text first.
            if (*v == "0") {
                o.host.decodeWorkers = 0;
            } else if (parseCount(*v, kMaxDecodeWorkers, n)) {
                o.host.decodeWorkers = static_cast<int>(n);
            } else {
                error.message = a + " takes a whole number from 0 to " +
                                std::to_string(kMaxDecodeWorkers) + ", not " + *v;
                return std::nullopt;
            }
        } else if (a == "--decode-pool-mb") {
            auto v = value(a);
            if (!v)
                return std::nullopt;
            std::uint64_t n = 0;
            if (!parseCount(*v, kMaxMegabytes, n)) {
                error.message = a + " takes a positive whole number, not " + *v;
                return std::nullopt;
            }
            // From MB to bytes: 256 becomes 268435456. The bound passed to parseCount keeps the
            // shift from overflowing.
            o.host.decodePoolBytes = n << 20;
        } else if (!a.empty() && a[0] == '-') {
            error.message = "unknown option " + a;
            return std::nullopt;
        } else {
            // Ends the host options. For "orlenta --no-edit extract a.pdf -o out" the index is 2,
            // so hostArguments gets --no-edit and arguments gets a.pdf, -o and out.
            o.command = a;
            o.arguments.assign(argv + i + 1, argv + argc);
            o.hostArguments.assign(argv + 1, argv + i);
            break;
        }
    }
    // Reached when the line holds nothing but host options, or when the argument in the command's
    // place is an empty string.
    if (o.command.empty()) {
        error.message = "no command given";
        return std::nullopt;
    }
    // The default folder counts only when no --plugins was given, and then goes through the same
    // expansion as a folder named by the user.
    if (pluginArgs.empty()) {
        pluginArgs.push_back(PluginLoader::defaultFolder());
    }
    for (const std::string& p : pluginArgs) {
        // Folders are replaced by the plug-ins found in them, in the order the options came. Any
        // other path is passed on as it is, even one that does not exist, so such a path raises no
        // usage error here.
        if (std::filesystem::is_directory(p)) {
            for (const std::string& f : PluginLoader::findPlugins(p)) {
                o.pluginPaths.push_back(f);
            }
        } else {
            o.pluginPaths.push_back(p);
        }
    }
    return o;
}

}  // namespace viewer::cli
