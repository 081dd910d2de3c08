// The element tree a page's content gives: drawing order, containers, forms, inline images,
// stencil masks, element kinds and the CTM at every element.
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewer::pdf::ContainerElement;
using viewer::pdf::ElementKind;
using viewer::pdf::Matrix;
using viewertest::imagesOf;

// Writes small PDFs to a temporary directory, opens them again through PdfDocument and checks the
// elements that loadContent gives for the page. The images from graySpec differ only in width, so
// a test can tell which image it holds without reading any samples. A content string names its
// images and forms by the keys passed to testsupport::resources, so the two must agree. The
// parameterized suites at the end run one test body over overlong tokens and one over sequences of
// cm, q and Q.
ImageSpec graySpec(int width) {
    ImageSpec recipe;
    recipe.width = width;
    recipe.height = 1;
    recipe.samples.assign(width, 0x80);
    return recipe;
}

// The file lands in the caller's TempDir under a fixed name, so a second call with the same
// directory would overwrite it. The pointer from open is a temporary that ends with the return
// statement: the tests use the content while holding no document pointer of their own.
std::unique_ptr<viewer::pdf::PageContent> loadPage(PdfBuilder& pdf, const TempDir& dir) {
    auto file = dir.file("page.pdf");
    pdf.save(file);
    return viewer::pdf::PdfDocument::open(file.string())->loadContent(0);
}

TEST(ContentWalk, ImagesComeInDrawingOrderThroughNestedMarkedContent) {
    TempDir dir;
    PdfBuilder pdf;
    std::map<std::string, std::string> xobjects;
    // Image i is i pixels wide, so the widths 1, 2, 3, 4 checked below prove the drawing order.
    for (int i = 1; i <= 4; ++i) {
        xobjects["Im" + std::to_string(i)] = pdf.addImage(graySpec(i));
    }
    pdf.addPage(
        "/Im1 Do /Span <</MCID 0>> BDC /Outer BMC /Im2 Do /Inner BMC /Im3 Do EMC EMC EMC /Im4 Do",
        testsupport::resources(xobjects));
    auto content = loadPage(pdf, dir);

    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(images[i]->width, i + 1);
    }
    ASSERT_EQ(content->elements.size(), 3u);  // Im1, the Span container, Im4
    // ASSERT rather than EXPECT, because the static_cast below is valid only for a container; a
    // failure ends the test before the cast.
    ASSERT_EQ(content->elements[1]->kind, ElementKind::Container);
    const auto& span = static_cast<const ContainerElement&>(*content->elements[1]);
    EXPECT_EQ(span.tag, "Span");
    ASSERT_EQ(span.content.elements.size(), 1u);
    const auto& outer = static_cast<const ContainerElement&>(*span.content.elements[0]);
    EXPECT_EQ(outer.tag, "Outer");
    // Outer directly holds Im2 and then the Inner container. Im3 lies one level deeper and is not
    // counted here.
    ASSERT_EQ(outer.content.elements.size(), 2u);
    EXPECT_EQ(outer.content.elements[1]->kind, ElementKind::Container);
}

TEST(ContentWalk, UnbalancedMarkedContentIsRepaired) {
    TempDir dir;
    PdfBuilder pdf;
    std::string a = pdf.addImage(graySpec(1));
    std::string b = pdf.addImage(graySpec(2));
    // A stray EMC first (ignored), then a BMC never closed (closed at the end).
    pdf.addPage("EMC /Im1 Do /Open BMC /Im2 Do", testsupport::resources({{"Im1", a}, {"Im2", b}}));
    auto content = loadPage(pdf, dir);
    // Im1 and the Open container: the stray EMC leaves no element of its own.
    ASSERT_EQ(content->elements.size(), 2u);
    EXPECT_EQ(content->elements[0]->kind, ElementKind::Image);
    EXPECT_EQ(content->elements[1]->kind, ElementKind::Container);
    // Im2 is found although no EMC closes its container, so what was collected there is not lost.
    EXPECT_EQ(imagesOf(*content).size(), 2u);
}

TEST(ContentWalk, ImagesOnlyInsideAFormGiveAFormElementAndNoImage) {
    TempDir dir;
    PdfBuilder pdf;
    std::string image = pdf.addImage(graySpec(3));
    std::string form =
        pdf.addForm("q 10 0 0 10 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    pdf.addPage("q 2 0 0 2 5 5 cm /Fm0 Do Q", testsupport::resources({{"Fm0", form}}));
    auto content = loadPage(pdf, dir);
    EXPECT_TRUE(imagesOf(*content).empty());
    ASSERT_EQ(content->elements.size(), 1u);
    EXPECT_EQ(content->elements[0]->kind, ElementKind::Form);
    // The form carries the CTM in force at its own Do. The cm inside the form has no part in it:
    // with that scale of 10 included, a would be 20.
    EXPECT_DOUBLE_EQ(content->elements[0]->ctm.a, 2);
    EXPECT_DOUBLE_EQ(content->elements[0]->ctm.e, 5);
}

TEST(ContentWalk, InlineImageIsNotExternalAndStencilMaskIsFlagged) {
    TempDir dir;
    PdfBuilder pdf;
    ImageSpec mask;
    // Eight pixels of one bit fill exactly one byte, hence the single sample byte here and the
    // dataLength of 1 below.
    mask.width = 8;
    mask.imageMask = true;
    mask.samples = {0xA5};
    std::string maskRef = pdf.addImage(mask);
    ImageSpec inlineSpec = graySpec(2);
    // G is the short name inline images may use for DeviceGray; the test expects the full name
    // back.
    inlineSpec.colorSpace = "/G";
    pdf.addPage("/Mask Do q 4 0 0 4 0 0 cm " + testsupport::inlineImage(inlineSpec) + " Q",
                testsupport::resources({{"Mask", maskRef}}));
    auto content = loadPage(pdf, dir);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 2u);

    EXPECT_TRUE(images[0]->external);
    EXPECT_TRUE(images[0]->stencil);
    // A stencil mask has no colours of its own, so the pointer is null and code must check it
    // before using it.
    EXPECT_EQ(images[0]->colorSpace, nullptr);
    EXPECT_EQ(images[0]->bitsPerComponent, 1);
    EXPECT_EQ(images[0]->dataLength, 1u);

    EXPECT_FALSE(images[1]->external);
    EXPECT_FALSE(images[1]->stencil);
    ASSERT_NE(images[1]->colorSpace, nullptr);
    EXPECT_EQ(images[1]->colorSpace->family, "DeviceGray");
    // The scale of 4 comes from the cm just before the inline image, which the earlier Do of the
    // mask does not see.
    EXPECT_DOUBLE_EQ(images[1]->ctm.a, 4);
}

TEST(ContentWalk, OtherContentBecomesElementsOfItsOwnKind) {
    TempDir dir;
    PdfBuilder pdf;
    // No resources are passed for Sh0, and BT ET shows no text, yet each must still give an
    // element.
    pdf.addPage("0 0 m 10 10 l S 0 0 5 5 re f 0 0 5 5 re W n BT ET /Sh0 sh");
    auto content = loadPage(pdf, dir);
    std::vector<ElementKind> kinds;
    for (const auto& e : content->elements) {
        kinds.push_back(e->kind);
    }
    // The clipping path (W n) paints nothing and gives no element.
    EXPECT_EQ(kinds, (std::vector<ElementKind>{ElementKind::Path, ElementKind::Path,
                                               ElementKind::Text, ElementKind::Shading}));
}

// The name becomes the end of the test's name, so it must be unique in the suite and hold only
// letters, digits or underscores.
struct LongTokenCase {
    const char* name;
    std::string content;  // one operator with a token far longer than MuPDF's inline buffer
};

class ContentWalkLongToken : public ::testing::TestWithParam<LongTokenCase> {};

// Tokens outgrow the lexer's inline buffer; the walk must neither write past it nor lose its
// place: the image drawn after the token is found, with the CTM set before it.
TEST_P(ContentWalkLongToken, WalkGoesOnPastTheToken) {
    TempDir dir;
    PdfBuilder pdf;
    // The token sits between the cm and the Do, so a case must leave the CTM as it was and draw no
    // image itself; exactly one image is expected.
    pdf.addPage("q 3 0 0 3 0 0 cm " + GetParam().content + " /Im0 Do Q",
                testsupport::resources({{"Im0", pdf.addImage(graySpec(2))}}));
    auto content = loadPage(pdf, dir);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 2);
    EXPECT_DOUBLE_EQ(images[0]->ctm.a, 3);
}

// Covers literal and hex strings, a name, a keyword, a number and a string inside a property list.
// The run of k is no operator and the long gs name has no resource, so the walk must also get past
// operators it cannot carry out.
INSTANTIATE_TEST_SUITE_P(
    Tokens, ContentWalkLongToken,
    ::testing::Values(LongTokenCase{"String257", "BT (" + std::string(257, 'A') + ") Tj ET"},
                      LongTokenCase{"String64K", "BT (" + std::string(70000, 'A') + ") Tj ET"},
                      LongTokenCase{"HexString", "BT <" + std::string(2000, 'F') + "> Tj ET"},
                      LongTokenCase{"Name", "/" + std::string(1000, 'N') + " gs"},
                      LongTokenCase{"Keyword", std::string(5000, 'k')},
                      LongTokenCase{"Number", std::string(3000, '7') + " w"},
                      LongTokenCase{"ActualText", "/Span << /ActualText (" + std::string(600, 'x') +
                                                      ") >> BDC EMC"}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected values stand in the order a, b, c, d, e, f, the same as the operands of cm.
struct CtmCase {
    const char* name;
    const char* content;  // draws /Im0 once
    Matrix expected;
};

class ContentWalkCtm : public ::testing::TestWithParam<CtmCase> {};

TEST_P(ContentWalkCtm, ElementCarriesTheCtmAtItsDo) {
    TempDir dir;
    PdfBuilder pdf;
    pdf.addPage(GetParam().content, testsupport::resources({{"Im0", pdf.addImage(graySpec(1))}}));
    auto content = loadPage(pdf, dir);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    const Matrix& m = images[0]->ctm;
    const Matrix& e = GetParam().expected;
    // All six entries are compared, so swapped b and c would show in the rotated case (72 and
    // -72). The tolerance leaves room for rounding.
    EXPECT_NEAR(m.a, e.a, 1e-4);
    EXPECT_NEAR(m.b, e.b, 1e-4);
    EXPECT_NEAR(m.c, e.c, 1e-4);
    EXPECT_NEAR(m.d, e.d, 1e-4);
    EXPECT_NEAR(m.e, e.e, 1e-4);
    EXPECT_NEAR(m.f, e.f, 1e-4);
}

// In the Concatenated case the later matrix is applied first, so the offset stays 10, 20;
// multiplied the other way round it would become 20, 60.
INSTANTIATE_TEST_SUITE_P(
    Placements, ContentWalkCtm,
    ::testing::Values(
        CtmCase{"Scaled", "q 200 0 0 100 50 60 cm /Im0 Do Q", {200, 0, 0, 100, 50, 60}},
        CtmCase{"Rotated", "q 0 72 -72 0 300 100 cm /Im0 Do Q", {0, 72, -72, 0, 300, 100}},
        CtmCase{"Skewed", "q 100 0 30 50 0 0 cm /Im0 Do Q", {100, 0, 30, 50, 0, 0}},
        // Translate then scale: the scale applies in the translated space.
        CtmCase{"Concatenated", "1 0 0 1 10 20 cm 2 0 0 3 0 0 cm /Im0 Do", {2, 0, 0, 3, 10, 20}},
        // The nested scale is undone by its Q; the outer one stays.
        CtmCase{"Nested",
                "q 2 0 0 2 0 0 cm q 5 0 0 5 0 0 cm Q q 1 0 0 1 7 0 cm Q /Im0 Do Q",
                {2, 0, 0, 2, 0, 0}},
        // Unbalanced Q is ignored; a cm with too few operands changes nothing.
        CtmCase{"Malformed", "Q Q 3 0 0 3 0 0 cm 9 9 cm /Im0 Do", {3, 0, 0, 3, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
