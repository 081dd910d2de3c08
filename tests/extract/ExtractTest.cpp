// `orlenta extract` end to end: the menu command, the dialogs answered by the scripted user,
// the folders and names it writes, and the files read back by real readers.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/extract/ExtractFixture.h"

namespace {

using extracttest::ExtractRun;

// The buffer starts as n NUL bytes, so a missing or short file gives a string that is still n long
// but matches no expected mark. The tests pass 2 to read the byte-order mark at the start of a
// TIFF: "II" for little-endian, "MM" for big-endian.
std::string head(const std::filesystem::path& file, std::size_t n) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    return bytes;
}

// Decided by a plain text search of the tiffdump listing for 34377. A file tiffdump cannot read
// gives false as well, so a test that expects false must also prove that the file is there, as a
// head() check on it does.
bool tiffHasThumbnail(const std::filesystem::path& file) {
    auto r = testsupport::runProcess({"/usr/bin/tiffdump", file.string()});
    return r.out.find("34377") != std::string::npos;
}

TEST(Extract, AllPagesIntoPageSubfoldersByDefault) {
    ExtractRun run;
    auto r = run.run({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Nineteen files: one each from pages 1, 2, 4, 6, 9 and 10, two from page 3, ten from page 5
    // and one from page 7. Page numbers take two digits because the range ends at 10. Image
    // numbers take two only on page 5, which has ten images. Folders are entries too, ending in
    // "/".
    const std::set<std::string> expected = {
        "report.pdf/",
        "report.pdf/Page-01/",
        "report.pdf/Page-01/Page-01_Image-1.tif",
        "report.pdf/Page-02/",
        "report.pdf/Page-02/Page-02_Image-1.tif",
        "report.pdf/Page-03/",
        "report.pdf/Page-03/Page-03_Image-1.tif",
        "report.pdf/Page-03/Page-03_Image-2.tif",
        "report.pdf/Page-04/",
        "report.pdf/Page-04/Page-04_Image-1.tif",
        "report.pdf/Page-05/",
        "report.pdf/Page-05/Page-05_Image-01.tif",
        "report.pdf/Page-05/Page-05_Image-02.tif",
        "report.pdf/Page-05/Page-05_Image-03.tif",
        "report.pdf/Page-05/Page-05_Image-04.tif",
        "report.pdf/Page-05/Page-05_Image-05.tif",
        "report.pdf/Page-05/Page-05_Image-06.tif",
        "report.pdf/Page-05/Page-05_Image-07.tif",
        "report.pdf/Page-05/Page-05_Image-08.tif",
        "report.pdf/Page-05/Page-05_Image-09.tif",
        "report.pdf/Page-05/Page-05_Image-10.tif",
        "report.pdf/Page-06/",
        "report.pdf/Page-06/Page-06_Image-1.tif",
        // The inline image of page 7 is skipped and leaves a gap; page 8 has no images.
        "report.pdf/Page-07/",
        "report.pdf/Page-07/Page-07_Image-2.tif",
        "report.pdf/Page-09/",
        "report.pdf/Page-09/Page-09_Image-1.tif",
        "report.pdf/Page-10/",
        "report.pdf/Page-10/Page-10_Image-1.tif",
    };
    // Comparing whole sets catches a stray file or folder as well as a missing one, for example an
    // empty Page-08.
    EXPECT_EQ(run.files(), expected);
    EXPECT_NE(r.out.find("Wrote 19 files to " + (run.out() / "report.pdf").string()),
              std::string::npos)
        << r.out;

    // The stored defaults: little-endian TIFF with a thumbnail; every file reads back.
    for (const std::string& f : expected) {
        // Folder entries are told apart by their trailing slash; tiffinfo can only be given the
        // files.
        if (f.back() == '/')
            continue;
        auto info = testsupport::runProcess({"/usr/bin/tiffinfo", (run.out() / f).string()});
        EXPECT_EQ(info.exitCode, 0) << f << info.err;
    }
    auto cmyk = run.out() / "report.pdf/Page-07/Page-07_Image-2.tif";
    EXPECT_EQ(head(cmyk, 2), "II");
    EXPECT_TRUE(tiffHasThumbnail(cmyk));
}

// The first run gets the plain name; each later one appends a four-digit counter after the
// extension, so the third run makes report.pdf0002 and leaves the earlier folders alone.
TEST(Extract, LaterRunsNumberTheDocumentFolder) {
    ExtractRun run;
    for (int i = 0; i < 3; ++i) {
        auto r = run.run({"--pages", "8"});  // no images: only the document folder is made
        // Having nothing to write is still success, not a failed or partial run.
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Wrote 0 files"), std::string::npos) << r.out;
    }
    EXPECT_EQ(run.files(),
              (std::set<std::string>{"report.pdf/", "report.pdf0001/", "report.pdf0002/"}));
}

// The width follows the last page asked for, not the ten pages of the document: 9-10 gives
// Page-09, while page 7 alone gives Page-7. Both runs name their subfolder option, so the stored
// default plays no part.
TEST(Extract, PageNumbersArePaddedToTheLastPageOfTheRange) {
    ExtractRun run;
    ASSERT_EQ(run.run({"--pages", "9-10", "--no-subfolders"}).exitCode, 0);
    ASSERT_EQ(run.run({"--pages", "current", "--current-page", "7", "--subfolders"}).exitCode, 0);
    EXPECT_EQ(run.files(), (std::set<std::string>{"report.pdf/", "report.pdf/Page-09_Image-1.tif",
                                                  "report.pdf/Page-10_Image-1.tif",
                                                  "report.pdf0001/", "report.pdf0001/Page-7/",
                                                  "report.pdf0001/Page-7/Page-7_Image-2.tif"}));
}

// The runs share one output folder, so their order fixes the names checked below: the first writes
// to report.pdf, the next three to report.pdf0001, 0002 and 0003. Adding or moving a run shifts
// these numbers.
TEST(Extract, FormatAndFlagsReachTheWritersForThatRunOnly) {
    ExtractRun run;
    auto r = run.run({"--pages", "7", "--format", "tiff", "--byte-order", "mac", "--no-thumbnail",
                      "--no-subfolders"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto tiff = run.out() / "report.pdf/Page-7_Image-2.tif";
    EXPECT_EQ(head(tiff, 2), "MM");
    EXPECT_FALSE(tiffHasThumbnail(tiff));
    // This has to come before the preferences command below, which creates that folder.
    EXPECT_FALSE(std::filesystem::exists(run.config() / "Orlenta"))
        << "a run stores no preferences";

    // Options not given come from the stored preferences, which only `preferences` changes.
    auto stored =
        testsupport::runProcess({ORLENTA_EXE, "preferences", "--config-dir", run.config().string(),
                                 "--format", "psd", "--no-subfolders"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    // Taken after the preferences are stored and before the next two runs. The second of those
    // contradicts both stored choices, so equal bytes afterwards show that overriding an option
    // does not write it back.
    const std::string prefs = testsupport::readFileBytes(run.config() / "Orlenta/Orlenta.dat");
    ASSERT_EQ(run.run({"--pages", "3"}).exitCode, 0);
    ASSERT_EQ(run.run({"--pages", "3", "--format", "tiff", "--subfolders"}).exitCode, 0);
    EXPECT_EQ(testsupport::readFileBytes(run.config() / "Orlenta/Orlenta.dat"), prefs);
    // The path itself shows that both stored choices were used: a .psd name, and no Page-3 folder
    // in between.
    auto psd = testsupport::runProcess(
        {ORLENTA_PYTHON, "-c",
         "import sys; from psd_tools import PSDImage; p = PSDImage.open(sys.argv[1]); "
         "print(p.width, p.height, p.color_mode.name)",
         (run.out() / "report.pdf0001/Page-3_Image-1.psd").string()});
    EXPECT_EQ(psd.exitCode, 0) << psd.err;
    EXPECT_EQ(psd.out, "4 2 RGB\n");
    // Here the command line wins over the stored psd and no-subfolders.
    EXPECT_TRUE(std::filesystem::exists(run.out() / "report.pdf0002/Page-3/Page-3_Image-2.tif"));

    // The byte order can be set while Photoshop stays the format; TIFF then takes it.
    auto mac = testsupport::runProcess(
        {ORLENTA_EXE, "preferences", "--config-dir", run.config().string(), "--byte-order", "mac"});
    ASSERT_EQ(mac.exitCode, 0) << mac.err;
    EXPECT_NE(mac.out.find("File format:      Photoshop (PSD)"), std::string::npos) << mac.out;
    ASSERT_EQ(run.run({"--pages", "7", "--format", "tiff"}).exitCode, 0);
    // Only the format was given for this run, so "MM" can come only from the stored byte order;
    // the missing Page-7 folder shows that the stored no-subfolders survived the second
    // preferences command.
    EXPECT_EQ(head(run.out() / "report.pdf0003/Page-7_Image-2.tif", 2), "MM");
}

// pages is the argument of --pages; message is text that standard error must contain.
struct BadRange {
    const char* pages;
    const char* message;
};

class ExtractRefuses : public testing::TestWithParam<BadRange> {};

TEST_P(ExtractRefuses, ARangeTheDocumentDoesNotHave) {
    ExtractRun run;
    auto r = run.run({"--pages", GetParam().pages});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_EQ(run.files(), (std::set<std::string>{}));  // nothing is created
}

// The report has ten pages, so 0 and 11 fall just outside it. In 5-3 the start is valid, and the
// message therefore gives the limits for the end: 5 to 10. Cases are named by index because a test
// name cannot hold the hyphen of "5-3".
INSTANTIATE_TEST_SUITE_P(
    Ranges, ExtractRefuses,
    testing::Values(BadRange{"0", "Please select an integer between 1 and 10."},
                    BadRange{"11", "Please select an integer between 1 and 10."},
                    BadRange{"5-3", "Please select an integer between 5 and 10."}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Status 2 stands for options that cannot be used, including a current page beyond the tenth;
// status 3 is kept for a document that cannot be opened.
TEST(Extract, UsageAndDocumentErrors) {
    ExtractRun run;
    EXPECT_EQ(run.run({"--format", "gif"}).exitCode, 2);
    EXPECT_EQ(run.run({"--pages", "x"}).exitCode, 2);
    EXPECT_EQ(run.run({"--current-page", "11", "--pages", "current"}).exitCode, 2);
    auto missing =
        testsupport::runProcess({ORLENTA_EXE, "extract", "/nonexistent.pdf", "-o",
                                 run.out().string(), "--config-dir", run.config().string()});
    EXPECT_EQ(missing.exitCode, 3);
    auto help = testsupport::runProcess({ORLENTA_EXE, "extract", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("--byte-order pc|mac"), std::string::npos);
}

}  // namespace

namespace {

// One gray sample per pixel, so 2 × 2 needs exactly four. The same spec serves as an image object
// and as an inline image.
testsupport::ImageSpec smallGray() {
    testsupport::ImageSpec good;
    good.width = 2;
    good.height = 2;
    good.samples = {0, 64, 128, 255};
    return good;
}

// A JPEG claimed over four bytes that are not one.
std::string addUndecodableJpeg(testsupport::PdfBuilder& pdf) {
    // The dictionary promises 7300 × 7600 RGB pixels, 166,440,000 bytes once decoded, but the
    // stream has nothing a JPEG decoder can start on. That makes the image skipped, unlike one
    // whose data merely end early, which is written and reported as damaged.
    return pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 7300 /Height 7600 /ColorSpace /DeviceRGB "
        "/BitsPerComponent 8 /Filter /DCTDecode /Length 4 >>",
        std::string("\x01\x02\x03\x04", 4));
}

TEST(Extract, AnImageThatDoesNotDecodeIsSkippedWithAWarningAndTheRunGoesOn) {
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    const testsupport::ImageSpec good = smallGray();
    // One image object drawn on three pages: each draw gives its own file, hence the three files
    // expected below.
    std::string goodRef = pdf.addImage(good);
    std::string bad = addUndecodableJpeg(pdf);
    pdf.addPage("q 20 0 0 20 0 0 cm /A Do Q", testsupport::resources({{"A", goodRef}}));
    // Page 2: an inline image, a good one, then the bad one inside marked content: image 3.
    pdf.addPage("q 9 0 0 9 0 0 cm " + testsupport::inlineImage(good) +
                    " Q q 20 0 0 20 0 0 cm /A Do Q /P <</MCID 0>> BDC q 20 0 0 20 0 0 cm /B Do Q "
                    "EMC",
                testsupport::resources({{"A", goodRef}, {"B", bad}}));
    // A good page after the failure, to show that the run does not stop at page 2.
    pdf.addPage("q 20 0 0 20 0 0 cm /A Do Q", testsupport::resources({{"A", goodRef}}));
    pdf.save(dir.file("bad.pdf"));

    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("bad.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--no-subfolders"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("orlenta: page 2, image 3 skipped: the image data cannot be decoded"),
              std::string::npos)
        << r.err;
    // First and last occurrence being the same means the word appears once; the check before it
    // rules out that it is absent.
    EXPECT_EQ(r.err.find("skipped"), r.err.rfind("skipped")) << "one warning\n" << r.err;
    EXPECT_EQ(r.err.find("still modal"), std::string::npos) << r.err;
    // The two notes count different things: the inline image was left out by choice of options,
    // and only the undecodable one counts as skipped.
    EXPECT_NE(r.out.find("Wrote 3 files to " + dir.file("out/bad.pdf").string() +
                         " (1 inline image not written: use --inline)"
                         "\nNot everything was written: 1 image skipped.\n"),
              std::string::npos)
        << r.out;
    // Page 2 starts at image 2 because the inline image keeps number 1 although it is not written.
    for (const char* f : {"Page-1_Image-1.tif", "Page-2_Image-2.tif", "Page-3_Image-1.tif"}) {
        EXPECT_TRUE(std::filesystem::exists(dir.file("out/bad.pdf") / f)) << f;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/bad.pdf/Page-2_Image-3.tif")));
}

// The bad page comes first and the good one second, so the run has to get past a page that yields
// nothing.
TEST(Extract, APageWhoseEveryImageIsSkippedLeavesNoFolder) {
    testsupport::TempDir dir;
    testsupport::PdfBuilder pdf;
    std::string goodRef = pdf.addImage(smallGray());
    std::string bad = addUndecodableJpeg(pdf);
    pdf.addPage("q 20 0 0 20 0 0 cm /B Do Q", testsupport::resources({{"B", bad}}));
    pdf.addPage("q 20 0 0 20 0 0 cm /A Do Q", testsupport::resources({{"A", goodRef}}));
    pdf.save(dir.file("bad.pdf"));

    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("bad.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--subfolders"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    // This file also proves that subfolders were in use; without it, the missing Page-1 folder
    // below would show nothing.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out/bad.pdf/Page-2/Page-2_Image-1.tif")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("out/bad.pdf/Page-1"))) << r.out << r.err;
}

}  // namespace
