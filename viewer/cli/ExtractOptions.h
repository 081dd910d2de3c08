// The options of `orlenta extract`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace viewer::cli {

struct ExtractOptions {
    enum class Range { All, Current, Pages };
    enum class Format { Tiff, Psd };

    std::vector<std::string> files;
    int currentPage = 1;  // one-based
    Range range = Range::All;
    int from = 0, to = 0;  // one-based; to 0 runs to the last page
    std::string output;    // absolute; the current directory when not given
    std::optional<Format> format;
    std::optional<bool> littleEndian;
    std::optional<bool> thumbnail;
    std::optional<bool> subfolders;
    std::optional<bool> forms;            // write the images inside forms
    std::optional<bool> inlineImages;     // write inline images
    std::optional<bool> iccProfiles;      // embed the ICC profiles of ICC-based images
    std::optional<bool> alpha;            // write soft and stencil masks as alpha channels
    std::optional<std::string> compress;  // a name isCompressionName accepts
    std::optional<std::string> configDir;
    std::optional<std::string> password;
    std::optional<std::string> passwordFile;
    bool overwrite = false;
    int jobs = 1;
    bool verbose = false;
    bool quiet = false;
    bool noProgress = false;
    bool help = false;
};

// Parses the arguments after "extract"; on a usage error returns nothing and sets error.
std::optional<ExtractOptions> parseExtractOptions(const std::vector<std::string>& args,
                                                  std::string& error);

// The arguments after "extract" that run the same options on one file alone.
std::vector<std::string> singleFileArguments(const ExtractOptions& o, const std::string& file);

extern const char kExtractUsage[];

}  // namespace viewer::cli
