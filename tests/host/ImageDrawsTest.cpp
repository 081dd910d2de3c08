// The host's walk of a page's image draws, which counts what a run left out and numbers images
// in warnings: forms entered as the catalogue enters them, within its limits.
#include <gtest/gtest.h>

#include "tests/support/PdfBuilder.h"
#include "viewer/host/DrawnImages.h"
#include "viewer/host/ImageDraws.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

using testsupport::PdfBuilder;
using testsupport::resources;
using viewer::countDrawnImages;

std::unique_ptr<viewer::pdf::PageContent> page(PdfBuilder& pdf, const testsupport::TempDir& dir) {
    pdf.save(dir.file("page.pdf"));
    return viewer::pdf::PdfDocument::open(dir.file("page.pdf").string())->loadContent(0);
}

std::string grayImage(PdfBuilder& pdf) {
    testsupport::ImageSpec recipe;
    recipe.samples = {0x80};
    return pdf.addImage(recipe);
}

TEST(ImageDraws, CountsDrawsInsideFormsAndInlineImagesApart) {
    testsupport::TempDir dir;
    PdfBuilder pdf;
    testsupport::ImageSpec inlineSpec;
    inlineSpec.samples = {0x10};
    const std::string im = grayImage(pdf);
    const std::string inner =
        pdf.addForm("/Im Do " + testsupport::inlineImage(inlineSpec), resources({{"Im", im}}));
    const std::string outer = pdf.addForm("/In Do /In Do", resources({{"In", inner}}));
    pdf.addPage("/Im Do /Out Do " + testsupport::inlineImage(inlineSpec) + " /Out Do",
                resources({{"Im", im}, {"Out", outer}}));
    const auto count = countDrawnImages(*page(pdf, dir));
    EXPECT_EQ(count.insideForms, 8u);  // two images, twice per outer draw, drawn twice
    EXPECT_EQ(count.inlineInForms, 4u);
    EXPECT_EQ(count.inlineOnPage, 1u);
    EXPECT_EQ(count.cyclicForms, 0u);
    EXPECT_EQ(count.formsPastLimits, 0u);
}

// Marked content around and inside a form hides neither a cycle nor the end of the form: once
// left, the form is entered again where it is drawn next.
TEST(ImageDraws, MarkedContentAroundFormsKeepsTheirPathExact) {
    testsupport::TempDir dir;
    PdfBuilder pdf;
    const std::string im = grayImage(pdf);
    const int number = std::stoi(im) + 1;
    const std::string self = std::to_string(number) + " 0 R";
    ASSERT_EQ(pdf.addForm("/P BMC /Im Do /F Do EMC", std::to_string(number + 1) + " 0 R"), self);
    pdf.add("<< /XObject << /Im " + im + " /F " + self + " >> >>");
    pdf.addPage("/P BMC /F Do EMC /F Do", resources({{"F", self}}));
    const auto count = countDrawnImages(*page(pdf, dir));
    EXPECT_EQ(count.insideForms, 2u);
    EXPECT_EQ(count.cyclicForms, 2u);
}

// A large form drawn many times is entered until the elements walked inside forms on the page
// reach the limit, and no further.
TEST(ImageDraws, FormsPastTheElementLimitAreNotEntered) {
    testsupport::TempDir dir;
    PdfBuilder pdf;
    std::string body;
    for (int i = 0; i < 4096; ++i) {
        body += "0 0 m S\n";
    }
    const std::string form = pdf.addForm(body + "/Im Do", resources({{"Im", grayImage(pdf)}}));
    std::string draws;
    for (int i = 0; i < 5000; ++i) {
        draws += "/F Do\n";
    }
    pdf.addPage(draws, resources({{"F", form}}));
    const auto count = countDrawnImages(*page(pdf, dir));
    // Each draw walks 4097 elements: 4096 draws stay under 2^24 before they are entered.
    EXPECT_EQ(count.insideForms, 4096u);
    EXPECT_EQ(count.formsPastLimits, 5000u - 4096u);
    EXPECT_EQ(count.formsPastElementLimit, 5000u - 4096u);
    static_assert(viewer::kMaxFormElements == std::uint64_t{1} << 24);
}

}  // namespace
