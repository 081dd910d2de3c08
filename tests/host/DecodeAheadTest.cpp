// Decoding ahead changes nothing a reader sees: the bytes, the refusals and the problems the
// host records are those of a host that decodes each image when it is read, however the
// reads are cut, however small the pool, whatever the reader skips or stops early.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "sdk/HostCalls.h"
#include "sdk/HostException.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "viewer/pdf/DecodeAhead.h"
#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/MemoryBudget.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

using testsupport::Encoding;
using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::RealHost;
using testsupport::TempDir;

ImageSpec noise(int width, int height, int components, Encoding encoding) {
    ImageSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.components = components;
    recipe.colorSpace = components == 1   ? "/DeviceGray"
                        : components == 3 ? "/DeviceRGB"
                                          : "/DeviceCMYK";
    recipe.encoding = encoding;
    const std::size_t n = static_cast<std::size_t>(width) * height * components;
    recipe.samples.resize(n);
    // Noise: Flate keeps it about as long as it is, so a cut at a third of the data leaves
    // about a third of the samples.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        state = state * 1103515245u + 12345u;
        recipe.samples[i] = static_cast<std::uint8_t>(state >> 23);
    }
    return recipe;
}

std::string drawAll(int count) {
    std::string content;
    for (int i = 0; i < count; ++i) {
        content +=
            "q 10 0 0 10 " + std::to_string(20 * i) + " 0 cm /Im" + std::to_string(i) + " Do Q ";
    }
    return content;
}

std::map<std::string, std::string> named(const std::vector<std::string>& refs) {
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < refs.size(); ++i) {
        out["Im" + std::to_string(i)] = refs[i];
    }
    return out;
}

// Page 1: intact Flate, Flate cut short (damaged), data that do not decode at all, JPEG 2000,
// and an image of 1.2 MB. Page 2: an image inside marked content and one drawn twice. Pages
// 3-7: one image each, for reading ahead across pages.
void writeDocument(const std::filesystem::path& path) {
    PdfBuilder pdf;
    std::vector<std::string> first;
    first.push_back(pdf.addImage(noise(300, 200, 3, Encoding::Flate)));
    ImageSpec cut = noise(200, 300, 1, Encoding::Raw);
    const testsupport::EncodedData whole = testsupport::encodeSamples([&] {
        ImageSpec s = cut;
        s.encoding = Encoding::Flate;
        return s;
    }());
    first.push_back(pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 200 /Height 300 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 " +
            whole.filterEntries + " >>",
        whole.bytes.substr(0, whole.bytes.size() / 3)));
    first.push_back(pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 40 /Height 40 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Filter /FlateDecode >>",
        "this is not Flate data at all"));
    first.push_back(pdf.addImage(noise(64, 48, 3, Encoding::JPX)));
    first.push_back(pdf.addImage(noise(800, 500, 3, Encoding::Flate)));
    pdf.addPage(drawAll(5), testsupport::resources(named(first)));

    const std::string marked = pdf.addImage(noise(50, 70, 4, Encoding::Flate));
    const std::string twice = pdf.addImage(noise(33, 21, 1, Encoding::LZW));
    pdf.addPage(
        "/Tag BMC q 5 0 0 5 0 0 cm /Im0 Do Q EMC q 5 0 0 5 0 0 cm /Im1 Do Q "
        "q 9 0 0 9 50 50 cm /Im1 Do Q",
        testsupport::resources({{"Im0", marked}, {"Im1", twice}}));
    for (int p = 0; p < 5; ++p) {
        const std::string im = pdf.addImage(noise(120 + p, 90, 3, Encoding::Flate));
        pdf.addPage(drawAll(1), testsupport::resources({{"Im0", im}}));
    }
    pdf.save(path);
}

// How a reader goes through the document.
struct Reading {
    std::size_t chunk;        // bytes asked for per ASStmRead
    std::uint64_t stopAfter;  // bytes read of each image before closing; 0 reads it all
    bool everyOtherImage;     // opens only images 1, 3, 5, ... of each page
    bool settle;              // lets the workers finish what they can before each page is read
};

struct ImageRead {
    std::string bytes;
    std::string error;  // what opening or reading raised
    bool operator==(const ImageRead&) const = default;
};

struct Outcome {
    std::vector<ImageRead> images;
    std::vector<std::string> problems;
};

Outcome readDocument(const std::filesystem::path& pdf, int workers, std::uint64_t poolBytes,
                     const Reading& how,
                     std::uint64_t memoryBytes = viewer::pdf::DecodeLimits{}.memoryBytes) {
    viewer::HostConfig config = RealHost::quietConfig();
    config.limits.memoryBytes = memoryBytes;
    config.decodeWorkers = workers;
    config.decodePoolBytes = poolBytes;
    config.decodeAheadSmallest = 1;  // every image of the fixture, small as they are
    RealHost host(pdf.string(), config);
    host.app().problemLog().beginCommand();
    Outcome outcome;
    const int pages = PDDocGetNumPages(host.doc());
    for (int p = 0; p < pages; ++p) {
        RealHost::Page page = host.acquirePage(p);
        if (how.settle && workers > 0) {
            host.app().activeDoc()->pdDoc.decodeAhead->settle();
        }
        std::vector<PDEElement> images;
        for (ASInt32 i = 0, n = PDEContentGetNumElems(page.content); i < n; ++i) {
            PDEElement e = PDEContentGetElem(page.content, i);
            if (PDEObjectGetType(e) == kPDEImage) {
                images.push_back(e);
            } else if (PDEObjectGetType(e) == kPDEContainer) {
                PDEContent inner = PDEContainerGetContent(e);
                for (ASInt32 j = 0, m = PDEContentGetNumElems(inner); j < m; ++j) {
                    images.push_back(PDEContentGetElem(inner, j));
                }
            }
        }
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (how.everyOtherImage && i % 2 == 1) {
                continue;
            }
            ImageRead read;
            ASStm stm = nullptr;
            try {
                stm = PDEImageGetDataStm(images[i], 0);
                const std::uint64_t length = PDEImageGetDataLen(images[i]);
                const std::uint64_t wanted =
                    how.stopAfter == 0 ? length : std::min(how.stopAfter, length);
                std::string buffer(how.chunk, '\0');
                while (read.bytes.size() < wanted) {
                    const std::size_t ask = static_cast<std::size_t>(
                        std::min<std::uint64_t>(how.chunk, wanted - read.bytes.size()));
                    const ASSize_t got = ASStmRead(buffer.data(), 1, ask, stm);
                    read.bytes.append(buffer.data(), got);
                    if (got < ask) {
                        break;
                    }
                }
            } catch (const ASException& e) {
                read.error = e.what();
            }
            ASStmClose(stm);
            outcome.images.push_back(read);
        }
        host.releasePage(page);
    }
    for (const viewer::ProblemRecord& r : host.app().problemLog().problems()) {
        outcome.problems.push_back(
            std::to_string(r.page) + "/" + std::to_string(r.image) + " " +
            (r.kind == viewer::ProblemRecord::Kind::Damaged ? "damaged " : "skipped ") + r.reason);
    }
    return outcome;
}

// A document of two pages: `count` RGB noise images on page 1, `side` wide and `side`,
// `side` + 1, ... high, and `large` alone on page 2.
void writeSmallThenLarge(const std::filesystem::path& pdf, int count, int side,
                         const ImageSpec& large) {
    PdfBuilder builder;
    std::vector<std::string> first;
    for (int i = 0; i < count; ++i) {
        first.push_back(builder.addImage(noise(side, side + i, 3, Encoding::Flate)));
    }
    builder.addPage(drawAll(count), testsupport::resources(named(first)));
    builder.addPage(drawAll(1), testsupport::resources({{"Im0", builder.addImage(large)}}));
    builder.save(pdf);
}

// Decoding ahead delivered what the reader alone did: each image's bytes or refusal, and the
// problems told.
void expectSameReading(const Outcome& ahead, const Outcome& direct) {
    ASSERT_EQ(ahead.images.size(), direct.images.size());
    for (std::size_t i = 0; i < direct.images.size(); ++i) {
        EXPECT_EQ(ahead.images[i].error, direct.images[i].error) << "image " << i;
        EXPECT_TRUE(ahead.images[i].bytes == direct.images[i].bytes) << "image " << i;
    }
    EXPECT_EQ(ahead.problems, direct.problems);
}

struct AheadCase {
    const char* name;
    int workers;
    std::uint64_t poolBytes;
    Reading reading;
};

class DecodeAheadMatchesDirect : public ::testing::TestWithParam<AheadCase> {};

TEST_P(DecodeAheadMatchesDirect, BytesRefusalsAndProblems) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    writeDocument(pdf);
    const AheadCase& c = GetParam();
    const Outcome direct = readDocument(pdf, 0, c.poolBytes, c.reading);
    const Outcome ahead = readDocument(pdf, c.workers, c.poolBytes, c.reading);

    expectSameReading(ahead, direct);
    EXPECT_FALSE(direct.problems.empty());  // the cut and the undecodable image are told
}

constexpr std::uint64_t kMiB = 1 << 20;

// clang-format off
const AheadCase kAheadCases[] = {
    // name                  workers pool         chunk    stop   every other  settle
    {"RowSized",             4,      256 * kMiB,  {600,    0,     false,       true}},
    {"OneWorker",            1,      256 * kMiB,  {600,    0,     false,       true}},
    {"LargeReads",           8,      256 * kMiB,  {1 << 20, 0,    false,       true}},
    {"OddReads",             3,      256 * kMiB,  {997,    0,     false,       true}},
    // The reader races the workers: some images are taken back, some waited for.
    {"RacingRows",           4,      256 * kMiB,  {600,    0,     false,       false}},
    {"RacingLargeReads",     2,      256 * kMiB,  {1 << 20, 0,    false,       false}},
    // The 1.2 MB image passes the cap and is read directly; the others wait for room.
    {"PoolSmallerThanImage", 4,      kMiB,        {600,    0,     false,       true}},
    {"PoolOfOneSmallImage",  4,      200 * 1024,  {600,    0,     false,       true}},
    // Stopping before and after where the cut image's zeros start (a third of its Flate
    // data decodes to about a third of its 60000 samples): damage is told only once zeros
    // were delivered.
    {"StopEarly",            4,      256 * kMiB,  {512,    4096,  false,       true}},
    {"StopPastTheCut",       4,      256 * kMiB,  {512,    50000, false,       true}},
    {"SkipsImages",          4,      256 * kMiB,  {600,    0,     true,        true}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, DecodeAheadMatchesDirect, ::testing::ValuesIn(kAheadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A page given back before its images are read drops what was decoded for it; the next pages
// still read right, and nothing is left behind (the sanitizer build checks the memory).
TEST(DecodeAhead, APageReleasedUnreadCancelsItsImages) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    writeDocument(pdf);
    const Outcome direct = readDocument(pdf, 0, 256 * kMiB, {4096, 0, false, false});

    viewer::HostConfig config = RealHost::quietConfig();
    config.decodeWorkers = 4;
    config.decodeAheadSmallest = 1;
    RealHost host(pdf.string(), config);
    RealHost::Page first = host.acquirePage(0);
    host.releasePage(first);
    RealHost::Page second = host.acquirePage(1);
    std::vector<PDEElement> images = host.pageImages(2);
    ASSERT_EQ(images.size(), 1u);
    ASStm stm = PDEImageGetDataStm(images[0], 0);
    std::string bytes(PDEImageGetDataLen(images[0]), '\0');
    EXPECT_EQ(ASStmRead(bytes.data(), 1, bytes.size(), stm), bytes.size());
    ASStmClose(stm);
    // Page 3's image comes after the five of page 1 and the three of page 2.
    EXPECT_TRUE(bytes == direct.images[8].bytes);
    host.releasePage(second);
}

// The decoded bytes held ahead count against the memory budget like the rest of the PDF layer,
// so that --max-memory-mb bounds them too.
TEST(DecodeAhead, TheBytesHeldAheadAreChargedToTheMemoryBudget) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    writeDocument(pdf);
    auto heldAfterSettling = [&](std::uint64_t poolBytes) {
        viewer::HostConfig config = RealHost::quietConfig();
        config.decodeWorkers = 2;
        config.decodePoolBytes = poolBytes;
        config.decodeAheadSmallest = 1;
        RealHost host(pdf.string(), config);
        RealHost::Page first = host.acquirePage(0);
        host.app().activeDoc()->pdDoc.decodeAhead->settle();
        const std::uint64_t held = viewer::pdf::memoryInUse();
        host.releasePage(first);
        return held;
    };
    const std::uint64_t small = heldAfterSettling(200 * 1024);
    const std::uint64_t large = heldAfterSettling(256 * kMiB);
    // The large pool holds page 1's 1.2 MB image decoded; the small one cannot.
    EXPECT_GE(large, small + kMiB) << small << " " << large;
}

// The least budget, to 64 KiB, under which the reader alone decodes everything.
std::uint64_t leastBudgetAlone(const std::filesystem::path& pdf, std::uint64_t pool,
                               const Reading& reading) {
    std::uint64_t refused = 1 * kMiB;
    std::uint64_t enough = 64 * kMiB;
    EXPECT_TRUE(readDocument(pdf, 0, pool, reading, enough).problems.empty());
    while (enough - refused > 64 * 1024) {
        const std::uint64_t middle = (refused + enough) / 2;
        (readDocument(pdf, 0, pool, reading, middle).problems.empty() ? enough : refused) = middle;
    }
    return enough;
}

// Buffers kept for reuse only stand in for allocations to come: they must not cost the reader
// the memory it would have had without decoding ahead. Page 1's four images are decoded ahead
// and read, and their buffers kept; page 2's JPEG 2000 image, larger than the pool, is decoded
// by the reader and needs most of the budget.
TEST(DecodeAhead, KeptBuffersGiveWayToTheReadersOwnDecoding) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    writeSmallThenLarge(pdf, 4, 300, noise(800, 600, 3, Encoding::JPX));
    constexpr std::uint64_t kPool = 1100 * 1024;  // page 1's 1.08 MB; not page 2's 1.44 MB
    const Reading reading{1 << 16, 0, false, true};
    const std::uint64_t enough = leastBudgetAlone(pdf, kPool, reading);
    ASSERT_FALSE(HasFailure());
    // Room for what one worker's own handle of the document holds, not for the kept buffers.
    const std::uint64_t budget = enough + 640 * 1024;
    const Outcome direct = readDocument(pdf, 0, kPool, reading, budget);
    const Outcome ahead = readDocument(pdf, 1, kPool, reading, budget);
    EXPECT_TRUE(direct.problems.empty());
    expectSameReading(ahead, direct);
}

// Images decoded ahead and not yet read hold the budget too: when the reader's own decoding
// is refused, decoding ahead gives it all back. Page 1's JPEG 2000 image, larger than the pool,
// is the reader's to decode; the four images after it are decoded ahead before it is opened.
TEST(DecodeAhead, ImagesDecodedAheadGiveWayToTheReadersOwnDecoding) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    PdfBuilder builder;
    std::vector<std::string> images{builder.addImage(noise(800, 600, 3, Encoding::JPX))};
    for (int i = 0; i < 4; ++i) {
        images.push_back(builder.addImage(noise(300, 300 + i, 3, Encoding::Flate)));
    }
    builder.addPage(drawAll(5), testsupport::resources(named(images)));
    builder.save(pdf);
    constexpr std::uint64_t kPool = 1100 * 1024;  // the four's 1.08 MB; not the 1.44 MB
    const Reading reading{1 << 16, 0, false, true};
    const std::uint64_t enough = leastBudgetAlone(pdf, kPool, reading);
    ASSERT_FALSE(HasFailure());
    // Room for what the workers' own handles of the document hold, not for the four images.
    const std::uint64_t budget = enough + 640 * 1024;
    const Outcome direct = readDocument(pdf, 0, kPool, reading, budget);
    EXPECT_TRUE(direct.problems.empty());
    for (int workers : {1, 4}) {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        expectSameReading(readDocument(pdf, workers, kPool, reading, budget), direct);
    }
}

// A worker the memory budget refuses the charge of an image's buffer ends and leaves the image
// to the reader; the other workers, asleep for want of work, see it queued again. Page 1 fills
// the window, so page 2's large image is queued only once page 1 is read, to idle workers.
TEST(DecodeAhead, AnImageAWorkerCannotChargeIsLeftToTheReader) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    ImageSpec large = noise(1600, 1300, 4, Encoding::Flate);  // 8.3 MB decoded
    std::fill(large.samples.begin(), large.samples.end(), std::uint8_t{0x5a});
    writeSmallThenLarge(pdf, 8, 100, large);
    const Reading reading{1 << 16, 0, false, true};
    // Room for the reader and the workers' handles, not for the large image's 8.3 MB.
    const std::uint64_t budget = 4 * kMiB;
    const Outcome direct = readDocument(pdf, 0, 256 * kMiB, reading, budget);
    const Outcome ahead = readDocument(pdf, 2, 256 * kMiB, reading, budget);
    ASSERT_EQ(direct.images.size(), 9u);
    EXPECT_TRUE(direct.problems.empty());
    expectSameReading(ahead, direct);
}

// What decoding ahead charged to the memory budget, kept buffers included, is given back
// with the document, however far the reader got.
TEST(DecodeAhead, TheBudgetIsGivenBackWithTheDocument) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    writeDocument(pdf);
    struct Case {
        const char* what;
        int workers;
        Reading reading;
    };
    const Case cases[] = {
        {"read to the end", 4, {1 << 16, 0, false, true}},
        {"stopped early", 4, {512, 4096, true, false}},
        {"nothing decoded ahead", 0, {1 << 16, 0, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::uint64_t before = viewer::pdf::memoryInUse();
        readDocument(pdf, c.workers, 256 * kMiB, c.reading);
        EXPECT_EQ(viewer::pdf::memoryInUse(), before);
    }
}

// The workers read the file the document was opened from, even when its name has come to
// mean another file by the time decoding ahead begins: here another version of the document,
// with the same objects and sizes and other samples.
TEST(DecodeAhead, WorkersReadTheFileTheDocumentWasOpenedFrom) {
    TempDir dir;
    const auto pdf = dir.file("doc.pdf");
    const auto other = dir.file("other.pdf");
    for (const auto& [path, flip] : {std::pair{pdf, false}, std::pair{other, true}}) {
        ImageSpec recipe = noise(200, 150, 3, Encoding::Flate);
        if (flip) {
            for (std::uint8_t& sample : recipe.samples) {
                sample = static_cast<std::uint8_t>(~sample);
            }
        }
        PdfBuilder builder;
        std::vector<std::string> images;
        for (int i = 0; i < 3; ++i) {
            images.push_back(builder.addImage(recipe));
        }
        builder.addPage(drawAll(3), testsupport::resources(named(images)));
        builder.save(path);
    }
    const auto document = viewer::pdf::PdfDocument::open(pdf.string());
    std::filesystem::rename(other, pdf);
    viewer::pdf::DecodeAhead ahead(*document, "", {2, 256 * kMiB, 1});
    const auto content = document->loadContent(0);
    ahead.schedule(0, *content);
    ahead.settle();
    for (const auto& element : content->elements) {
        ASSERT_EQ(element->kind, viewer::pdf::ElementKind::Image);
        const auto& image = static_cast<const viewer::pdf::ImageElement&>(*element);
        const auto readAll = [&](viewer::pdf::SampleStream& samples) {
            std::string bytes(image.dataLength, '\0');
            bytes.resize(samples.read(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()));
            return bytes;
        };
        const std::string direct = readAll(*image.openSamples());
        EXPECT_TRUE(readAll(*ahead.open(image)) == direct);
    }
    ahead.cancel(0);
}

}  // namespace
