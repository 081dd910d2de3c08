// Where one extraction run put its files. The plug-in makes the run's document folder directly
// in the output folder; the platform announces it, so two runs into one output folder, even at
// the same time, each find their own. Every file in that folder is this run's.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace viewer::cli {

class RunOutput {
  public:
    // Watches for the document folder until destroyed; found is told of it once.
    RunOutput(std::string outputFolder, std::function<void(const std::string&)> found = {});
    ~RunOutput();
    RunOutput(const RunOutput&) = delete;
    RunOutput& operator=(const RunOutput&) = delete;

    const std::optional<std::string>& documentFolder() const { return documentFolder_; }
    // The complete image files of the run: regular files under their final ".tif" or ".psd"
    // names below the document folder (a file being written has another name).
    std::size_t completeFiles() const;

  private:
    std::string outputFolder_;
    std::function<void(const std::string&)> found_;
    std::optional<std::string> documentFolder_;
};

}  // namespace viewer::cli
