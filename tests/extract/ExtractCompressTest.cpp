// --compress end to end: the compression reaches the writers through the private copy of the
// preferences, for that run only, in single and several-document runs, and libtiff and
// psd-tools find it in the written files.
#include <gtest/gtest.h>

#include <regex>

#include "tests/extract/ExtractFixture.h"

namespace {

using extracttest::ExtractRun;

// TIFF tag 259 as tiffdump reads it.
std::string tiffCompression(const std::filesystem::path& file) {
    const auto r = testsupport::runProcess({"/usr/bin/tiffdump", file.string()});
    std::smatch m;
    return std::regex_search(r.out, m, std::regex(R"(Compression \(259\) SHORT \(3\) 1<(\d+)>)"))
               ? m[1].str()
               : "none found";
}

std::string psdCompression(const std::filesystem::path& file) {
    const auto r = testsupport::runProcess(
        {ORLENTA_PYTHON, "-c",
         "import sys; from psd_tools import PSDImage; "
         "print(PSDImage.open(sys.argv[1])._record.image_data.compression.value)",
         file.string()});
    return r.exitCode == 0 ? r.out : r.err;
}

TEST(ExtractCompress, ReachesTheWritersForThatRunOnly) {
    ExtractRun run;
    // clang-format off
    const std::pair<const char*, const char*> tiff[] = {
        {"deflate", "8"}, {"lzw", "5"}, {"packbits", "32773"}, {"none", "1"},
    };
    // clang-format on
    int folder = 0;
    for (const auto& [name, tag] : tiff) {
        SCOPED_TRACE(name);
        const auto r = run.run({"--pages", "3", "--compress", name, "--byte-order", "mac"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const std::string doc =
            folder++ == 0 ? "report.pdf" : "report.pdf000" + std::to_string(folder - 1);
        EXPECT_EQ(tiffCompression(run.out() / doc / "Page-3/Page-3_Image-2.tif"), tag);
    }
    ASSERT_EQ(run.run({"--pages", "3", "--format", "psd", "--compress", "rle"}).exitCode, 0);
    EXPECT_EQ(psdCompression(run.out() / "report.pdf0004/Page-3/Page-3_Image-1.psd"), "1\n");
    EXPECT_FALSE(std::filesystem::exists(run.config() / "Orlenta"))
        << "a run stores no preferences";

    // Without --compress the stored preferences decide, and a run of several documents hands
    // --compress to each.
    auto stored = testsupport::runProcess({ORLENTA_EXE, "preferences", "--config-dir",
                                           run.config().string(), "--compress", "deflate"});
    ASSERT_EQ(stored.exitCode, 0) << stored.err;
    ASSERT_EQ(run.run({"--pages", "3"}).exitCode, 0);
    EXPECT_EQ(tiffCompression(run.out() / "report.pdf0005/Page-3/Page-3_Image-1.tif"), "8");
    const std::filesystem::path copy = run.pdf().parent_path() / "copy.pdf";
    std::filesystem::copy_file(run.pdf(), copy);
    auto both = run.run({copy.string(), "--pages", "3", "-j", "2", "--compress", "packbits"});
    ASSERT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(tiffCompression(run.out() / "report.pdf0006/Page-3/Page-3_Image-1.tif"), "32773");
    EXPECT_EQ(tiffCompression(run.out() / "copy.pdf/Page-3/Page-3_Image-1.tif"), "32773");
}

}  // namespace
