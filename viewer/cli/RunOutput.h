// Where one extraction run put its files. The plug-in makes the run's document folder directly
// in the output folder; the platform announces it, so two runs into one output folder, even at
// the same time, each find their own. Every file in that folder is this run's, and each
// process runs one document, so the files this process closed into place during the run are
// the run's files: they are counted, not looked for, so a full folder costs nothing extra.
#pragma once

#include <cstddef>
#include <cstdint>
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
    // The complete image files of the run so far: those renamed into their final names since
    // this object was made (a file being written has another name and is not counted).
    std::size_t completeFiles() const;

  private:
    std::string outputFolder_;
    std::function<void(const std::string&)> found_;
    std::optional<std::string> documentFolder_;
    std::uint64_t completedBefore_;
};

}  // namespace viewer::cli
