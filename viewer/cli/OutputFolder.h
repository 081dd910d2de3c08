// The output folder of one extraction run. It is made when missing, and the folders made for
// the run go again when the run does not start. With overwrite, the plug-in, which always makes
// a new document folder (FILE.pdf0001 beside an existing FILE.pdf), writes into a hidden
// staging folder inside the output folder instead; the complete files are then renamed into
// DIR/FILE.pdf, replacing files of the same names, on the same file system.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace viewer::cli {

class OutputFolder {
  public:
    OutputFolder(const std::string& output, const std::string& documentName, bool overwrite);
    ~OutputFolder();
    OutputFolder(const OutputFolder&) = delete;
    OutputFolder& operator=(const OutputFolder&) = delete;

    // Empty when the folder is there; else why not.
    const std::string& problem() const { return problem_; }
    // The folder the plug-in is told to write into.
    const std::string& pluginFolder() const { return pluginFolder_; }
    // Where the files end up with overwrite: DIR/FILE.pdf.
    std::string finalFolder() const { return (output_ / documentName_).string(); }

    // Removes the folders made for a run that did not start, when they are still empty.
    void discard();
    // Renames every complete image file below made into finalFolder(); returns how many.
    std::size_t moveIntoPlace(const std::string& made, std::string& problem);

  private:
    std::filesystem::path output_;
    std::string documentName_;
    std::string pluginFolder_;
    std::string staging_;
    std::vector<std::filesystem::path> made_;  // outermost first
    std::string problem_;
};

}  // namespace viewer::cli
