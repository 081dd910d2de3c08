// Objects MuPDF parsed for pages that are done are dropped as the run goes on: every page must
// read as it did the first time, in a sound file and in one MuPDF had to repair.
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::TempDir;
using viewer::pdf::PdfDocument;

constexpr int kPages = 40;  // enough releases for the dropping to happen more than once

// Page i is (100 + i) wide and draws one 2 x 1 gray image of samples {i, 255 - i}.
std::string manyPagesPdf(bool exactXref) {
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", ""};
    std::string kids;
    for (int i = 0; i < kPages; ++i) {
        const int pageNum = 3 + 3 * i;
        kids += std::to_string(pageNum) + " 0 R ";
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(100 + i) +
                          " 100] /Resources << /XObject << /Im0 " + std::to_string(pageNum + 1) +
                          " 0 R >> >> /Contents " + std::to_string(pageNum + 2) + " 0 R >>");
        const std::string samples = {static_cast<char>(i), static_cast<char>(255 - i)};
        objects.push_back(
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace "
            "/DeviceGray /BitsPerComponent 8 /Length 2 >>\nstream\n" +
            samples + "\nendstream");
        const std::string draw = "q 20 0 0 10 0 0 cm /Im0 Do Q";
        objects.push_back("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw +
                          "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>";

    // Off by three in the damaged file: MuPDF finds the objects by scanning the file.
    return viewertest::handWrittenPdf(objects, exactXref ? 0 : 1, 3);
}

struct PageRead {
    int width = 0;
    std::vector<std::vector<std::uint8_t>> images;
    bool operator==(const PageRead&) const = default;
};

PageRead readPage(PdfDocument& doc, int index) {
    PageRead read;
    auto box = doc.pageBox(index);
    read.width = static_cast<int>(box.x1 - box.x0);
    auto content = doc.loadContent(index);
    for (const auto* image : viewertest::imagesOf(*content)) {
        read.images.push_back(viewertest::readAll(*image));
    }
    content.reset();
    doc.pageDone();
    return read;
}

class DroppedObjects : public ::testing::TestWithParam<bool> {};

TEST_P(DroppedObjects, EveryPageReadsAsItDidTheFirstTime) {
    TempDir dir;
    auto file = dir.file("pages.pdf");
    testsupport::writeFileBytes(file, manyPagesPdf(GetParam()));
    auto doc = PdfDocument::open(file.string());
    ASSERT_EQ(doc->pageCount(), kPages);
    std::vector<PageRead> first;
    for (int i = 0; i < kPages; ++i) {
        first.push_back(readPage(*doc, i));
        const PageRead expected{
            100 + i, {{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i)}}};
        EXPECT_EQ(first.back(), expected) << "page " << i + 1;
    }
    for (int i = kPages - 1; i >= 0; --i) {
        EXPECT_EQ(readPage(*doc, i), first[static_cast<std::size_t>(i)]) << "page " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DroppedObjects, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Sound" : "Repaired"; });

}  // namespace
