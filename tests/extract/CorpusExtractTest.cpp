// Every real-world file of the shared corpus goes through a whole extraction run, as TIFF and as
// PSD, and through `info`: each ends with everything written or with what was skipped or
// damaged reported (exit 0 or 4), never a crash or a sanitizer report, and every file it writes
// reads back.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>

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

// A sanitizer report names itself; UBSan may be told to go on after one.
void expectNoSanitizerReport(const std::string& err) {
    EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error:"), std::string::npos) << err;
}

TEST(CorpusExtract, EveryFileEndsCleanlyAndWhatIsWrittenReadsBack) {
    const auto files = corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << ORLENTA_CORPUS_DIR;
    }
    for (const fs::path& pdf : files) {
        {
            auto info = testsupport::runProcess({ORLENTA_EXE, "info", pdf.string()});
            SCOPED_TRACE(pdf.filename().string() + " through info");
            EXPECT_EQ(info.exitCode, 0) << info.err;
            expectNoSanitizerReport(info.err);
        }
        for (const char* format : {"tiff", "psd"}) {
            testsupport::TempDir dir;
            auto r = testsupport::runProcess({ORLENTA_EXE, "extract", pdf.string(), "-o",
                                              dir.file("out").string(), "--config-dir",
                                              dir.file("config").string(), "--format", format});
            SCOPED_TRACE(pdf.filename().string() + " as " + format);
            EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 4) << r.exitCode << "\n" << r.err;
            EXPECT_NE(r.out.find("Wrote "), std::string::npos) << r.out << r.err;
            expectNoSanitizerReport(r.err);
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

// The images pdfimages lists as images (not masks) of a file: one per draw.
std::size_t pdfimagesImageCount(const fs::path& pdf) {
    auto r = testsupport::runProcess({"/usr/bin/pdfimages", "-list", pdf.string()});
    std::size_t count = 0;
    std::istringstream lines(r.out);
    std::string line;
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string page, num, type;
        fields >> page >> num >> type;
        count += type == "image";
    }
    return count;
}

// "N images skipped" of the summary's "Not everything was written: ..." line, 0 without.
std::size_t skippedCount(const std::string& out) {
    std::smatch m;
    static const std::regex kSkipped(
        "Not everything was written: (?:.*, )?([0-9]+) images? skipped");
    return std::regex_search(out, m, kSkipped) ? std::stoul(m[1]) : 0;
}

// With --forms --inline every image pdfimages lists is written, or the run names it skipped
// and why. Files whose images only soft-mask groups draw are masks, not images of the page:
// nothing draws them, so nothing is written for them.
TEST(CorpusExtract, WithFormsAndInlineEveryImageIsWrittenOrSaidToBeSkipped) {
    const auto files = corpusFiles();
    if (files.empty()) {
        GTEST_SKIP() << "no corpus at " << ORLENTA_CORPUS_DIR;
    }
    const std::set<std::string> drawnOnlyAsMasks = {"pdfjs_bug1755507.pdf"};
    for (const fs::path& pdf : files) {
        SCOPED_TRACE(pdf.filename().string());
        testsupport::TempDir dir;
        auto r = testsupport::runProcess({ORLENTA_EXE, "extract", pdf.string(), "-o",
                                          dir.file("out").string(), "--config-dir",
                                          dir.file("config").string(), "--no-thumbnail",
                                          "--no-progress", "--forms", "--inline"});
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 4) << r.exitCode << "\n" << r.err;
        EXPECT_EQ(r.out.find("not written: use --"), std::string::npos) << r.out;
        std::size_t written = 0;
        for (const auto& f : fs::recursive_directory_iterator(dir.file("out"))) {
            written += f.is_regular_file();
        }
        if (drawnOnlyAsMasks.count(pdf.filename().string()) > 0) {
            EXPECT_EQ(written, 0u) << r.out;
            continue;
        }
        const std::size_t skipped = skippedCount(r.out);
        EXPECT_GE(written + skipped, pdfimagesImageCount(pdf)) << r.out << r.err;
        if (skipped > 0) {
            EXPECT_NE(r.err.find("skipped: "), std::string::npos) << r.err;
        }
    }
}

}  // namespace
