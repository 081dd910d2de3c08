// The catalogue entering forms: drawing order and one entry per draw, the placement through
// every form, the guards against forms drawn inside themselves, nested too deep or multiplying
// without end, and forms the host cannot deliver; and inline images read when asked for.
#include <gtest/gtest.h>

#include <cctype>

#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "tests/support/FakeHost.h"

namespace {

constexpr ASFixed F = kASFixedOne;
const CatalogueOptions kForms{true};

ImageList collect(PDEContent content, const CatalogueOptions& options = kForms) {
    ImageList list;
    collectPageImages(content, list, options);
    return list;
}

std::vector<PDEElement> elementsOf(const ImageList& list) {
    std::vector<PDEElement> elements;
    for (std::size_t i = 0; i < list.size(); ++i) {
        elements.push_back(list[i]);
    }
    return elements;
}

PDEImage anImage(FakeHost& host, ASFixedMatrix matrix = fakeScaleMatrix(72, 72)) {
    PDEColorSpace gray = host.addColorSpace({"DeviceGray", 1});
    return host.addImage(
        {.attrs = fakeImageAttrs(300, 300, 8), .matrix = matrix, .colorSpace = gray});
}

TEST(FormCatalogue, FormsAreEnteredInDrawingOrderOncePerDrawOnlyWhenAsked) {
    FakeHost host;
    PDEImage a = anImage(host), b = anImage(host), c = anImage(host), d = anImage(host);
    PDEContent inner = host.addContent({c});
    PDEContent form =
        host.addContent({b, host.addContainer(host.addContent({host.addForm(inner)}))});
    PDEForm drawn = host.addForm(form);
    PDEContent page = host.addContent({a, drawn, d, drawn});

    EXPECT_EQ(elementsOf(collect(page)), (std::vector<PDEElement>{a, b, c, d, b, c}));
    host.clearCalls();
    EXPECT_EQ(elementsOf(collect(page, {})), (std::vector<PDEElement>{a, d}));
    EXPECT_FALSE(host.called("PDEFormGetContent"));
}

struct PlacementCase {
    const char* what;
    std::vector<FakeFormSpec> forms;  // outermost first
    ASFixedMatrix image;              // in the innermost form's space
    std::int32_t x, y;
};

class FormPlacement : public ::testing::TestWithParam<PlacementCase> {};

// The resolution of an image inside forms follows the product of its matrix, every form's
// /Matrix and the CTM every form is drawn with.
TEST_P(FormPlacement, GivesTheResolutionOfThePlacementOnThePage) {
    FakeHost host;
    const PlacementCase& c = GetParam();
    PDEObject inside = anImage(host, c.image);
    for (auto form = c.forms.rbegin(); form != c.forms.rend(); ++form) {
        inside = host.addForm(host.addContent({inside}), *form);
    }
    const ImageList list = collect(host.addContent({inside}));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.draw(0).inForm, !c.forms.empty());
    PageImage image;
    ASSERT_TRUE(image.readAttributes(list.draw(0), false));
    EXPECT_EQ(image.xResolution, c.x);
    EXPECT_EQ(image.yResolution, c.y);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Forms, FormPlacement, ::testing::Values(
    PlacementCase{"on the page", {}, fakeScaleMatrix(72, 144), 300, 150},
    PlacementCase{"a form's /Matrix", {{.matrix = {F / 2, 0, 0, F / 2, 9 * F, 9 * F}}},
                  fakeScaleMatrix(72, 72), 600, 600},
    PlacementCase{"the CTM it is drawn with", {{.drawnWith = fakeScaleMatrix(2, 4)}},
                  fakeScaleMatrix(72, 72), 150, 75},
    PlacementCase{"two deep", {{.drawnWith = {F, 0, 0, F, 100 * F, 100 * F},
                                .matrix = {F / 2, 0, 0, F / 2, 10 * F, 10 * F}},
                               {.drawnWith = fakeScaleMatrix(2, 1), .matrix = {F / 2, 0, 0, F / 2, 0, 0}}},
                  fakeScaleMatrix(72, 72), 600, 1200},
    PlacementCase{"rotated by a form", {{.matrix = {0, F, -F, 0, 0, 0}}},
                  fakeScaleMatrix(72, 36), 300, 600}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return name;
    });
// clang-format on

// Each draw is placed by the form draw it is in: the same form drawn twice, a form inside it,
// marked content inside it and the page around it each give their own images' placements.
TEST(FormCatalogue, EachDrawTakesThePlacementOfTheFormDrawItIsIn) {
    FakeHost host;
    PDEImage onPage = anImage(host), a = anImage(host), b = anImage(host), c = anImage(host),
             d = anImage(host);
    PDEForm g = host.addForm(host.addContent({c}), {.matrix = {F / 2, 0, 0, F / 2, 0, 0}});
    PDEContent fContent = host.addContent({a, host.addContainer(host.addContent({b})), g, d});
    PDEForm twice = host.addForm(fContent, {.drawnWith = fakeScaleMatrix(2, 2)});
    PDEForm fourTimes = host.addForm(fContent, {.drawnWith = fakeScaleMatrix(4, 4)});
    const ImageList list = collect(
        host.addContent({onPage, twice, host.addContainer(host.addContent({fourTimes})), onPage}));

    const std::vector<PDEElement> elements{onPage, a, b, c, d, a, b, c, d, onPage};
    const std::vector<std::int32_t> resolutions{300, 150, 150, 300, 150, 75, 75, 150, 75, 300};
    ASSERT_EQ(elementsOf(list), elements);
    for (std::size_t i = 0; i < list.size(); ++i) {
        PageImage image;
        ASSERT_TRUE(image.readAttributes(list.draw(i), false));
        EXPECT_EQ(image.xResolution, resolutions[i]) << "draw " << i;
        EXPECT_EQ(list.draw(i).inForm, elements[i] != onPage) << "draw " << i;
    }
}

TEST(FormCatalogue, AFormDrawnInsideItselfIsNotEnteredAgain) {
    FakeHost host;
    PDEImage a = anImage(host), b = anImage(host);
    // F draws a and itself; G draws b and H, which draws G again.
    PDEContent fContent = host.addContent({a});
    PDEForm f = host.addForm(fContent);
    host.appendElement(fContent, f);
    PDEContent gContent = host.addContent({b});
    PDEForm g = host.addForm(gContent);
    host.appendElement(gContent, host.addForm(host.addContent({g})));
    const ImageList list = collect(host.addContent({f, g, f}));
    EXPECT_EQ(elementsOf(list), (std::vector<PDEElement>{a, b, a}));
    EXPECT_EQ(list.cyclicForms, 3u);
}

// Marked content around and inside a form hides neither a cycle nor the end of the form: once
// left, the form is entered again where it is drawn next.
TEST(FormCatalogue, MarkedContentAroundFormsKeepsTheirPathExact) {
    FakeHost host;
    PDEImage a = anImage(host);
    PDEContent groupInF = host.addContent({a});
    PDEContent fContent = host.addContent({host.addContainer(groupInF)});
    PDEForm f = host.addForm(fContent);
    host.appendElement(groupInF, f);
    const ImageList list = collect(host.addContent({host.addContainer(host.addContent({f})), f}));
    EXPECT_EQ(elementsOf(list), (std::vector<PDEElement>{a, a}));
    EXPECT_EQ(list.cyclicForms, 2u);
}

TEST(FormCatalogue, FormsNestedPastTheDepthLimitAreNotEntered) {
    FakeHost host;
    PDEObject inside = host.addOther(kPDEPath);
    for (int i = 0; i < kMaxFormDepth + 6; ++i) {
        inside = host.addForm(host.addContent({anImage(host), inside}));
    }
    const ImageList list = collect(host.addContent({inside}));
    EXPECT_EQ(list.size(), static_cast<std::size_t>(kMaxFormDepth));
    EXPECT_EQ(list.formsTooDeep, 1u);
}

// Ten levels of forms, each drawing the next four times, would list a million draws.
TEST(FormCatalogue, FormsThatMultiplyStopAtTheDrawLimit) {
    FakeHost host;
    PDEObject inside = anImage(host);
    for (int i = 0; i < 10; ++i) {
        inside = host.addForm(host.addContent({inside, inside, inside, inside}));
    }
    const ImageList list = collect(host.addContent({inside}));
    EXPECT_GT(list.formsPastLimit, 0u);
    EXPECT_LE(list.size(), 4u * kMaxFormDraws);
}

TEST(FormCatalogue, AFormTheHostCannotDeliverIsLeftOutAndTheRestListed) {
    FakeHost host;
    PDEImage a = anImage(host), b = anImage(host);
    host.failOn("PDEFormGetContent");
    const ImageList list = collect(host.addContent({a, host.addForm(host.addContent({b})), a}));
    EXPECT_EQ(elementsOf(list), (std::vector<PDEElement>{a, a}));
    EXPECT_EQ(list.unreadableForms, 1u);
}

TEST(ReadAttributes, AnInlineImageIsReadWhenAskedFor) {
    FakeHost host;
    PDEColorSpace rgb = host.addColorSpace({"DeviceRGB", 3});
    PDEImage element = host.addImage(
        {.attrs = fakeImageAttrs(7, 9, 8, 0), .matrix = fakeScaleMatrix(7, 9), .colorSpace = rgb});
    PageImage image;
    ASSERT_TRUE(image.readAttributes(ImageDraw{element, false, {}}, true));
    EXPECT_EQ(image.xResolution, 72);
    EXPECT_EQ(image.colorSpaceInfo.kind, ColorKind::DeviceRGB);
    PageImage skipped;
    EXPECT_FALSE(skipped.readAttributes(ImageDraw{element, false, {}}, false));
}

}  // namespace
