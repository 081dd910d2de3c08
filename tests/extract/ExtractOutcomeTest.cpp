// What `orlenta extract` says and leaves behind when the input or the output folder is not what
// it should be: the reason in words, the exit status that tells what happened, and nothing
// made outside the output folder or for a document that could not be opened.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <future>

#include "tests/extract/ExtractFixture.h"

namespace {

namespace fs = std::filesystem;
using extracttest::ExtractRun;
using testsupport::runProcess;
using testsupport::TempDir;

// Every file and folder below root, relative to it.
std::set<std::string> tree(const fs::path& root) {
    std::set<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        found.insert(e.path().lexically_relative(root).generic_string() +
                     (e.is_directory() ? "/" : ""));
    }
    return found;
}

std::vector<std::string> extractArgs(const fs::path& pdf, const fs::path& out,
                                     const fs::path& config) {
    return {ORLENTA_EXE,  "extract",      pdf.string(),   "-o",
            out.string(), "--config-dir", config.string()};
}

struct Unopenable {
    enum Make { Nothing, Folder, File };
    const char* name;
    Make make;
    const char* bytes;  // of a file
    const char* reason;
};

void PrintTo(const Unopenable& c, std::ostream* os) {
    *os << c.name;
}

class ExtractCannotOpen : public testing::TestWithParam<Unopenable> {};

TEST_P(ExtractCannotOpen, SaysWhyExitsWith3AndMakesNothing) {
    const Unopenable& c = GetParam();
    TempDir dir;
    const fs::path input = dir.file("doc.pdf");
    if (c.make == Unopenable::Folder) {
        fs::create_directories(input);
    } else if (c.make == Unopenable::File) {
        testsupport::writeFileBytes(input, c.bytes);
    }
    auto r = runProcess(extractArgs(input, dir.file("out"), dir.file("config")));
    EXPECT_EQ(r.exitCode, 3) << r.err;
    const auto said = r.err.find("orlenta: cannot open " + input.string() + ": ");
    EXPECT_NE(said, std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason, said), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("--current-page"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir.file("out"))) << "nothing is made for a document not opened";

    auto info = runProcess({ORLENTA_EXE, "info", input.string()});
    EXPECT_EQ(info.exitCode, 3) << info.err;
    EXPECT_NE(info.err.find(c.reason), std::string::npos) << info.err;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Documents, ExtractCannotOpen, testing::Values(
    Unopenable{"Missing",   Unopenable::Nothing, "", "there is no such file"},
    Unopenable{"Folder",    Unopenable::Folder,  "", "it is a folder, not a PDF file"},
    Unopenable{"EmptyFile", Unopenable::File,    "", "the file is empty"},
    Unopenable{"NoPages",   Unopenable::File,
               "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
               "2 0 obj << /Type /Pages /Kids [] /Count 0 >> endobj\n"
               "trailer << /Root 1 0 R >>\n%%EOF\n",
               "has no pages"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// Image data that end before the image does: the image is written, zeros standing for the
// rest, and reported as damaged; the run finishes with status 4.
struct ShortData {
    const char* name;
    std::string dictionary;
    std::string data;
};

void PrintTo(const ShortData& c, std::ostream* os) {
    *os << c.name;
}

class ExtractDamaged : public testing::TestWithParam<std::tuple<ShortData, const char*>> {};

TEST_P(ExtractDamaged, IsWrittenAndReportedAndTheStatusSaysSo) {
    const auto& [c, format] = GetParam();
    TempDir dir;
    testsupport::PdfBuilder pdf;
    const std::string image = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 16 /Height 16 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 " +
            c.dictionary + " /Length " + std::to_string(c.data.size()) + " >>",
        c.data);
    pdf.addPage("q 16 0 0 16 0 0 cm /Im Do Q", testsupport::resources({{"Im", image}}));
    pdf.save(dir.file("short.pdf"));
    auto args = extractArgs(dir.file("short.pdf"), dir.file("out"), dir.file("config"));
    args.insert(args.end(), {"--format", format, "--no-subfolders"});
    auto r = runProcess(args);
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.err.find("orlenta: page 1, image 1 written but damaged: "), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("damaged"), r.err.rfind("damaged")) << "one warning\n" << r.err;
    EXPECT_NE(r.out.find("Wrote 1 file to "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("Not everything was written: 1 image written but damaged."),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(dir.file("out/short.pdf/Page-1_Image-1.") +=
                           format == std::string("psd") ? "psd" : "tif"));
}

// The first half of the Flate data of 16 × 16 samples that do not compress much.
std::string halfOfFlate() {
    testsupport::ImageSpec s;
    s.width = 256;
    for (int i = 0; i < 256; ++i) {
        s.samples.push_back(static_cast<std::uint8_t>(i * 97 % 251));
    }
    s.encoding = testsupport::Encoding::Flate;
    const std::string all = testsupport::encodeSamples(s).bytes;
    return all.substr(0, all.size() / 2);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Data, ExtractDamaged, testing::Combine(testing::Values(
    ShortData{"RawDataEndEarly",   "",                      std::string(100, '\x80')},
    ShortData{"FlateDataEndEarly", "/Filter /FlateDecode",  halfOfFlate()}),
    testing::Values("tiff", "psd")),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "As" + std::get<1>(info.param);
    });
// clang-format on

// A name may hold what the file layer reads as a separator; the document's folder stays one
// folder inside the output folder, named after the file.
TEST(ExtractNames, ADocumentNameStaysOneFolderInsideTheOutputFolder) {
    struct Case {
        const char* file;
        const char* folder;
    };
    for (Case c : {Case{"..\\..\\x.pdf", ".._.._x.pdf"}, Case{"a\\b.pdf", "a_b.pdf"}}) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        fs::create_directories(dir.file("in"));
        extracttest::writeReport(dir.file("in") / c.file);
        const fs::path out = dir.file("deep/er/out");
        auto r = runProcess(extractArgs(dir.file("in") / c.file, out, dir.file("config")));
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find("Wrote 19 files to " + (out / c.folder).string()), std::string::npos)
            << r.out;
        EXPECT_TRUE(fs::exists(out / c.folder / "Page-07/Page-07_Image-2.tif"));
        // Nothing anywhere but the input, the preferences and the one document folder.
        for (const std::string& f : tree(dir.path())) {
            const bool expected = f.starts_with("in/") || f.starts_with("config/") ||
                                  f == "deep/" || f == "deep/er/" || f == "deep/er/out/" ||
                                  f.starts_with("deep/er/out/" + std::string(c.folder) + "/");
            EXPECT_TRUE(expected) << f;
        }
    }
}

// Root may write anywhere; without the capability to override permissions it is held to the
// folder's mode like anyone else.
std::vector<std::string> withoutOverride(std::vector<std::string> argv) {
    if (geteuid() == 0) {
        argv.insert(argv.begin(),
                    {"/usr/bin/setpriv", "--bounding-set=-dac_override,-dac_read_search", "--"});
    }
    return argv;
}

TEST(ExtractOutput, AnUnwritableOutputFolderIsNamedWithTheReasonAndEndsTheRun) {
    if (geteuid() == 0 && !fs::exists("/usr/bin/setpriv")) {
        GTEST_SKIP() << "running as root without setpriv";
    }
    ExtractRun run;
    fs::permissions(run.out(), fs::perms::owner_read | fs::perms::owner_exec);
    auto r = runProcess(withoutOverride(extractArgs(run.pdf(), run.out(), run.config())));
    fs::permissions(run.out(), fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("Cannot create the folder " + (run.out() / "report.pdf").string() +
                         ": Permission denied"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("alert"), std::string::npos) << "no save is tried\n" << r.err;
    EXPECT_NE(r.out.find("Wrote 0 files to " + run.out().string()), std::string::npos) << r.out;
    EXPECT_EQ(run.files(), std::set<std::string>{});
}

TEST(ExtractOutput, AnOutputFolderWhosePathHoldsABackslashIsRefused) {
    ExtractRun run;
    auto r = runProcess(extractArgs(run.pdf(), run.out() / "a\\b", run.config()));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("cannot hold a \\"), std::string::npos) << r.err;
    EXPECT_EQ(run.files(), std::set<std::string>{});
}

// Two runs into one output folder at the same time: each counts the files it wrote, in the
// document folder it made, and no file of the other.
TEST(ExtractOutput, TwoRunsIntoOneFolderAtOnceEachCountTheirOwn) {
    ExtractRun run;
    auto start = [&] {
        return std::async(std::launch::async, [&] {
            return runProcess(extractArgs(run.pdf(), run.out(), run.config()));
        });
    };
    auto first = start(), second = start();
    const auto a = first.get(), b = second.get();
    std::set<std::string> folders;
    for (const auto* r : {&a, &b}) {
        EXPECT_EQ(r->exitCode, 0) << r->err;
        const std::string prefix = "Wrote 19 files to " + run.out().string() + "/";
        const auto at = r->out.find(prefix);
        ASSERT_NE(at, std::string::npos) << r->out;
        // The folder, before the note of what was left out.
        const auto end = r->out.find(" (1 inline image not written", at);
        ASSERT_NE(end, std::string::npos) << r->out;
        folders.insert(r->out.substr(at + prefix.size(), end - at - prefix.size()));
    }
    EXPECT_EQ(folders, (std::set<std::string>{"report.pdf", "report.pdf0001"}));
}

TEST(ExtractHelp, TheExitStatusesAreDocumented) {
    auto top = runProcess({ORLENTA_EXE, "--help"});
    EXPECT_NE(top.out.find("4 extract finished but pages or images were skipped"),
              std::string::npos)
        << top.out;
    auto extract = runProcess({ORLENTA_EXE, "extract", "--help"});
    for (const char* line : {"  0  every image", "  1  a file could not be saved", "  2  usage",
                             "  3  the document could not be opened", "  4  the run finished",
                             "  130, 143  interrupted"}) {
        EXPECT_NE(extract.out.find(line), std::string::npos) << line;
    }
}

}  // namespace
