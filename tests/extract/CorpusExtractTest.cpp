// Every real-world file of the shared corpus goes through a whole extraction run: the run ends
// with success or a reported error, never a crash, and every file it writes reads back.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles() {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(ORLENTA_CORPUS_DIR, ec)) {
        if (e.path().extension() == ".pdf") {
            files.push_back(e.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(CorpusExtract, EveryFileEndsCleanlyAndWhatIsWrittenReadsBack) {
    const auto files = corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << ORLENTA_CORPUS_DIR;
    }
    for (const fs::path& pdf : files) {
        for (const char* format : {"tiff", "psd"}) {
            testsupport::TempDir dir;
            auto r = testsupport::runProcess({ORLENTA_EXE, "extract", pdf.string(), "-o",
                                              dir.file("out").string(), "--config-dir",
                                              dir.file("config").string(), "--format", format});
            SCOPED_TRACE(pdf.filename().string() + " as " + format);
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << r.exitCode << "\n" << r.err;
            EXPECT_NE(r.out.find("Wrote "), std::string::npos) << r.out << r.err;
            for (const auto& f : fs::recursive_directory_iterator(dir.file("out"))) {
                if (f.path().extension() == ".tif") {
                    auto info = testsupport::runProcess({"/usr/bin/tiffinfo", f.path().string()});
                    EXPECT_EQ(info.exitCode, 0) << f.path() << info.err;
                } else if (f.path().extension() == ".psd") {
                    auto psd =
                        testsupport::runProcess({ORLENTA_PYTHON, "-c",
                                                 "import sys; from psd_tools import PSDImage; "
                                                 "PSDImage.open(sys.argv[1]).topil().load()",
                                                 f.path().string()});
                    EXPECT_EQ(psd.exitCode, 0) << f.path() << psd.err;
                }
            }
        }
    }
}

}  // namespace
