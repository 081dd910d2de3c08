// Opening files: page count, rotation and box, and damaged or foreign files, which open
// (MuPDF repairs them) or fail with a clear PdfError, never a crash.
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewer::pdf::PdfDocument;
using viewer::pdf::PdfError;
using viewertest::imagesOf;
using viewertest::readAll;

// A two-page file: page 1 draws a 16 x 16 Flate gray image.
std::string buildGoodFile(const TempDir& dir, ImageSpec* specOut = nullptr) {
    ImageSpec recipe;
    recipe.width = 16;
    recipe.height = 16;
    recipe.encoding = testsupport::Encoding::Flate;
    // The 256 pixels take each byte value exactly once, in order, so a lost, shifted or repeated
    // byte in the decoded samples cannot go unnoticed.
    for (int i = 0; i < 256; ++i) {
        recipe.samples.push_back(static_cast<std::uint8_t>(i));
    }
    PdfBuilder pdf;
    pdf.addPage("q 16 0 0 16 0 0 cm /Im0 Do Q",
                testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    pdf.addPage("0 0 m 1 1 l S");
    auto file = dir.file("good.pdf");
    pdf.save(file);
    // Callers that compare decoded samples ask for the recipe; those that only need bytes to
    // damage leave the pointer null.
    if (specOut != nullptr) {
        *specOut = recipe;
    }
    return testsupport::readFileBytes(file);
}

// Opens and walks everything a file offers; a PdfError anywhere must carry a message.
void openAndWalk(const std::filesystem::path& file) {
    // Declared outside the try so that only open is covered by the catch. An exception from the
    // walk further down escapes and fails the test.
    std::unique_ptr<PdfDocument> doc;
    try {
        doc = PdfDocument::open(file.string());
    } catch (const PdfError& e) {
        // The message has to name the file, so whoever calls this must save its input as
        // damaged.pdf.
        EXPECT_NE(std::string(e.what()).find("damaged.pdf"), std::string::npos) << e.what();
        return;
    }
    for (int p = 0; p < doc->pageCount(); ++p) {
        doc->pageRotation(p);
        auto content = doc->loadContent(p);
        for (const auto* image : imagesOf(*content)) {
            // Even when the stream behind an image is cut short, reading must deliver exactly the
            // announced number of bytes, so that callers can size their buffers from dataLength.
            EXPECT_EQ(readAll(*image, 4096).size(), image->dataLength);
        }
    }
}

TEST(PdfDocument, ReportsPagesRotationAndBox) {
    TempDir dir;
    PdfBuilder pdf;
    // Rotations are expected back within one full turn: -90 becomes 270 and 450 becomes 90.
    for (int rotate : {0, 90, -90, 450, 180}) {
        pdf.addPage("", "<< >>", rotate, 300, 200);
    }
    auto file = dir.file("rot.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());
    ASSERT_EQ(doc->pageCount(), 5);
    EXPECT_EQ(doc->pageRotation(0), 0);
    EXPECT_EQ(doc->pageRotation(1), 90);
    EXPECT_EQ(doc->pageRotation(2), 270);
    EXPECT_EQ(doc->pageRotation(3), 90);
    EXPECT_EQ(doc->pageRotation(4), 180);
    auto box = doc->pageBox(0);
    // Width and height are checked as differences, so the test does not depend on where the box
    // has its origin.
    EXPECT_DOUBLE_EQ(box.x1 - box.x0, 300);
    EXPECT_DOUBLE_EQ(box.y1 - box.y0, 200);
    // Pages count from 0, so 5 is the first index past the end of this five-page file.
    EXPECT_THROW(doc->loadContent(5), PdfError);
}

TEST(PdfDocument, MissingOrForeignFilesFailWithAClearMessage) {
    TempDir dir;
    try {
        PdfDocument::open(dir.file("absent.pdf").string());
        FAIL() << "opened a missing file";
    } catch (const PdfError& e) {
        // The quote mark directly before the name also proves that the message shows the bare file
        // name and not its directory.
        EXPECT_NE(std::string(e.what()).find("\"absent.pdf\" cannot be found"), std::string::npos)
            << e.what();
    }
    // This file exists but holds no PDF structure at all, so it must get another message than a
    // missing file does.
    testsupport::writeFileBytes(dir.file("notes.pdf"), "just some text, no PDF at all\n");
    try {
        PdfDocument::open(dir.file("notes.pdf").string());
        FAIL() << "opened a text file";
    } catch (const PdfError& e) {
        EXPECT_NE(std::string(e.what()).find("\"notes.pdf\" is not a PDF document"),
                  std::string::npos)
            << e.what();
    }
}

TEST(PdfDocument, BrokenXrefIsRepaired) {
    TempDir dir;
    ImageSpec recipe;
    std::string bytes = buildGoodFile(dir, &recipe);
    // Point startxref at nonsense and scramble the table's offsets.
    std::size_t at = bytes.rfind("startxref");
    ASSERT_NE(at, std::string::npos);
    // Everything before the last startxref is kept, and the new offset of 999999 points at no
    // table.
    bytes = bytes.substr(0, at) + "startxref\n999999\n%%EOF\n";
    // The leading newline keeps the search from matching the end of the word startxref. If there
    // is no such table, the bad offset alone is the damage.
    std::size_t xref = bytes.find("\nxref");
    if (xref != std::string::npos) {
        for (std::size_t i = xref + 10; i < std::min(bytes.size(), xref + 200); ++i) {
            // Zeros and spacing stay as they are, so entries keep their fixed width but point to
            // wrong places: 0000000017 becomes 0000000077.
            if (bytes[i] >= '1' && bytes[i] <= '9') {
                bytes[i] = '7';
            }
        }
    }
    auto file = dir.file("damaged.pdf");
    testsupport::writeFileBytes(file, bytes);
    auto doc = PdfDocument::open(file.string());
    ASSERT_EQ(doc->pageCount(), 2);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(readAll(*images[0]), recipe.samples);
}

// The parameter is the share of the file's bytes that is kept, counted from the start.
class TruncatedFile : public ::testing::TestWithParam<double> {};

TEST_P(TruncatedFile, OpensOrFailsClearly) {
    TempDir dir;
    std::string bytes = buildGoodFile(dir);
    auto file = dir.file("damaged.pdf");
    testsupport::writeFileBytes(
        file, bytes.substr(0, static_cast<std::size_t>(bytes.size() * GetParam())));
    openAndWalk(file);
}

// The range runs from an empty file at 0.0 to one that has lost only its tail at 0.99, where the
// end of the cross-reference data is what suffers.
INSTANTIATE_TEST_SUITE_P(Fractions, TruncatedFile,
                         ::testing::Values(0.0, 0.05, 0.3, 0.5, 0.7, 0.9, 0.99));

TEST(PdfDocument, ContentEndingInsideAnInlineImageKeepsTheElementsBefore) {
    TempDir dir;
    ImageSpec recipe;
    recipe.width = 2;
    recipe.samples = {1, 2};
    PdfBuilder pdf;
    // The inline image announces 4 x 4 pixels of 8 bits, 16 bytes, but the content stops after
    // three and has no EI.
    pdf.addPage("/Im0 Do BT ET q 5 0 0 5 0 0 cm BI /W 4 /H 4 /CS /G /BPC 8 ID \x01\x02\x03",
                testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    auto file = dir.file("damaged.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    // Only Im0 and the text object are certain. The checks allow more, as the cut image may or may
    // not be listed, but if it is, it must read to its full length.
    ASSERT_GE(content->elements.size(), 2u);
    auto images = imagesOf(*content);
    ASSERT_GE(images.size(), 1u);
    EXPECT_TRUE(images[0]->external);
    EXPECT_EQ(readAll(*images[0]), recipe.samples);
    for (const auto* image : images) {
        EXPECT_EQ(readAll(*image).size(), image->dataLength);
    }
}

TEST(PdfDocument, GarbageInContentIsSkipped) {
    TempDir dir;
    ImageSpec recipe;
    recipe.samples = {9};
    PdfBuilder pdf;
    // Stray closing brackets come before the image; unknown bytes, surplus operands and a string
    // that never ends come after it. The image must be found once, neither lost nor doubled.
    pdf.addPage("] ) >> } /Im0 Do \x80\xff\x01 garbage 1 2 3 4 5 6 7 8 ( unterminated",
                testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    auto file = dir.file("damaged.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    EXPECT_EQ(imagesOf(*content).size(), 1u);
}

}  // namespace
