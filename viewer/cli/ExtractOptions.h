// The options of `orlenta extract`.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace viewer::cli {

struct ExtractOptions {
    enum class Range { All, Current, Pages };
    enum class Format { Tiff, Psd };

    std::string file;
    int currentPage = 1;  // one-based
    Range range = Range::All;
    int from = 0, to = 0;
    std::string output;  // absolute; the current directory when not given
    std::optional<Format> format;
    std::optional<bool> littleEndian;
    std::optional<bool> thumbnail;
    std::optional<bool> subfolders;
    std::optional<std::string> configDir;
    bool help = false;
};

// Parses the arguments after "extract"; on a usage error returns nothing and sets error.
std::optional<ExtractOptions> parseExtractOptions(const std::vector<std::string>& args,
                                                  std::string& error);

extern const char kExtractUsage[];

}  // namespace viewer::cli
