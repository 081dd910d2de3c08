// What the images of a page share rather than each hold (one description per colour space and
// filter chain), and the image dictionaries a walk parses only to read them, dropped again:
// never one that something borrows, and never so that a page reads differently.
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestUtil.h"
#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/MemoryBudget.h"
#include "viewer/pdf/MuContext.h"
#include "viewer/pdf/ParsedObjects.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewer::pdf::guarded;
using viewer::pdf::guardedValue;
using viewer::pdf::PdfDocument;
using viewertest::handWrittenPdf;
using viewertest::imagesOf;
using viewertest::readAll;

ImageSpec smallImage(const std::string& space, int components, testsupport::Encoding encoding) {
    ImageSpec recipe;
    recipe.width = 2;
    recipe.colorSpace = space;
    recipe.components = components;
    recipe.samples.assign(static_cast<std::size_t>(2 * components), 0x40);
    recipe.encoding = encoding;
    return recipe;
}

TEST(ImageSharing, ImagesOfOneSpaceAndOneFilterChainShareTheirDescriptions) {
    TempDir dir;
    PdfBuilder pdf;
    using testsupport::Encoding;
    const std::string indexed = "[/Indexed /DeviceRGB 1 <FF000000FF00>]";
    std::map<std::string, std::string> xobjects{
        {"A", pdf.addImage(smallImage("/DeviceRGB", 3, Encoding::Flate))},
        {"B", pdf.addImage(smallImage("/DeviceRGB", 3, Encoding::Flate))},
        {"C", pdf.addImage(smallImage(indexed, 1, Encoding::Flate))},
        {"D", pdf.addImage(smallImage(indexed, 1, Encoding::LZW))},
        {"E", pdf.addImage(smallImage("/DeviceRGB", 3, Encoding::Raw))},
    };
    pdf.addPage("/A Do /B Do /C Do /D Do /E Do /A Do", testsupport::resources(xobjects));
    auto file = dir.file("shared.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 6u);

    EXPECT_EQ(images[0]->colorSpace, images[1]->colorSpace);
    EXPECT_EQ(images[0]->colorSpace, images[4]->colorSpace);
    EXPECT_EQ(images[2]->colorSpace, images[3]->colorSpace);
    EXPECT_NE(images[0]->colorSpace, images[2]->colorSpace);
    EXPECT_EQ(images[2]->colorSpace->table.size(), 6u);
    EXPECT_EQ(images[0]->filterChain, images[2]->filterChain);
    EXPECT_NE(images[2]->filterChain, images[3]->filterChain);
    EXPECT_EQ(images[0]->filters(), (viewer::pdf::FilterChain{"FlateDecode"}));
    EXPECT_EQ(images[3]->filters(), (viewer::pdf::FilterChain{"LZWDecode"}));
    EXPECT_EQ(images[4]->filterChain, nullptr);
    EXPECT_TRUE(images[4]->filters().empty());
    // The image drawn again shares them too, and every image reads its own samples.
    EXPECT_EQ(images[5]->colorSpace, images[0]->colorSpace);
    for (const auto* image : images) {
        EXPECT_EQ(readAll(*image).size(), image->dataLength);
    }
}

// A 2 x 1 gray image whose samples are {n, 255 - n}, n its object number.
std::string grayImage(int n, const std::string& extraEntries = "",
                      const std::string& type = "/XObject") {
    const std::string samples = {static_cast<char>(n), static_cast<char>(255 - n)};
    return "<< /Type " + type +
           " /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
           "/BitsPerComponent 8 /Length 2 " +
           extraEntries + " >>\nstream\n" + samples + "\nendstream";
}

struct BorrowCase {
    const char* name;
    std::string resources;             // the page's /Resources entry, if any
    std::string content;               // the page's content
    std::vector<std::string> objects;  // objects 5 and on
    std::vector<int> drawn;            // the object each image element reads, in order
    std::vector<int> masks;            // the object of each one's alpha mask, 0 for none
    std::string pageTree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";  // object 2
};

class BorrowedObjects : public ::testing::TestWithParam<BorrowCase> {};

void readsWhatItStores(const BorrowCase& c, bool misplaced) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        c.pageTree,
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] " +
            (c.resources.empty() ? "" : "/Resources " + c.resources) + " /Contents 4 0 R >>",
        "<< /Length " + std::to_string(c.content.size()) + " >>\nstream\n" + c.content +
            "\nendstream",
    };
    objects.insert(objects.end(), c.objects.begin(), c.objects.end());
    TempDir dir;
    auto file = dir.file("borrowed.pdf");
    testsupport::writeFileBytes(file, handWrittenPdf(objects, misplaced ? 5 : 0, 7));
    auto doc = PdfDocument::open(file.string());
    for (int pass = 0; pass < 2; ++pass) {
        auto content = doc->loadContent(0);
        auto images = imagesOf(*content);
        for (const auto& element : content->elements) {
            if (element->kind == viewer::pdf::ElementKind::Form) {
                const auto& form = static_cast<const viewer::pdf::FormElement&>(*element);
                for (const auto* image : imagesOf(viewer::pdf::formContent(form))) {
                    images.push_back(image);
                }
            }
        }
        ASSERT_EQ(images.size(), c.drawn.size());
        for (std::size_t i = 0; i < images.size(); ++i) {
            const auto n = static_cast<std::uint8_t>(c.drawn[i]);
            EXPECT_EQ(readAll(*images[i]), (std::vector<std::uint8_t>{n, std::uint8_t(255 - n)}))
                << "image " << i;
            const auto& mask = images[i]->alphaMask();
            ASSERT_EQ(mask != nullptr, c.masks[i] != 0) << "image " << i;
            if (mask) {
                const auto m = static_cast<std::uint8_t>(c.masks[i]);
                EXPECT_EQ(readAll(*mask), (std::vector<std::uint8_t>{m, std::uint8_t(255 - m)}))
                    << "mask of image " << i;
            }
        }
        content.reset();
        doc->pageDone();
    }
}

// Objects the walk borrows while it draws (its resources, its XObject dictionary) or that an
// image reads again (a mask of its own, one shared with another image) stay readable: every
// image reads as it is stored, however often it is drawn. So too in a file whose table MuPDF
// rebuilds while the page is walked, when it first reads an image.
TEST_P(BorrowedObjects, EveryImageReadsWhatItStores) {
    for (const bool misplaced : {false, true}) {
        SCOPED_TRACE(misplaced ? "table rebuilt during the walk" : "sound table");
        readsWhatItStores(GetParam(), misplaced);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Files, BorrowedObjects, ::testing::Values(
    BorrowCase{"ResourcesAreTheImageDrawn", "5 0 R", "/Im0 Do /Im1 Do /Im0 Do",
               {grayImage(5, "/XObject << /Im0 5 0 R /Im1 6 0 R >>"), grayImage(6)},
               {5, 6, 5}, {0, 0, 0}},
    BorrowCase{"XObjectDictionaryIsAnImageDrawn", "<< /XObject 5 0 R >>", "/Im0 Do /Im1 Do /Im0 Do",
               {grayImage(5, "/Im0 5 0 R /Im1 6 0 R"), grayImage(6)}, {5, 6, 5}, {0, 0, 0}},
    BorrowCase{"AnImageIsItsOwnSoftMask", "<< /XObject << /Im0 5 0 R >> >>", "/Im0 Do /Im0 Do",
               {grayImage(5, "/SMask 5 0 R")}, {5, 5}, {5, 5}},
    BorrowCase{"ImagesShareASoftMask", "<< /XObject << /Im0 5 0 R /Im1 6 0 R >> >>",
               "/Im0 Do /Im1 Do /Im0 Do",
               {grayImage(5, "/SMask 7 0 R"), grayImage(6, "/SMask 7 0 R"), grayImage(7)},
               {5, 6, 5}, {7, 7, 7}},
    BorrowCase{"AFormDrawsTheImageItsResourcesAre", "<< /XObject << /Fm0 5 0 R >> >>",
               "/Fm0 Do /Fm0 Do",
               {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 6 0 R /Length 8 >>"
                "\nstream\n/Im0 Do \nendstream",
                grayImage(6, "/XObject << /Im0 6 0 R >>")},
               {6, 6}, {0, 0}},
    BorrowCase{"SoftMaskAndMaskAreOneImage", "<< /XObject << /Im0 5 0 R /Im1 6 0 R >> >>",
               "/Im0 Do /Im1 Do /Im0 Do",
               {grayImage(5, "/SMask 7 0 R /Mask 7 0 R"), grayImage(6, "/Mask 7 0 R"),
                grayImage(7)},
               {5, 6, 5}, {7, 0, 7}},
    // The form's resources are an image drawn on the page too, which shares a soft mask with
    // another image of both.
    BorrowCase{"AFormsResourcesAreAnImageOfThePage",
               "<< /XObject << /Fm0 5 0 R /Im0 7 0 R /Im6 6 0 R >> >>",
               "/Im0 Do /Fm0 Do /Im6 Do /Fm0 Do",
               {"<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Resources 6 0 R /Length 15 >>"
                "\nstream\n/Im0 Do /Im1 Do \nendstream",
                grayImage(6, "/XObject << /Im0 6 0 R /Im1 7 0 R >> /SMask 8 0 R"),
                grayImage(7, "/SMask 8 0 R"), grayImage(8)},
               {7, 6, 6, 7, 6, 7}, {8, 8, 8, 8, 8, 8}},
    // The walk's resources are a dictionary inside the page tree's node, which is the image.
    BorrowCase{"InheritedResourcesLieInTheImageDrawn", "", "/Im0 Do /Im1 Do /Im0 Do",
               {grayImage(5)}, {2, 5, 2}, {0, 0, 0},
               grayImage(2, "/Kids [3 0 R] /Count 1 /Resources << /XObject << /Im0 2 0 R "
                            "/Im1 5 0 R >> >>", "/Pages")},
    // So too for a form without resources of its own, which takes the page's; an image of the
    // page is masked by that node.
    BorrowCase{"AFormInheritsResourcesLyingInAnImage", "", "/Im0 Do /Fm0 Do /Im1 Do",
               {grayImage(5, "/SMask 2 0 R"),
                "<< /Type /XObject /Subtype /Form /BBox [0 0 10 10] /Length 15 >>"
                "\nstream\n/Im1 Do /Im0 Do \nendstream"},
               {2, 5, 5, 2}, {0, 2, 2, 0},
               grayImage(2, "/Kids [3 0 R] /Count 1 /Resources << /XObject << /Im0 2 0 R "
                            "/Im1 5 0 R /Fm0 6 0 R >> >>", "/Pages")}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

struct ParsedUseCase {
    const char* name;
    bool parsedBefore;  // resolved before the use began
    bool kept;          // the use keeps a reference of its own past done()
    bool dropped;       // what done() should do
};

class ParsedUse : public ::testing::TestWithParam<ParsedUseCase> {};

TEST_P(ParsedUse, DropsOnlyWhatTheUseAloneParsed) {
    const ParsedUseCase& c = GetParam();
    TempDir dir;
    auto file = dir.file("one.pdf");
    testsupport::writeFileBytes(
        file, handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                              "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
                              "<< /Length 0 >>\nstream\n\nendstream", grayImage(5)}));
    pdf_document* doc = guardedValue<pdf_document*>(
        [&](fz_context* ctx) { return pdf_open_document(ctx, file.string().c_str()); });
    pdf_obj* ref =
        guardedValue<pdf_obj*>([&](fz_context* ctx) { return pdf_new_indirect(ctx, doc, 5, 0); });
    auto parsed = [&] {
        return guardedValue<pdf_obj*>(
            [&](fz_context* ctx) { return pdf_get_xref_entry(ctx, doc, 5)->obj; });
    };
    auto width = [&] {
        return guardedValue<int>(
            [&](fz_context* ctx) { return pdf_dict_get_int(ctx, ref, PDF_NAME(Width)); });
    };
    ASSERT_EQ(parsed(), nullptr);
    if (c.parsedBefore) {
        EXPECT_EQ(width(), 2);
    }
    viewer::pdf::ParsedForUse use(doc, ref);
    EXPECT_EQ(width(), 2);
    pdf_obj* kept = c.kept ? guardedValue<pdf_obj*>([&](fz_context* ctx) {
        return pdf_keep_obj(ctx, pdf_resolve_indirect(ctx, ref));
    })
                           : nullptr;
    use.done();
    EXPECT_EQ(parsed() == nullptr, c.dropped);
    EXPECT_EQ(width(), 2);  // read again from the file when it was dropped

    guarded([&](fz_context* ctx) {
        pdf_drop_obj(ctx, kept);
        pdf_drop_obj(ctx, ref);
        pdf_drop_document(ctx, doc);
    });
}

INSTANTIATE_TEST_SUITE_P(Uses, ParsedUse,
                         ::testing::Values(ParsedUseCase{"ParsedForTheUse", false, false, true},
                                           ParsedUseCase{"ParsedBefore", true, false, false},
                                           ParsedUseCase{"KeptByTheUse", false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ParsedUse, ADirectObjectOrAMissingNumberIsLeftAlone) {
    pdf_obj* direct =
        guardedValue<pdf_obj*>([](fz_context* ctx) { return pdf_new_dict(ctx, nullptr, 1); });
    viewer::pdf::ParsedForUse useDirect(nullptr, direct);
    useDirect.done();
    guarded([&](fz_context* ctx) { pdf_drop_obj(ctx, direct); });

    TempDir dir;
    auto file = dir.file("small.pdf");
    testsupport::writeFileBytes(file, handWrittenPdf({"<< /Type /Catalog /Pages 2 0 R >>",
                                                      "<< /Type /Pages /Kids [] /Count 0 >>"}));
    pdf_document* doc = guardedValue<pdf_document*>(
        [&](fz_context* ctx) { return pdf_open_document(ctx, file.string().c_str()); });
    viewer::pdf::ParsedForUse missing(doc, 999);
    missing.done();
    EXPECT_EQ(guardedValue<int>([&](fz_context* ctx) { return pdf_xref_len(ctx, doc); }), 3);
    guarded([&](fz_context* ctx) { pdf_drop_document(ctx, doc); });
}

// A page of many images keeps none of their dictionaries parsed once they are walked and
// read: what MuPDF holds for the page grows by its resource entries alone.
TEST(ImageSharing, APageOfManyImagesHoldsNoneOfTheirDictionaries) {
    constexpr int kImages = 2000;
    TempDir dir;
    PdfBuilder pdf;
    std::map<std::string, std::string> xobjects;
    std::string content;
    for (int i = 0; i < kImages; ++i) {
        const std::string name = "Im" + std::to_string(i);
        xobjects[name] = pdf.addImage(smallImage("/DeviceGray", 1, testsupport::Encoding::Flate));
        content += "/" + name + " Do\n";
    }
    pdf.addPage(content, testsupport::resources(xobjects));
    auto file = dir.file("many.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());

    const std::uint64_t before = viewer::pdf::memoryInUse();
    auto page = doc->loadContent(0);
    const auto images = imagesOf(*page);
    ASSERT_EQ(images.size(), static_cast<std::size_t>(kImages));
    for (const auto* image : images) {
        readAll(*image);
    }
    // The tree's own charge is not MuPDF's.
    const std::uint64_t held = viewer::pdf::memoryInUse() - page->charge.bytes() - before;
    // A parsed image dictionary takes some 300 bytes; a resource entry a third of that.
    EXPECT_LT(held / kImages, 160u) << held << " bytes held";
}

// Masked images hold their mask and their out-of-line attributes on the heap too: the page's
// charge covers them, as it did while they lay in the element.
TEST(ImageSharing, APageIsChargedForItsImagesMasks) {
    constexpr int kImages = 200;
    TempDir dir;
    PdfBuilder pdf;
    ImageSpec masked = smallImage("/DeviceGray", 1, testsupport::Encoding::Flate);
    masked.extraEntries =
        "/SMask " + pdf.addImage(smallImage("/DeviceGray", 1, testsupport::Encoding::Raw));
    std::map<std::string, std::string> xobjects;
    std::string content;
    for (int i = 0; i < kImages; ++i) {
        const std::string name = "Im" + std::to_string(i);
        xobjects[name] = pdf.addImage(masked);
        content += "/" + name + " Do\n";
    }
    pdf.addPage(content, testsupport::resources(xobjects));
    auto file = dir.file("masked.pdf");
    pdf.save(file);
    auto doc = PdfDocument::open(file.string());
    auto page = doc->loadContent(0);
    const auto images = imagesOf(*page);
    ASSERT_EQ(images.size(), static_cast<std::size_t>(kImages));
    ASSERT_NE(images[0]->alphaMask(), nullptr);
    // Each image is two elements (itself and its mask) and one block of attributes.
    const std::uint64_t least =
        kImages * (2 * sizeof(viewer::pdf::ImageElement) + sizeof(viewer::pdf::ImageDetails));
    EXPECT_GE(page->charge.bytes(), least);
}

}  // namespace
