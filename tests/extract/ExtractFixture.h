// A ten-page "report.pdf" for extraction runs, and helpers to run `orlenta extract` on it and
// list what it wrote.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace extracttest {

// Page 3: two RGB images. Page 5: ten gray images. Page 7: an inline image, then a CMYK one.
// Page 8: text only. The other pages: one gray image each.
void writeReport(const std::filesystem::path& path);

class ExtractRun {
  public:
    ExtractRun();
    const std::filesystem::path& pdf() const { return pdf_; }
    const std::filesystem::path& out() const { return out_; }
    const std::filesystem::path& config() const { return config_; }

    testsupport::ProcessResult run(const std::vector<std::string>& options);
    // Every file below out(), as paths relative to it, "/"-separated.
    std::set<std::string> files() const;

  private:
    testsupport::TempDir dir_;
    std::filesystem::path pdf_, out_, config_;
};

}  // namespace extracttest
