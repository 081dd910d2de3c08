// Real files from the shared corpus: the filters no fixture here can write (JBIG2 with
// globals, CCITT), JPX, the Adobe CMYK JPEG convention, and damaged or absurd content.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using viewer::pdf::ElementKind;
using viewer::pdf::PdfDocument;
using viewertest::corpusFile;
using viewertest::imagesOf;
using viewertest::readAll;

// Opens corpus files through PdfDocument and checks their images and elements, some against
// MuPDF's own decode and the others against fixed values. REQUIRE_CORPUS has to be a macro:
// GTEST_SKIP returns from the function it stands in, so an absent file ends the test itself as
// skipped, and var is declared in the test's scope. After it the usual path is open, loadContent,
// imagesOf, with the content held in a local while its images are in use.
#define REQUIRE_CORPUS(var, name)                            \
    auto var = corpusFile(name);                             \
    if (var.empty()) {                                       \
        GTEST_SKIP() << "corpus file " << name << " absent"; \
    }

// A 1-bit gray image against MuPDF's own decode: every bit, with the default Decode.
void expectBitsMatchMupdf(const std::filesystem::path& file) {
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    const auto& image = *images[0];
    ASSERT_EQ(image.bitsPerComponent, 1);
    auto samples = readAll(image, 65536);
    // The loop below indexes the samples without a bounds check, so their length is settled first.
    ASSERT_EQ(samples.size(), image.dataLength);

    auto reference = viewertest::mupdfDecode(file, 0);
    ASSERT_EQ(reference.width, image.width);
    ASSERT_EQ(reference.height, image.height);
    ASSERT_EQ(reference.components, 1);
    // Rows are padded to whole bytes: a width of 10 gives 17 / 8 = 2 bytes. The reference has one
    // byte per pixel and no padding, so the two are indexed differently.
    const std::size_t rowBytes = (image.width + 7) / 8;
    std::size_t mismatches = 0, black = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // The leftmost pixel is the highest bit. For x = 10 this takes byte 1 of the row and
            // shifts it by 7 - 2 = 5.
            int bit = (samples[y * rowBytes + x / 8] >> (7 - x % 8)) & 1;
            black += bit == 0;
            // Under the default Decode a bit of 1 is white (255) and 0 is black. Mismatches are
            // counted, so a bad decode gives one failure and not one for each pixel.
            mismatches += (bit ? 255 : 0) != reference.samples[y * image.width + x];
        }
    }
    EXPECT_EQ(mismatches, 0u);
    EXPECT_GT(black, 0u);  // not blank: the decode did something
}

TEST(Corpus, Jbig2WithGlobalsDecodesAsMupdfRendersIt) {
    REQUIRE_CORPUS(file, "pike_jbig2global.pdf");
    expectBitsMatchMupdf(file);
}

TEST(Corpus, CcittEndOfLineDecodesAsMupdfRendersIt) {
    REQUIRE_CORPUS(file, "pike_ccitt-endofline-true.pdf");
    expectBitsMatchMupdf(file);
}

TEST(Corpus, CcittCalGrayOnARotatedPage) {
    REQUIRE_CORPUS(file, "pdfjs_issue5747.pdf");
    // A failed ASSERT in the helper returns only from the helper, so the checks below still run.
    expectBitsMatchMupdf(file);
    auto doc = PdfDocument::open(file.string());
    // The rotation is reported apart from the image: the samples were compared above without being
    // turned.
    EXPECT_EQ(doc->pageRotation(0), 270);
    auto content = doc->loadContent(0);
    EXPECT_EQ(imagesOf(*content)[0]->colorSpace->family, "CalGray");
}

TEST(Corpus, JpxDecodesAsMupdfRendersIt) {
    for (const char* name : {"pike_pike-jp2.pdf", "ocr_lichtenstein.pdf"}) {
        // A skip here leaves the whole test, so if the first file is absent the second is not
        // tried either.
        REQUIRE_CORPUS(file, name);
        auto doc = PdfDocument::open(file.string());
        auto content = doc->loadContent(0);
        auto images = imagesOf(*content);
        ASSERT_EQ(images.size(), 1u) << name;
        auto reference = viewertest::mupdfDecode(file, 0);
        // Equal bytes alone would not show a wrong component count, so that is compared too.
        EXPECT_EQ(images[0]->colorSpace->components, reference.components) << name;
        EXPECT_EQ(readAll(*images[0], 4096), reference.samples) << name;
    }
}

// The Adobe CMYK JPEG keeps its stored (inverted) samples; its Decode [1 0 1 0 1 0 1 0]
// turns them into the inks MuPDF renders for the page (mutool draw -c cmyk, its corners).
TEST(Corpus, AdobeCmykJpegSamplesAreRawAndDecodeGivesTheInks) {
    REQUIRE_CORPUS(file, "pike_cmyk-jpeg.pdf");
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->decode(), (std::vector<float>{1, 0, 1, 0, 1, 0, 1, 0}));
    auto samples = readAll(*images[0]);
    // Sixteen values: four inks for each of four pixels.
    const std::vector<std::uint8_t> inks = {0x00, 0x0c, 0x00, 0xfe, 0xff, 0x00, 0xf3, 0x03,
                                            0x0a, 0xf1, 0xfb, 0x02, 0xff, 0xff, 0x08, 0x00};
    ASSERT_EQ(samples.size(), inks.size());
    for (std::size_t i = 0; i < inks.size(); ++i) {
        // Subtracting from 255 does what a Decode pair of 1 0 does: a stored 243 becomes ink 12,
        // or 0x0c.
        EXPECT_EQ(255 - samples[i], inks[i]) << "sample " << i;
    }
}

TEST(Corpus, SixEncodingsOfOneImageGiveTheSameSamples) {
    REQUIRE_CORPUS(file, "pypdf_imagemagick-images.pdf");
    auto doc = PdfDocument::open(file.string());
    ASSERT_EQ(doc->pageCount(), 6);
    std::vector<std::vector<std::uint8_t>> pages;
    for (int p = 0; p < 6; ++p) {
        auto content = doc->loadContent(p);
        auto images = imagesOf(*content);
        // Each page must add exactly one entry, since the comparisons below use the page index to
        // find its samples.
        ASSERT_EQ(images.size(), 1u);
        pages.push_back(readAll(*images[0]));
    }
    for (int p : {1, 2, 4, 5}) {  // Flate, LZW, RunLength: exact
        EXPECT_EQ(pages[p], pages[0]) << "page " << p + 1;
    }
    ASSERT_EQ(pages[3].size(), pages[0].size());  // DCT: within the codec's error
    for (std::size_t i = 0; i < pages[0].size(); ++i) {
        // A sample of 100 may come back as 84 to 116.
        EXPECT_NEAR(pages[3][i], pages[0][i], 16) << "sample " << i;
    }
}

TEST(Corpus, HugeJpegClaimOverFourBytesIsRefusedWhenOpened) {
    REQUIRE_CORPUS(file, "pdfjs_issue18042.pdf");
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 7300);
    EXPECT_EQ(images[0]->height, 7600);
    // The length follows from the claimed size, 7300 * 7600 * 3 = 166440000 bytes, and not from
    // the data present. Loading the content therefore succeeds, and the refusal comes only from
    // openSamples.
    EXPECT_EQ(images[0]->dataLength, 7300u * 7600u * 3u);
    // Nothing of it decodes: an image of zeros would be no image at all.
    EXPECT_THROW(images[0]->openSamples(), viewer::pdf::PdfError);
}

TEST(Corpus, ContentCutInsideAnInlineImageKeepsWhatCameBefore) {
    REQUIRE_CORPUS(file, "pike_content-stream-errors.pdf");
    auto doc = PdfDocument::open(file.string());
    ASSERT_EQ(doc->pageCount(), 4);
    for (int p = 0; p < 4; ++p) {
        auto content = doc->loadContent(p);
        ASSERT_FALSE(content->elements.empty()) << "page " << p + 1;
        EXPECT_EQ(content->elements[0]->kind, ElementKind::Text);
        auto images = imagesOf(*content);
        // Only the third page (index 2) keeps an image; on the others the text before the cut must
        // still be there.
        EXPECT_EQ(images.size(), p == 2 ? 1u : 0u) << "page " << p + 1;
    }
    auto content = doc->loadContent(2);
    auto image = imagesOf(*content)[0];
    EXPECT_FALSE(image->external);
    EXPECT_EQ(readAll(*image), std::vector<std::uint8_t>{0xFF});
}

TEST(Corpus, MalformedCmAndDamagedXref) {
    REQUIRE_CORPUS(file, "pike_ctm_cm.pdf");
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 4u);
    EXPECT_DOUBLE_EQ(images[0]->ctm.a, 1);
    EXPECT_DOUBLE_EQ(images[1]->ctm.a, 100);
    EXPECT_DOUBLE_EQ(images[2]->ctm.a, 100);  // "0 cm" has too few operands: ignored
    EXPECT_DOUBLE_EQ(images[3]->ctm.a, 200);
    // The offset is checked as well as the scale, so a matrix with only its scale right would
    // fail.
    EXPECT_DOUBLE_EQ(images[3]->ctm.e, 300);
    EXPECT_EQ(images[0]->colorSpace->baseFamily, "ICCBased");
}

TEST(Corpus, ImageOnlyInAFormIsNotListed) {
    REQUIRE_CORPUS(file, "ocr_formxobject.pdf");
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    EXPECT_TRUE(imagesOf(*content).empty());
    // Counts the page's top-level elements only; a form inside a marked-content container would
    // not be included.
    EXPECT_EQ(std::count_if(content->elements.begin(), content->elements.end(),
                            [](const auto& e) { return e->kind == ElementKind::Form; }),
              1);
}

TEST(Corpus, IndexedOverLabDeepInMarkedContent) {
    REQUIRE_CORPUS(file, "pdfjs_issue2761.pdf");
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    // The number of images is left open; only the first one is examined.
    ASSERT_FALSE(images.empty());
    EXPECT_EQ(images[0]->colorSpace->family, "Indexed");
    EXPECT_EQ(images[0]->colorSpace->baseFamily, "Lab");
    // The table holds three Lab components for each of 256 indices, 768 in all.
    EXPECT_EQ(images[0]->colorSpace->table.size(), 256u * 3u);
}

}  // namespace
