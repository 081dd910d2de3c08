// "Process Current File" on the real host in process, with faults the host raises for one page
// or one image: that page or image is skipped with one warning naming it by the number its
// file would have had, everything else is written, and every page, content and stream the
// plug-in acquired is given back.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <stdexcept>

#include "platform/win/Desktop.h"
#include "platform/win/ScriptedUser.h"
#include "plugin/batch/ProcessCurrentFile.h"
#include "plugin/host/HostServices.h"
#include "plugin/settings/Settings.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "viewer/host/HostOps.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ImageSpec;
using viewer::ProblemRecord;
using Kind = ProblemRecord::Kind;
using Subject = ProblemRecord::Subject;

// Images are told apart by their widths. Page 1: width 2, an inline image, width 3 inside
// marked content (so it is image 3). Page 2: width 4. Page 3: width 5.
void writeFixture(const fs::path& path) {
    testsupport::PdfBuilder pdf;
    auto gray = [](int width) {
        ImageSpec s;
        s.width = width;
        s.height = 2;
        s.samples.assign(static_cast<std::size_t>(width) * 2, 90);
        return s;
    };
    const std::string a = pdf.addImage(gray(2)), b = pdf.addImage(gray(3));
    pdf.addPage("q 20 0 0 20 0 0 cm /A Do Q q 9 0 0 9 0 0 cm " + testsupport::inlineImage(gray(1)) +
                    " Q /Span <</ActualText (x)>> BDC q 20 0 0 20 40 0 cm /B Do Q EMC",
                testsupport::resources({{"A", a}, {"B", b}}));
    pdf.addPage("q 20 0 0 20 0 0 cm /C Do Q",
                testsupport::resources({{"C", pdf.addImage(gray(4))}}));
    pdf.addPage("q 20 0 0 20 0 0 cm /D Do Q",
                testsupport::resources({{"D", pdf.addImage(gray(5))}}));
    pdf.save(path);
}

// The real document, except that the pages named raise as a page whose content cannot be read.
class UnreadablePages : public viewer::pdf::PdfDocument {
  public:
    UnreadablePages(std::unique_ptr<PdfDocument> inner, std::set<int> bad)
        : inner_(std::move(inner)), bad_(std::move(bad)) {}
    const std::string& path() const override { return inner_->path(); }
    int pageCount() const override { return inner_->pageCount(); }
    int pageRotation(int i) const override { return inner_->pageRotation(i); }
    viewer::pdf::PageBox pageBox(int i) const override { return inner_->pageBox(i); }
    std::unique_ptr<viewer::pdf::PageContent> loadContent(int i) const override {
        if (bad_.contains(i)) {
            throw viewer::pdf::PdfError("its content cannot be read");
        }
        return inner_->loadContent(i);
    }

  private:
    std::unique_ptr<PdfDocument> inner_;
    std::set<int> bad_;
};

// What the samples of the image of one width do instead of being delivered whole.
struct StreamFault {
    int width = 0;
    bool stopsAfterFirstRow = false;  // decoding fails part way
    std::string damage;               // delivered whole, but padded
};
StreamFault g_fault;

class FaultyStream : public viewer::pdf::SampleStream {
  public:
    FaultyStream(std::unique_ptr<SampleStream> inner, std::size_t rowBytes)
        : inner_(std::move(inner)), rowBytes_(rowBytes) {}
    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        if (g_fault.stopsAfterFirstRow && delivered_ >= rowBytes_) {
            throw std::runtime_error("the data stop");
        }
        const std::size_t got = inner_->read(buffer, n);
        delivered_ += got;
        return got;
    }
    std::string damage() const override { return g_fault.damage; }

  private:
    std::unique_ptr<SampleStream> inner_;
    std::size_t rowBytes_;
    std::size_t delivered_ = 0;
};

// The host's own operation, with the faulty stream put in for the chosen image.
ASStm faultyDataStm(PDEImage image, ASUns32 flags) {
    ASStm stream = viewer::hostops::PDEImageGetDataStm(image, flags);
    if (stream->image->width == g_fault.width) {
        stream->samples = std::make_unique<FaultyStream>(std::move(stream->samples),
                                                         static_cast<std::size_t>(g_fault.width));
    }
    return stream;
}

struct Case {
    const char* name;
    StreamFault fault;
    std::set<int> unreadablePages;  // zero-based
    std::set<std::string> files;
    ProblemRecord problem;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class SkipAndWarn : public testing::TestWithParam<std::tuple<Case, bool>> {};

TEST_P(SkipAndWarn, OnePageOrImageIsSkippedOrFlaggedAndTheRunGoesOn) {
    const auto& [c, thumbnail] = GetParam();
    testsupport::TempDir dir;
    writeFixture(dir.file("doc.pdf"));
    testsupport::RealHost host(dir.file("doc.pdf").string());
    PDDocRec& doc = host.app().activeDoc()->pdDoc;
    doc.pdf = std::make_unique<UnreadablePages>(std::move(doc.pdf), c.unreadablePages);

    // The plug-in's PDFEditRead table, with the stream operation replaced.
    HFT real = hostServices().tables[HostTable::PDFEditRead];
    std::vector<HFTEntry> entries(real->entries, real->entries + real->size);
    entries[PDEImageGetDataStmSEL] = reinterpret_cast<HFTEntry>(&faultyDataStm);
    const HFTRecord patched{real->version, real->size, entries.data()};
    hostServices().tables[HostTable::PDFEditRead] = &patched;
    g_fault = c.fault;

    desktop::Reset(800, 600);
    Script::Get().reset();
    Script::Get().setErrorSink([](const std::string& e) { ADD_FAILURE() << e; });
    Script::Get().waitForWindow("Orlenta Process Current File").click(1);  // OK: all pages
    settings() = Settings{};
    settings().outputFolder = dir.file("out").string();
    settings().makeSubfolders = 0;
    settings().embedThumbnail = thumbnail ? 1 : 0;
    fs::create_directories(dir.file("out"));

    host.app().problemLog().beginCommand();
    processCurrentFile();
    host.app().problemLog().endCommand();
    hostServices().tables[HostTable::PDFEditRead] = real;

    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir.file("out"))) {
        files.insert(e.path().lexically_relative(dir.file("out")).generic_string());
    }
    EXPECT_EQ(files, c.files);
    const auto& problems = host.app().problemLog().problems();
    ASSERT_EQ(problems.size(), 1u) << "one warning, however often the image was read";
    EXPECT_EQ(problems[0].subject, c.problem.subject);
    EXPECT_EQ(problems[0].kind, c.problem.kind);
    EXPECT_EQ(problems[0].page, c.problem.page);
    EXPECT_EQ(problems[0].image, c.problem.image);
    EXPECT_NE(problems[0].reason.find(c.problem.reason), std::string::npos) << problems[0].reason;

    EXPECT_EQ(host.app().modalDepth(), 0);
    EXPECT_EQ(host.app().progress().beginCount, host.app().progress().endCount);
    for (const auto& [index, page] : doc.pages) {
        EXPECT_EQ(page->refs, 0) << "page " << index + 1;
        EXPECT_EQ(page->contentRefs, 0) << "page " << index + 1;
    }
}

ProblemRecord problem(Subject subject, Kind kind, int page, int image, const char* reason) {
    return ProblemRecord{subject, page, image, kind, reason};
}

// clang-format off
const Case kCases[] = {
    {"DecodingStopsPartWay", {3, true, ""}, {},
     {"doc.pdf", "doc.pdf/Page-1_Image-1.tif", "doc.pdf/Page-2_Image-1.tif",
      "doc.pdf/Page-3_Image-1.tif"},
     problem(Subject::Image, Kind::Skipped, 1, 3, "the image data cannot be decoded (the data stop)")},
    {"DataArePadded", {4, false, "its data end early; the rest is zeros"}, {},
     {"doc.pdf", "doc.pdf/Page-1_Image-1.tif", "doc.pdf/Page-1_Image-3.tif",
      "doc.pdf/Page-2_Image-1.tif", "doc.pdf/Page-3_Image-1.tif"},
     problem(Subject::Image, Kind::Damaged, 2, 1, "its data end early; the rest is zeros")},
    {"PageContentUnreadable", {}, {1},
     {"doc.pdf", "doc.pdf/Page-1_Image-1.tif", "doc.pdf/Page-1_Image-3.tif",
      "doc.pdf/Page-3_Image-1.tif"},
     problem(Subject::Page, Kind::Skipped, 2, 0, "its content cannot be read")},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Faults, SkipAndWarn,
                         testing::Combine(testing::ValuesIn(kCases), testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "WithThumbnail" : "");
                         });

}  // namespace
