// Problems of images told by their page and their number among the page's images, on the real
// host: a page of thousands of damaged images names each once, with its own number, while
// another page is loaded too, and a page's numbers go with its content.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "sdk/HostCalls.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::RealHost;
using testsupport::TempDir;
using Place = std::pair<int, int>;  // page, image; one-based

constexpr int kDamagedWidth = 2;

ImageSpec gray(int width) {
    ImageSpec s;
    s.width = width;
    s.height = 2;
    s.samples.assign(static_cast<std::size_t>(width) * 2, 90);
    return s;
}

// Page 1: 3000 draws of a whole image (width 3) and a damaged one (width 2, data ending
// early) in turn, every third inside marked content, an inline image (width 1) every tenth.
// Page 2: the whole image, then the damaged one twice.
void writeFixture(const std::filesystem::path& path) {
    PdfBuilder pdf;
    const std::string whole = pdf.addImage(gray(3));
    const std::string damaged = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 >>",
        "x");
    const std::string inlineData = testsupport::inlineImage(gray(1));
    std::string page;
    for (int i = 0; i < 3000; ++i) {
        const std::string draw = i % 2 == 0 ? "/W Do " : "/D Do ";
        page += i % 3 == 0 ? "/Span <</ActualText (x)>> BDC " + draw + "EMC " : draw;
        if (i % 10 == 0) {
            page += inlineData + " ";
        }
    }
    const auto resources = testsupport::resources({{"W", whole}, {"D", damaged}});
    pdf.addPage(page, resources);
    pdf.addPage("/W Do /D Do /D Do", resources);
    pdf.save(path);
}

// Reads every sample of the image, as a writer does; a damaged image is reported on close.
void readAll(PDEElement image) {
    std::vector<char> buffer(PDEImageGetDataLen(image));
    ASStm stm = PDEImageGetDataStm(image, 0);
    ASStmRead(buffer.data(), 1, static_cast<ASSize_t>(buffer.size()), stm);
    ASStmClose(stm);
}

// The places of the damaged images among images, page being one-based.
std::vector<Place> damagedPlaces(const std::vector<PDEElement>& images, int page) {
    std::vector<Place> places;
    for (std::size_t k = 0; k < images.size(); ++k) {
        PDEImageAttrs attrs{};
        PDEImageGetAttrs(images[k], &attrs, sizeof attrs);
        if (attrs.width == kDamagedWidth) {
            places.emplace_back(page, static_cast<int>(k) + 1);
        }
    }
    return places;
}

std::vector<Place> recordedPlaces(RealHost& host) {
    std::vector<Place> places;
    for (const auto& p : host.app().problemLog().problems()) {
        EXPECT_EQ(p.kind, viewer::ProblemRecord::Kind::Damaged);
        EXPECT_EQ(p.subject, viewer::ProblemRecord::Subject::Image);
        places.emplace_back(p.page, p.image);
    }
    return places;
}

TEST(ImagePosition, ThousandsOfDamagedImagesAreEachToldOnceByTheirOwnNumber) {
    TempDir dir;
    writeFixture(dir.file("many.pdf"));
    RealHost host(dir.file("many.pdf").string());
    auto first = host.pageImages(0);
    auto second = host.pageImages(1);
    ASSERT_EQ(first.size(), 3000u + 300u);
    std::vector<Place> expected = damagedPlaces(second, 2);
    const std::vector<Place> onFirst = damagedPlaces(first, 1);
    ASSERT_EQ(onFirst.size(), 1500u);
    expected.insert(expected.end(), onFirst.begin(), onFirst.end());

    host.app().problemLog().beginCommand();
    for (int pass = 0; pass < 2; ++pass) {  // a thumbnail, then the writer
        for (PDEElement image : second) {
            readAll(image);
        }
        for (PDEElement image : first) {
            readAll(image);
        }
    }
    host.app().problemLog().endCommand();
    EXPECT_EQ(recordedPlaces(host), expected);
}

std::vector<PDEElement> imagesOf(PDEContent content) {
    std::vector<PDEElement> images;
    for (ASInt32 i = 0, n = PDEContentGetNumElems(content); i < n; ++i) {
        if (PDEElement e = PDEContentGetElem(content, i); PDEObjectGetType(e) == kPDEImage) {
            images.push_back(e);
        }
    }
    return images;
}

// Once a page's content is released its elements are gone and their memory is used again:
// the elements of content loaded later take no place of the content released.
TEST(ImagePosition, APagesNumbersGoWithItsContent) {
    TempDir dir;
    writeFixture(dir.file("many.pdf"));
    RealHost host(dir.file("many.pdf").string());
    RealHost::Page first = host.acquirePage(0);
    RealHost::Page second = host.acquirePage(1);
    host.app().problemLog().beginCommand();
    readAll(imagesOf(second.content)[1]);  // both pages numbered
    host.app().problemLog().endCommand();
    ASSERT_EQ(recordedPlaces(host), (std::vector<Place>{{2, 2}}));

    host.releasePage(first);
    for (int round = 0; round < 3; ++round) {
        host.releasePage(second);
        second = host.acquirePage(1);
        host.app().problemLog().beginCommand();
        for (PDEElement image : imagesOf(second.content)) {
            readAll(image);
        }
        host.app().problemLog().endCommand();
        EXPECT_EQ(recordedPlaces(host), (std::vector<Place>{{2, 2}, {2, 3}})) << round;
    }
}

}  // namespace
