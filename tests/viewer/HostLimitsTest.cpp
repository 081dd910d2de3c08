// The host's decoding limits in the PDF layer: decoded content per page, the memory budget
// MuPDF and the element trees share, and the pixels of one image. Past a limit the page or
// image is refused with a PdfLimitError that names the option raising it; the page and image
// just inside a limit are read as before.
#include <gtest/gtest.h>

#include <thread>

#include "tests/viewer/ViewerTestUtil.h"
#include "viewer/pdf/MuContext.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::TempDir;
using viewer::pdf::DecodeLimits;
using viewer::pdf::PdfDocument;
using viewer::pdf::PdfError;
using viewer::pdf::PdfLimitError;
using viewertest::imagesOf;
using viewertest::ScopedDecodeLimits;

// Gives the document as read back from disk. Tests that lower the content or memory limit call
// this first, so the lowered limit applies to loadContent() or openSamples() and not to opening
// the file.
std::unique_ptr<PdfDocument> saveAndOpen(PdfBuilder& pdf, const TempDir& dir) {
    auto file = dir.file("limits.pdf");
    pdf.save(file);
    return PdfDocument::open(file.string());
}

// Runs fn and turns its outcome into text: "limit: " or "error: " before the exception's message,
// or "" when nothing was thrown. The prefix lets a test tell a limit refusal from any other PDF
// error. PdfLimitError is caught first so that a handler for PdfError can't take it. Exceptions of
// other types pass through and fail the test.
std::string what(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const PdfLimitError& e) {
        return std::string("limit: ") + e.what();
    } catch (const PdfError& e) {
        return std::string("error: ") + e.what();
    }
    return "";
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// One byte of 0x40 per pixel, so the sample count equals width × height. The width is widened
// before multiplying, so the product is formed in std::size_t and not in int.
ImageSpec grayImage(int width, int height) {
    ImageSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.samples.assign(static_cast<std::size_t>(width) * height, 0x40);
    return recipe;
}

// An embedded JBIG2 stream (segments only) that declares a white page of width × height and
// ends it: the decoder allocates the whole page bitmap when it reads the declaration.
std::string jbig2Page(std::uint32_t width, std::uint32_t height) {
    // Most significant byte first: 20000 is 0x4E20 and gives 00 00 4E 20. The braces build the
    // string from four separate chars, so zero bytes are kept.
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    // The page information: width, height, two resolutions left at 0, then three zero bytes for
    // the flags and striping. That makes 4 × 4 + 3 = 19 bytes, the length the segment header below
    // announces.
    std::string info = be32(width) + be32(height) + be32(0) + be32(0) + std::string(3, '\0');
    // Each segment is its number, its type, a byte for no referred-to segments, the page it
    // belongs to and its data length. Type 48 is page information and type 49 is end of page,
    // which carries no data.
    return be32(0) + std::string{48, 0, 1} + be32(static_cast<std::uint32_t>(info.size())) + info +
           be32(1) + std::string{49, 0, 1} + be32(0);
}

// Lowers the content limit alone; the other members keep the defaults of DecodeLimits, so a
// refusal can't come from a tightened neighbour.
DecodeLimits contentLimit(std::uint64_t bytes) {
    DecodeLimits limits;
    limits.contentBytes = bytes;
    return limits;
}

// The limit is inclusive: exactly 4096 decoded bytes pass and 4097 don't.
TEST(ContentLimit, PageUpToTheLimitIsReadAndOneBytePastItIsRefused) {
    TempDir dir;
    PdfBuilder pdf;
    std::string im = pdf.addImage(grayImage(1, 1));
    const std::string draw = "/Im0 Do ";
    // Spaces draw nothing but count as content. The draw takes 8 bytes, so 4088 spaces bring the
    // page to 4096 without changing what it shows.
    const std::string padding(4096 - draw.size(), ' ');
    pdf.addPage(draw + padding, testsupport::resources({{"Im0", im}}));        // 4096 bytes
    pdf.addPage(draw + padding + " ", testsupport::resources({{"Im0", im}}));  // 4097
    auto doc = saveAndOpen(pdf, dir);

    ScopedDecodeLimits limits(contentLimit(4096));
    // Finding the image shows that the page was really walked, not merely that nothing was thrown.
    EXPECT_EQ(imagesOf(*doc->loadContent(0)).size(), 1u);
    std::string refused = what([&] { doc->loadContent(1); });
    EXPECT_TRUE(contains(refused, "limit: the page's content decodes to more than 4096 bytes"))
        << refused;
    EXPECT_TRUE(contains(refused, "--max-content-mb")) << refused;
}

// Each stream of 3000 bytes is within the limit of 5000 by itself, so a refusal proves that the
// sum is what counts.
TEST(ContentLimit, CountsEveryContentStreamOfThePage) {
    TempDir dir;
    PdfBuilder pdf;
    std::string first = pdf.addStream("<< >>", std::string(3000, ' '));
    std::string second = pdf.addStream("<< >>", std::string(3000, ' '));
    pdf.addPageObject("<< /MediaBox [0 0 10 10] /Contents [" + first + " " + second + "] >>");
    auto doc = saveAndOpen(pdf, dir);

    {
        ScopedDecodeLimits limits(contentLimit(5000));
        EXPECT_TRUE(contains(what([&] { doc->loadContent(0); }), "limit: ")) << "6000 > 5000";
    }
    ScopedDecodeLimits wider(contentLimit(6002));  // the streams are joined by white space
    // 6000 bytes of data plus up to two for the joining white space still fit into 6002.
    EXPECT_EQ(what([&] { doc->loadContent(0); }), "");
}

// A page whose content is a Flate bomb stops at the limit, whatever the data would grow to.
TEST(ContentLimit, StopsADecompressionBombAtTheLimit) {
    TempDir dir;
    PdfBuilder pdf;
    // An ImageSpec serves here as a way to the fixture's Flate encoder; its samples become page
    // content, not an image. 8192 × 8192 is 1 << 26, the number of samples assigned below.
    ImageSpec spaces;  // 64 MB of spaces, Flate-coded by the fixture encoder
    spaces.width = 1 << 13;
    spaces.height = 1 << 13;
    spaces.samples.assign(std::size_t{1} << 26, ' ');
    spaces.encoding = testsupport::Encoding::Flate;
    auto coded = testsupport::encodeSamples(spaces);
    std::string bomb = pdf.addStream("<< " + coded.filterEntries + " >>", coded.bytes);
    pdf.addPageObject("<< /MediaBox [0 0 10 10] /Contents " + bomb + " >>");
    auto doc = saveAndOpen(pdf, dir);

    // 1 MB, a sixty-fourth of what the stream would decode to.
    ScopedDecodeLimits limits(contentLimit(1 << 20));
    std::uint64_t before = viewer::pdf::memoryInUse();
    EXPECT_TRUE(contains(what([&] { doc->loadContent(0); }), "limit: the page's content"));
    // Allows 4 MB of growth for small things the document may hold on to, far less than the 64 MB
    // a full decode would leave.
    EXPECT_LT(viewer::pdf::memoryInUse(), before + (4u << 20));  // nothing kept
}

// One content stream that must be refused. The name becomes the test's suffix, and the reason is
// the text expected in the brackets of the message.
struct ImageDataCase {
    const char* name;
    std::string dict;  // the content stream's dictionary
    std::string reason;
};

class ImageDataAsContent : public ::testing::TestWithParam<ImageDataCase> {};

// Image data given as a page's content is refused before it is decoded.
TEST_P(ImageDataAsContent, IsRefusedAsNotPageContent) {
    TempDir dir;
    PdfBuilder pdf;
    // The JBIG2 case declares 10^10 pixels, a bitmap of 1.25 GB, so starting its decoder would
    // show as a huge allocation or another error. The other cases carry plain path operators, so
    // the refusal has to come from the dictionary and not from unreadable data.
    std::string data = GetParam().dict.find("JBIG2") != std::string::npos
                           ? jbig2Page(100000, 100000)
                           : std::string("0 0 m 1 1 l S");
    // A readable stream comes first in /Contents, which shows that one bad stream refuses the
    // whole page and that what precedes it is not returned alone.
    std::string good = pdf.addStream("<< >>", "0 0 m 1 1 l S");
    std::string image = pdf.addStream(GetParam().dict, data);
    pdf.addPageObject("<< /MediaBox [0 0 10 10] /Contents [" + good + " " + image + "] >>");
    auto doc = saveAndOpen(pdf, dir);

    std::string refused = what([&] { doc->loadContent(0); });
    // The text is compared whole. It has to begin with "error: ", since this is no limit an option
    // could raise, and it names the offending stream by its reference, not the good one before it.
    EXPECT_EQ(refused, "error: the page's content stream " + image + " is image data (" +
                           GetParam().reason + "), not page content");
}

// The cases cover both signs of image data: the /Image subtype without any filter, and an image
// filter given as a name, in an array, at the end of a chain or in its abbreviated form.
INSTANTIATE_TEST_SUITE_P(
    Streams, ImageDataAsContent,
    ::testing::Values(ImageDataCase{"ImageXObject",
                                    "<< /Type /XObject /Subtype /Image /Width 999 /Height 999 "
                                    "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
                                    "an image XObject"},
                      ImageDataCase{"Jbig2Bitmap", "<< /Filter /JBIG2Decode >>",
                                    "coded with JBIG2Decode"},
                      ImageDataCase{"DctInAChain", "<< /Filter [/ASCIIHexDecode /DCTDecode] >>",
                                    "coded with DCTDecode"},
                      ImageDataCase{"AbbreviatedFax", "<< /Filter /CCF >>", "coded with CCF"},
                      ImageDataCase{"Jpx", "<< /Filter [/JPXDecode] >>", "coded with JPXDecode"}),
    [](const auto& info) { return std::string(info.param.name); });

// As contentLimit(), but for the pixels of one image; the content and memory limits stay at their
// defaults.
DecodeLimits pixelLimit(std::uint64_t pixels) {
    DecodeLimits limits;
    limits.imagePixels = pixels;
    return limits;
}

// The size of one image and how it is stored; refused is true where width × height is more than
// the 100 pixels the test allows.
struct PixelCase {
    const char* name;
    int width, height;
    bool inlineImage;
    bool refused;
};

class PixelLimit : public ::testing::TestWithParam<PixelCase> {};

// Past the limit the image stays in the tree with its attributes; opening it is refused.
TEST_P(PixelLimit, RefusesOnlyTheSamplesOfALargerImage) {
    const PixelCase& c = GetParam();
    // Set before the page is loaded, so the test also shows that loading a page with a too large
    // image does not fail.
    ScopedDecodeLimits limits(pixelLimit(100));
    TempDir dir;
    PdfBuilder pdf;
    ImageSpec recipe = grayImage(c.width, c.height);
    if (c.inlineImage) {
        pdf.addPage("q 10 0 0 10 0 0 cm " + testsupport::inlineImage(recipe) + " Q");
    } else {
        pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    }
    auto doc = saveAndOpen(pdf, dir);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    const auto& image = *images[0];
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // One byte per gray pixel, known from the attributes without opening the samples: 10 × 11
    // gives 110 even though that image is refused.
    EXPECT_EQ(image.dataLength, static_cast<std::uint64_t>(c.width) * c.height);
    ASSERT_NE(image.colorSpace, nullptr);
    EXPECT_EQ(image.colorSpace->family, "DeviceGray");

    std::string opened = what([&] { viewertest::readAll(image, 64); });
    if (c.refused) {
        EXPECT_EQ(opened, "limit: the image is " + std::to_string(c.width) + " x " +
                              std::to_string(c.height) +
                              " pixels, more than the limit of 100 pixels "
                              "(--max-image-pixels raises it)");
    } else {
        EXPECT_EQ(opened, "");
        // Reads the image a second time and compares the samples, so an accepted image is shown to
        // be complete and readable again.
        EXPECT_EQ(viewertest::readAll(image, 64), recipe.samples);
    }
}

// The limit is on the product, not on either side: 10 × 10 and 100 × 1 pass, while 10 × 11 = 110,
// 101 × 1 = 101 and 50 × 3 = 150 are refused. Inline images are held to the same rule.
INSTANTIATE_TEST_SUITE_P(Sizes, PixelLimit,
                         ::testing::Values(PixelCase{"AtTheLimit", 10, 10, false, false},
                                           PixelCase{"OneRowMore", 10, 11, false, true},
                                           PixelCase{"OneLongRow", 101, 1, false, true},
                                           PixelCase{"InlineAtTheLimit", 100, 1, true, false},
                                           PixelCase{"InlinePastIt", 50, 3, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs with the default limit of 2^31 pixels. The product is about 4.6 × 10^18; kept in 32 bits it
// would wrap to 1 and pass the check. The page still loads, and the refusal comes from
// openSamples().
TEST(PixelLimit, DefaultRefusesAWidthAndHeightWhoseProductOverflows) {
    TempDir dir;
    PdfBuilder pdf;
    std::string im = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 2147483647 /Height 2147483647 "
        "/ColorSpace /DeviceGray /BitsPerComponent 1 >>",
        "x");
    pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", im}}));
    auto doc = saveAndOpen(pdf, dir);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);
    EXPECT_TRUE(contains(what([&] { images[0]->openSamples(); }),
                         "limit: the image is 2147483647 x 2147483647 pixels, more than the "
                         "limit of 2147483648 pixels"));
}

// Sets the memory budget to what is held now plus `room`, for the life of the object.
class TightBudget {
  public:
    // The budget is fixed at construction, from what is in use at that moment. Load the document
    // and page first, or their memory is taken out of the room.
    explicit TightBudget(std::uint64_t room) {
        DecodeLimits limits;
        limits.memoryBytes = viewer::pdf::memoryInUse() + room;
        scoped_.emplace(limits);
    }

  private:
    // Optional because the limits have to be computed in the constructor's body before the scoped
    // object can be made from them. Its destruction ends the tight budget.
    std::optional<ScopedDecodeLimits> scoped_;
};

// 20000 × 20000 is 4 × 10^8 pixels, below the default 2^31, so the pixel check lets it through and
// the memory budget is what refuses it. At one bit per pixel the bitmap needs 50,000,000 bytes
// against 16 MB of room.
TEST(MemoryBudget, AJbig2PageBitmapPastTheBudgetIsRefusedWhenOpened) {
    TempDir dir;
    PdfBuilder pdf;
    // 20000 x 20000 is within the pixel limit; its bitmap is 50 MB.
    std::string im = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 20000 /Height 20000 "
        "/ImageMask true /Filter /JBIG2Decode >>",
        jbig2Page(20000, 20000));
    pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", im}}));
    auto doc = saveAndOpen(pdf, dir);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);

    std::uint64_t before = viewer::pdf::memoryInUse();
    {
        TightBudget budget(16 << 20);
        std::string refused = what([&] { images[0]->openSamples(); });
        EXPECT_TRUE(contains(refused, "limit: decoding needs more than ")) << refused;
        EXPECT_TRUE(contains(refused, "--max-memory-mb")) << refused;
    }
    EXPECT_LE(viewer::pdf::memoryInUse(), before);  // the refused decoder kept nothing
    // Within the default budget the same image opens.
    EXPECT_EQ(what([&] { images[0]->openSamples(); }), "");
}

// openjpeg allocates through its own malloc: its working samples are taken from the budget
// while it decodes, and the delivered samples for as long as their stream is open.
TEST(MemoryBudget, AJpxImageIsChargedWhileDecodingAndUntilItsStreamCloses) {
    TempDir dir;
    PdfBuilder pdf;
    // 512 × 512 is 262144 samples, at four bytes each inside openjpeg and one byte each when
    // delivered.
    ImageSpec recipe = grayImage(512, 512);  // 1 MB of openjpeg's samples, 256 KB delivered
    recipe.encoding = testsupport::Encoding::JPX;
    pdf.addPage("/Im0 Do", testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    auto doc = saveAndOpen(pdf, dir);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 1u);

    const std::uint64_t before = viewer::pdf::memoryInUse();
    {
        // 768 KB lies between the 256 KB delivered and the 1 MB of working samples, so the refusal
        // proves that openjpeg's own allocations are counted.
        TightBudget budget(768 << 10);  // the delivered samples fit, the working ones do not
        std::string refused = what([&] { images[0]->openSamples(); });
        EXPECT_TRUE(contains(refused, "limit: decoding needs more than ")) << refused;
    }
    EXPECT_LE(viewer::pdf::memoryInUse(), before);
    {
        auto samples = images[0]->openSamples();
        // The stream is still open here, so at least its 262144 delivered bytes have to be in the
        // count.
        EXPECT_GE(viewer::pdf::memoryInUse(), before + 512 * 512);
        std::vector<std::uint8_t> row(512);
        EXPECT_EQ(samples->read(row.data(), row.size()), row.size());
        // The last sample of the first row still has grayImage()'s fill value.
        EXPECT_EQ(row[511], 0x40);
    }
    // The stream closed with the block above. Less than one image's samples may remain, so small
    // leftovers of decoding are allowed but the delivered samples are not.
    EXPECT_LT(viewer::pdf::memoryInUse(), before + 512 * 512);
}

TEST(MemoryBudget, AnElementTreePastTheBudgetEndsTheWalkAndIsGivenBack) {
    TempDir dir;
    PdfBuilder pdf;
    std::string paths;
    // Each S gives one element even without a path, as the count of 20000 below confirms, so the
    // tree grows large from 40000 bytes of content.
    for (int i = 0; i < 20000; ++i) {
        paths += "S ";
    }
    pdf.addPage(paths);
    auto doc = saveAndOpen(pdf, dir);
    // The result is dropped at once. Without this first load, what the document keeps from reading
    // the page would be missing from the baseline, and the exact comparisons below would fail.
    doc->loadContent(0);  // what MuPDF keeps of the page once it has read it

    std::uint64_t before = viewer::pdf::memoryInUse();
    {
        TightBudget budget(256 << 10);  // 20000 elements take more than 1 MB
        EXPECT_TRUE(contains(what([&] { doc->loadContent(0); }), "limit: decoding needs more"));
    }
    EXPECT_EQ(viewer::pdf::memoryInUse(), before);
    auto content = doc->loadContent(0);
    EXPECT_EQ(content->elements.size(), 20000u);
    // A lower bound: each element is at least as large as its base class Element, and the array
    // that points to them comes on top.
    EXPECT_GT(viewer::pdf::memoryInUse(), before + 20000u * sizeof(viewer::pdf::Element));
    content.reset();
    EXPECT_EQ(viewer::pdf::memoryInUse(), before);
}

// A content stream whose decoder cannot get its memory fails the page as the memory limit,
// not as damaged content with an empty tree.
TEST(MemoryBudget, AContentDecoderPastTheBudgetRefusesThePage) {
    TempDir dir;
    PdfBuilder pdf;
    // Again an ImageSpec used for its Flate encoder: the width of 13 is the length of the path
    // text, one sample per character.
    ImageSpec text;  // Flate-coded page content
    text.width = 13;
    text.height = 1;
    const std::string path = "0 0 m 1 1 l S";
    text.samples.assign(path.begin(), path.end());
    text.encoding = testsupport::Encoding::Flate;
    auto coded = testsupport::encodeSamples(text);
    std::string stream = pdf.addStream("<< " + coded.filterEntries + " >>", coded.bytes);
    pdf.addPageObject("<< /MediaBox [0 0 10 10] /Contents " + stream + " >>");
    auto doc = saveAndOpen(pdf, dir);
    // Proves that the stream is readable within the default budget, so the refusal below can be
    // due to the tight budget alone.
    ASSERT_EQ(doc->loadContent(0)->elements.size(), 1u);

    TightBudget budget(1024);  // less than an inflater's state
    EXPECT_TRUE(contains(what([&] { doc->loadContent(0); }), "limit: decoding needs more"));
}

// The count follows the requested sizes exactly, and a realloc replaces the old size with the new
// one whether the block grows or shrinks: 1000, then 5000, then 10, then back to the base.
TEST(MemoryBudget, CountsMuPdfAllocationsAndFailsThemPastTheBudget) {
    fz_context* ctx = viewer::pdf::muContext();
    const std::uint64_t base = viewer::pdf::memoryInUse();
    void* p = nullptr;
    viewer::pdf::guarded([&](fz_context* c) { p = fz_malloc(c, 1000); });
    EXPECT_EQ(viewer::pdf::memoryInUse(), base + 1000);
    viewer::pdf::guarded([&](fz_context* c) { p = fz_realloc(c, p, 5000); });
    EXPECT_EQ(viewer::pdf::memoryInUse(), base + 5000);
    viewer::pdf::guarded([&](fz_context* c) { p = fz_realloc(c, p, 10); });
    EXPECT_EQ(viewer::pdf::memoryInUse(), base + 10);
    // fz_free() doesn't throw, so it needs no guarded() around it.
    fz_free(ctx, p);
    EXPECT_EQ(viewer::pdf::memoryInUse(), base);

    TightBudget budget(1 << 20);
    // Asks for 2 MB with 1 MB of room. The failed request must leave the count as it was.
    std::string refused =
        what([&] { viewer::pdf::guarded([&](fz_context* c) { p = fz_malloc(c, 2 << 20); }); });
    EXPECT_TRUE(contains(refused, "limit: decoding needs more than")) << refused;
    EXPECT_EQ(viewer::pdf::memoryInUse(), base);
}

// The budget is shared by threads that decode at once: every byte taken is given back.
TEST(MemoryBudget, KeepsItsCountAcrossThreads) {
    const std::uint64_t base = viewer::pdf::memoryInUse();
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 20000; ++i) {
                viewer::pdf::MemoryCharge charge;
                // Sizes run from 1 to 97, so the threads take differing amounts. Each charge also
                // grows by a second add(); at i = 96 it holds 97 + 3 = 100 bytes, all returned
                // when it goes out of scope.
                charge.add(static_cast<std::uint64_t>(i % 97) + 1);
                charge.add(3);
            }
        });
    }
    // The threads have to be finished before the count is read, or charges still held would show
    // in it.
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(viewer::pdf::memoryInUse(), base);
}

// A is drawn inside 3000 nested tags and B after all of them are closed. Past 1024 levels no
// containers are made, so the other 1976 tags leave no trace in the tree, but A must still be
// found in the deepest container.
TEST(Nesting, MarkedContentPastTheDepthLimitGivesNoMoreContainersAndLosesNoImage) {
    TempDir dir;
    PdfBuilder pdf;
    std::string a = pdf.addImage(grayImage(1, 1));
    std::string b = pdf.addImage(grayImage(2, 1));
    std::string content;
    for (int i = 0; i < 3000; ++i) {
        content += "/Tag BMC ";
    }
    content += "/A Do ";
    for (int i = 0; i < 3000; ++i) {
        content += "EMC ";
    }
    content += "/B Do";
    pdf.addPage(content, testsupport::resources({{"A", a}, {"B", b}}));
    auto doc = saveAndOpen(pdf, dir);
    auto page = doc->loadContent(0);

    int depth = 0;
    const viewer::pdf::PageContent* level = page.get();
    // Follows the first element of each level down. The check of the kind makes the cast valid,
    // and the walk ends at A, which is an image and not a container.
    while (!level->elements.empty() &&
           level->elements[0]->kind == viewer::pdf::ElementKind::Container) {
        level = &static_cast<const viewer::pdf::ContainerElement&>(*level->elements[0]).content;
        ++depth;
    }
    EXPECT_EQ(depth, 1024);
    auto images = imagesOf(*page);
    ASSERT_EQ(images.size(), 2u);
    // Every EMC found its BMC: B is drawn at the top level again.
    ASSERT_EQ(page->elements.size(), 2u);
    EXPECT_EQ(page->elements[1]->kind, viewer::pdf::ElementKind::Image);
}

TEST(Nesting, SavedStatesPastTheLimitAreRestoredInOrder) {
    TempDir dir;
    PdfBuilder pdf;
    // 65546 saved states, ten more than 1 << 16.
    const int depth = (1 << 16) + 10;
    std::string content;
    for (int i = 0; i < depth; ++i) {
        content += "q ";
    }
    content += "2 0 0 2 0 0 cm /Im0 Do ";
    for (int i = 0; i < depth; ++i) {
        content += "Q ";
    }
    content += "/Im0 Do";
    pdf.addPage(content, testsupport::resources({{"Im0", pdf.addImage(grayImage(1, 1))}}));
    auto doc = saveAndOpen(pdf, dir);
    auto page = doc->loadContent(0);
    auto images = imagesOf(*page);
    ASSERT_EQ(images.size(), 2u);
    // Both draws use the same image, so their matrices tell them apart: the first is drawn under
    // the scale of 2 set inside the innermost q, the second after every Q.
    EXPECT_DOUBLE_EQ(images[0]->ctm.a, 2);
    EXPECT_DOUBLE_EQ(images[1]->ctm.a, 1);  // the outermost Q restored the page's CTM
}

TEST(RepeatedImage, EveryDrawingIsAnElementWithItsOwnPlacement) {
    TempDir dir;
    PdfBuilder pdf;
    ImageSpec recipe = grayImage(3, 2);
    // A palette with highest index 1, so two RGB entries of three bytes each: the 6 bytes checked
    // as the table's size below.
    recipe.colorSpace = "[/Indexed /DeviceRGB 1 <FF000000FF00>]";
    // Replaces the gray samples: six palette indices for 3 × 2 pixels, none above the highest
    // index.
    recipe.samples = {0, 1, 0, 1, 0, 1};
    std::string im = pdf.addImage(recipe);
    pdf.addPage("q 10 0 0 10 0 0 cm /Im0 Do Q q 20 0 0 20 0 0 cm /Im0 Do Q /Im0 Do",
                testsupport::resources({{"Im0", im}}));
    auto doc = saveAndOpen(pdf, dir);
    auto content = doc->loadContent(0);
    auto images = imagesOf(*content);
    ASSERT_EQ(images.size(), 3u);
    // In drawing order. The third draw stands outside any q with a cm, so a scale of 1 also shows
    // that both earlier ones were undone.
    const double scales[] = {10, 20, 1};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(images[i]->ctm.a, scales[i]);
        EXPECT_EQ(images[i]->width, 3);
        ASSERT_NE(images[i]->colorSpace, nullptr);
        EXPECT_EQ(images[i]->colorSpace->family, "Indexed");
        EXPECT_EQ(images[i]->colorSpace->table.size(), 6u);
        // The samples come as palette indices, one byte per pixel; expanded to RGB they would be
        // 18 bytes. Every one of the three elements can be read on its own.
        EXPECT_EQ(viewertest::readAll(*images[i]).size(), 3u * 2u);
    }
}

}  // namespace
