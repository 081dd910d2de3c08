// A form's content as the PDF layer walks it on demand: in form space, shared by every draw of
// the same form, with the resources it draws with, and safe on hostile forms.
#include <gtest/gtest.h>

#include <map>

#include "tests/viewer/ViewerTestUtil.h"
#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/MemoryBudget.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::resources;
using testsupport::TempDir;
using viewer::pdf::ElementKind;
using viewer::pdf::formContent;
using viewer::pdf::FormElement;
using viewer::pdf::PageContent;
using viewertest::imagesOf;

ImageSpec graySpec(int width) {
    ImageSpec recipe;
    recipe.width = width;
    recipe.samples.assign(width, 0x80);
    return recipe;
}

std::unique_ptr<PageContent> loadPage(PdfBuilder& pdf, const TempDir& dir) {
    auto file = dir.file("page.pdf");
    pdf.save(file);
    return viewer::pdf::PdfDocument::open(file.string())->loadContent(0);
}

const FormElement& formAt(const PageContent& content, std::size_t i) {
    EXPECT_EQ(content.elements.at(i)->kind, ElementKind::Form);
    return static_cast<const FormElement&>(*content.elements.at(i));
}

TEST(FormContent, IsWalkedInFormSpaceWithTheFormsMatrixBeside) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string im = pdf.addImage(graySpec(3));
    const std::string form = pdf.addForm("q 10 0 0 20 1 2 cm /Im0 Do Q", resources({{"Im0", im}}),
                                         "[0 0 50 50]", "/Matrix [0.5 0 0 0.25 7 8]");
    pdf.addPage("q 2 0 0 2 5 5 cm /Fm0 Do Q", resources({{"Fm0", form}}));
    auto content = loadPage(pdf, dir);

    const FormElement& f = formAt(*content, 0);
    EXPECT_DOUBLE_EQ(f.ctm.a, 2);
    EXPECT_DOUBLE_EQ(f.matrix.a, 0.5);
    EXPECT_DOUBLE_EQ(f.matrix.d, 0.25);
    EXPECT_DOUBLE_EQ(f.matrix.f, 8);
    const auto images = imagesOf(formContent(f));
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(images[0]->width, 3);
    EXPECT_DOUBLE_EQ(images[0]->ctm.a, 10);  // the form's own space: no CTM of the page
    EXPECT_DOUBLE_EQ(images[0]->ctm.d, 20);
    EXPECT_DOUBLE_EQ(images[0]->ctm.e, 1);
}

TEST(FormContent, EveryDrawOfAFormSharesOneContentAndAFormDrawingItselfIsNoLoop) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string im = pdf.addImage(graySpec(2));
    const int number = std::stoi(im) + 1;
    const std::string self = std::to_string(number) + " 0 R";
    ASSERT_EQ(pdf.addForm("/Im0 Do /Fm0 Do", std::to_string(number + 1) + " 0 R"), self);
    pdf.add("<< /XObject << /Im0 " + im + " /Fm0 " + self + " >> >>");
    pdf.addPage("/Fm0 Do q 3 0 0 3 0 0 cm /Fm0 Do Q", resources({{"Fm0", self}}));
    auto content = loadPage(pdf, dir);

    const PageContent& first = formContent(formAt(*content, 0));
    EXPECT_EQ(&formContent(formAt(*content, 1)), &first);
    ASSERT_EQ(first.elements.size(), 2u);
    EXPECT_EQ(&formContent(formAt(first, 1)), &first);  // drawn inside itself: the same content
}

// A form without resources of its own, or with resources that are no dictionary, draws with
// those of where it is drawn, as old files expect; a /Matrix that is not six numbers is none.
TEST(FormContent, BrokenResourcesAndMatrixFallBackToWhatTheFormIsDrawnWith) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string im = pdf.addImage(graySpec(4));
    const std::string none = pdf.addStream(
        "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Matrix [1 0 /Oops 1 0 0] >>", "/Im0 Do");
    const std::string broken = pdf.addForm("/Im0 Do", "42", "[0 0 9 9]", "/Matrix [2 0 0 2]");
    pdf.addPage("/A Do /B Do", resources({{"Im0", im}, {"A", none}, {"B", broken}}));
    auto content = loadPage(pdf, dir);

    for (std::size_t i = 0; i < 2; ++i) {
        const FormElement& f = formAt(*content, i);
        EXPECT_DOUBLE_EQ(f.matrix.a, 1) << i;
        EXPECT_DOUBLE_EQ(f.matrix.c, 0) << i;
        const auto images = imagesOf(formContent(f));
        ASSERT_EQ(images.size(), 1u) << i;
        EXPECT_EQ(images[0]->width, 4);
    }
}

// A form that is no stream draws nothing; one whose stream holds image data is refused, again
// on every later draw; and once its page's tree is gone a form element can give nothing.
TEST(FormContent, UnreadableFormsAreRefusedAndNothingOutlivesThePage) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string dictOnly = pdf.add("<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] >>");
    const std::string imageData = pdf.addStream(
        "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Filter /DCTDecode >>", "not jpeg");
    pdf.addPage("/A Do /B Do /B Do", resources({{"A", dictOnly}, {"B", imageData}}));
    auto content = loadPage(pdf, dir);

    ASSERT_EQ(content->elements.size(), 3u);
    EXPECT_TRUE(formContent(formAt(*content, 0)).elements.empty());
    EXPECT_THROW(formContent(formAt(*content, 1)), viewer::pdf::PdfError);
    EXPECT_THROW(formContent(formAt(*content, 2)), viewer::pdf::PdfError);

    // An element kept past its page (as no host does) finds the page's forms gone.
    std::unique_ptr<viewer::pdf::Element> orphan = std::move(content->elements[0]);
    content.reset();
    EXPECT_THROW(formContent(static_cast<const FormElement&>(*orphan)), viewer::pdf::PdfError);
}

// The page's content limit covers its forms: a form is walked within what the page and the
// forms before it left, and one past it is refused as past the limit.
TEST(FormContent, FormsShareThePagesContentLimit) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string im = pdf.addImage(graySpec(2));
    const std::string body = "q 1 0 0 1 0 0 cm /Im0 Do Q " + std::string(40, ' ');  // 67 bytes
    const std::string a = pdf.addForm(body, resources({{"Im0", im}}));
    const std::string b = pdf.addForm(body, resources({{"Im0", im}}));
    pdf.addPage("/A Do /B Do", resources({{"A", a}, {"B", b}}));  // 11 bytes
    struct Restore {
        viewer::pdf::DecodeLimits saved = viewer::pdf::decodeLimits();
        ~Restore() { viewer::pdf::setDecodeLimits(saved); }
    } restore;
    viewer::pdf::DecodeLimits limits = restore.saved;
    limits.contentBytes = 100;
    viewer::pdf::setDecodeLimits(limits);
    auto content = loadPage(pdf, dir);
    EXPECT_EQ(imagesOf(formContent(formAt(*content, 0))).size(), 1u);
    EXPECT_THROW(formContent(formAt(*content, 1)), viewer::pdf::PdfLimitError);
}

// A form drawn tens of thousands of times on a page is held once, not once per draw: what the
// document held is all given back when the page and the document go.
TEST(FormContent, AFormDrawnManyTimesIsGivenBackWithItsPage) {
    TempDir dir;
    PdfBuilder pdf;
    const std::string form = pdf.addForm("0 0 m 1 1 l S", resources({}));
    std::string draws;
    for (int i = 0; i < 40000; ++i) {
        draws += "/Fm0 Do\n";
    }
    pdf.addPage(draws, resources({{"Fm0", form}}));
    const auto file = dir.file("page.pdf");
    pdf.save(file);

    const std::uint64_t before = viewer::pdf::memoryInUse();
    {
        auto doc = viewer::pdf::PdfDocument::open(file.string());
        auto content = doc->loadContent(0);
        ASSERT_EQ(content->elements.size(), 40000u);
        EXPECT_EQ(formContent(formAt(*content, 39999)).elements.size(), 1u);  // the path
    }
    EXPECT_EQ(viewer::pdf::memoryInUse(), before);
}

// Tens of thousands of forms drawn from the same resources hold those resources once for the
// page, not once per form: all is given back when the page and the document go.
TEST(FormContent, ResourcesManyFormsAreDrawnWithAreGivenBackWithThePage) {
    TempDir dir;
    PdfBuilder pdf;
    std::map<std::string, std::string> forms;
    std::string draws;
    for (int f = 0; f < 33000; ++f) {
        forms["F" + std::to_string(f)] = pdf.addForm("0 0 m 1 1 l S", resources({}));
        draws += "/F" + std::to_string(f) + " Do\n";
    }
    pdf.addPage(draws, resources(forms));
    const auto file = dir.file("page.pdf");
    pdf.save(file);

    const std::uint64_t before = viewer::pdf::memoryInUse();
    {
        auto doc = viewer::pdf::PdfDocument::open(file.string());
        auto content = doc->loadContent(0);
        ASSERT_EQ(content->elements.size(), 33000u);
        EXPECT_EQ(formContent(formAt(*content, 32999)).elements.size(), 1u);  // the path
    }
    EXPECT_EQ(viewer::pdf::memoryInUse(), before);
}

}  // namespace
