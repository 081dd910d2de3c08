// `orlenta list`: what the tool window shows of every image, checked against pdfimages -list
// (poppler's own reading of the same files) on the bundled sample and on corpus files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;
using testsupport::TempDir;

class List : public testing::Test {
  protected:
    testsupport::ProcessResult list(std::vector<std::string> args) {
        args.insert(args.begin(), {ORLENTA_EXE, "list"});
        args.insert(args.end(), {"--config-dir", dir_.file("config").string()});
        return runProcess(args);
    }
    // The JSON list of pdf checked by the comparison script; extra: images inside forms.
    void expectSameAsPdfimages(const fs::path& pdf, int extra) {
        auto r = list({pdf.string(), "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const fs::path json = dir_.file(pdf.stem().string() + ".json");
        testsupport::writeFileBytes(json, r.out);
        auto check = runProcess({ORLENTA_PYTHON, ORLENTA_COMPARE_SCRIPT, json.string(),
                                 pdf.string(), std::to_string(extra)});
        EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
    }
    TempDir dir_;
};

TEST_F(List, SampleTableShowsWhatTheToolWindowShows) {
    auto r = list({ORLENTA_SAMPLE_PDF, "--pages", "2-3"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // clang-format off
    const char* expected =
        "page image width      height     x-res     y-res     color        bpc filter               object     stored    decoded\n"
        "---- ----- ---------- ---------- --------- --------- ------------ --- -------------------- ------ ---------- ----------\n"
        "   2     1 256 pix    128 pix    150 dpi   150 dpi   Grayscale      8 FlateDecode               9        615      32768\n"
        "   2     2 300 pix    300 pix    300 dpi   300 dpi   Bitmap         1 FlateDecode              10       2866      11400\n"
        "   2     3 160 pix    120 pix    72 dpi    72 dpi    Indexed RGB    8 FlateDecode              11        130      19200\n"
        "   3     1 200 pix    200 pix    150 dpi   150 dpi   Lab            8 FlateDecode              14       1195     120000\n";
    // clang-format on
    EXPECT_EQ(r.out, expected);

    // A page without images lists nothing under the header.
    auto empty = list({ORLENTA_SAMPLE_PDF, "--pages", "4"});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_EQ(empty.out, std::string(expected).substr(0, std::string(expected).find("   2")));
}

TEST_F(List, AListThatCannotBeWrittenFails) {
    // Both forms of the list, into a full disk: no exit status that claims it was listed.
    for (const char* form : {"", " --json"}) {
        SCOPED_TRACE(form);
        auto r = runProcess(
            {"/bin/sh", "-c",
             std::string("\"$0\" list \"$1\" --config-dir \"$2\"") + form + " > /dev/full",
             ORLENTA_EXE, ORLENTA_SAMPLE_PDF, dir_.file("config").string()});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("orlenta: cannot write the list: No space left on device"),
                  std::string::npos)
            << r.err;
    }
}

// Filter names are the file's own bytes: a quote, a backslash, a line break, a byte that is
// no UTF-8, a comma and a space; a UTF-8 character and one cut short.
fs::path writeOddFilterNames(const TempDir& dir) {
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec odd;
    odd.samples = {128};
    odd.extraEntries = "/Filter [/Odd#22Na#5Cme#0A#FF /A,B#20C /#C3#A4#E2#82]";
    const std::string im = pdf.addImage(odd);
    pdf.addPage("q 100 0 0 100 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", im}}));
    const fs::path file = dir.file("odd-filters.pdf");
    pdf.save(file);
    return file;
}

TEST_F(List, OddFilterNamesKeepTheTableOneImageALine) {
    auto r = list({writeOddFilterNames(dir_).string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string line = r.out.substr(r.out.find("\n", r.out.find("\n") + 1) + 1);
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    // Written as PDF names are: what is no plain character, and the chain's comma, as #XX.
    EXPECT_NE(line.find(" Odd\"Na\\me#0A#FF,A#2CB#20C,#C3#A4#E2#82 "), std::string::npos) << line;
}

TEST_F(List, OddFilterNamesGiveValidJson) {
    auto r = list({writeOddFilterNames(dir_).string(), "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path json = dir_.file("odd.json");
    testsupport::writeFileBytes(json, r.out);
    // Python's reader, strict about UTF-8; a byte that is none shows as U+FFFD.
    auto check = runProcess({ORLENTA_PYTHON, "-c",
                             "import json, sys\n"
                             "rows = json.loads(open(sys.argv[1], 'rb').read().decode('utf-8'))\n"
                             "assert rows[0]['filters'] == ['Odd\"Na\\\\me\\n\\ufffd', 'A,B C', "
                             "'\\u00e4\\ufffd\\ufffd'], rows[0]['filters']\n",
                             json.string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

TEST_F(List, SampleAgreesWithPdfimages) {
    expectSameAsPdfimages(ORLENTA_SAMPLE_PDF, 1);  // page 3 draws one image through a form
}

TEST_F(List, CorpusFilesAgreeWithPdfimages) {
    // clang-format off
    const char* files[] = {
        "ocr_enormous.pdf",               // 243 MB decoded: listed without decoding it
        "ocr_lichtenstein.pdf",           // JPX
        "pdfium_bug_2034.pdf",            // 4-bit Indexed
        "pdfjs_issue2761.pdf",            // inside marked content, resolutions that differ
        "pdfjs_issue5747.pdf",            // CCITT on a page turned 270 degrees
        "pdfjs_issue18042.pdf",           // a JPEG that is not one, on four pages
        "pike_1biticc.pdf",               // 12 x 9 ppi
        "pike_jbig2global.pdf",
        "pike_rle.pdf",                   // its soft mask is no image of the page
        "pike_content-stream-errors.pdf", // damaged content, only an inline image
        "pypdf_imagemagick-images.pdf",   // six filters, a page each
    };
    // clang-format on
    if (!fs::is_directory(ORLENTA_CORPUS_DIR)) {
        GTEST_SKIP() << "no corpus at " << ORLENTA_CORPUS_DIR;
    }
    for (const char* name : files) {
        SCOPED_TRACE(name);
        const fs::path pdf = fs::path(ORLENTA_CORPUS_DIR) / name;
        if (!fs::exists(pdf)) {
            ADD_FAILURE() << "missing corpus file " << pdf;
            continue;
        }
        expectSameAsPdfimages(pdf, 0);
    }
}

TEST_F(List, RowsBelowTheVisiblePartAreScrolledToAndRead) {
    // Thirty images, image i being 10 + i pixels wide: far more rows than the window shows.
    testsupport::PdfBuilder pdf;
    std::map<std::string, std::string> xobjects;
    std::string content;
    for (int i = 0; i < 30; ++i) {
        testsupport::ImageSpec s;
        s.width = 10 + i;
        s.height = 2;
        s.samples.assign(static_cast<std::size_t>(s.width) * 2, static_cast<std::uint8_t>(i));
        const std::string name = "Im" + std::to_string(i);
        xobjects[name] = pdf.addImage(s);
        content += "q " + std::to_string(s.width) + " 0 0 2 " + std::to_string(3 * i) + " " +
                   std::to_string(20 * i) + " cm /" + name + " Do Q ";
    }
    pdf.addPage(content, testsupport::resources(xobjects));
    const fs::path file = dir_.file("thirty.pdf");
    pdf.save(file);
    expectSameAsPdfimages(file, 0);
    auto r = list({file.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("   1    30 39 pix     2 pix"), std::string::npos) << r.out;
}

}  // namespace
