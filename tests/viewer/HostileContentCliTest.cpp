// The orlenta executable on hostile page content, and the command-line options that set the
// host's decoding limits.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"
#include "viewer/cli/Options.h"

namespace {

using testsupport::PdfBuilder;
using testsupport::runProcess;
using testsupport::TempDir;

// About 2 KB: tokens past the lexer's inline buffer of 256 bytes, then an image.
std::filesystem::path writeLongTokenFile(const TempDir& dir) {
    PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    recipe.width = 2;
    recipe.height = 2;
    recipe.samples = {0, 80, 160, 240};
    std::string im = pdf.addImage(recipe);
    // Each kind of token goes past the buffer: a string of 257 characters, one more than fits, a
    // hex string of 600 digits, a name of 300 and a property string of 700. The name is not in the
    // resources, so the gs finds no state to set. The image is drawn last, so it is reached only
    // if reading goes on past all of these.
    pdf.addPage("BT (" + std::string(257, 'A') + ") Tj <" + std::string(600, '4') + "> Tj ET /" +
                    std::string(300, 'N') + " gs /Span << /ActualText (" + std::string(700, 'x') +
                    ") >> BDC q 2 0 0 2 0 0 cm /Im0 Do Q EMC",
                testsupport::resources({{"Im0", im}}));
    auto file = dir.file("long-tokens.pdf");
    pdf.save(file);
    return file;
}

TEST(HostileContent, InfoAndExtractGoPastLongTokens) {
    TempDir dir;
    auto file = writeLongTokenFile(dir);
    auto info = runProcess({ORLENTA_EXE, "info", file.string()});
    EXPECT_EQ(info.exitCode, 0) << info.err;
    // The deeper indent of the image line shows it as a child of the marked content, so the BDC
    // with the long property string was still understood.
    EXPECT_NE(info.out.find("marked content\n    image 2x2"), std::string::npos) << info.out;

    auto out = dir.file("out");
    // The configuration directory and HOME both point into the temporary directory, to keep the
    // run apart from the settings of whoever runs the tests.
    auto extract = runProcess({ORLENTA_EXE, "extract", file.string(), "-o", out.string(),
                               "--config-dir", dir.file("config").string()},
                              {"HOME=" + dir.path().string()});
    EXPECT_EQ(extract.exitCode, 0) << extract.err;
    int written = 0;
    // Searches the whole tree, so the count does not depend on how the output is laid out in
    // folders. A missing output directory throws here and fails the test.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        written += entry.path().extension() == ".tif" ? 1 : 0;
    }
    EXPECT_EQ(written, 1);
}

// Builds a full command line around the options under test: the program name in front, a command
// at the end. The error text is written whether or not parsing succeeds, so each call replaces the
// one before.
std::optional<viewer::cli::Options> parse(std::vector<std::string> args, std::string* error) {
    args.insert(args.begin(), "orlenta");
    args.push_back("plugins");
    // These pointers refer to the strings in args, so that vector must not change once they are
    // taken. There is no closing null pointer; the count passed along marks the end.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    viewer::cli::UsageError usage;
    auto options = viewer::cli::parseOptions(static_cast<int>(argv.size()), argv.data(), usage);
    *error = usage.message;
    return options;
}

TEST(LimitOptions, SetTheHostsLimits) {
    std::string error;
    auto defaults = parse({}, &error);
    ASSERT_TRUE(defaults) << error;
    // The two options in MB are held in bytes, so 256 becomes 268,435,456, while the pixel limit
    // is a plain count.
    EXPECT_EQ(defaults->host.limits.contentBytes, 256ull << 20);
    EXPECT_EQ(defaults->host.limits.memoryBytes, 4096ull << 20);
    EXPECT_EQ(defaults->host.limits.imagePixels, 1ull << 31);

    // Ten thousand million pixels do not fit in 32 bits, so this also shows that the value is read
    // and stored in 64.
    auto set = parse(
        {"--max-content-mb", "1024", "--max-memory-mb", "512", "--max-image-pixels", "10000000000"},
        &error);
    ASSERT_TRUE(set) << error;
    EXPECT_EQ(set->host.limits.contentBytes, 1024ull << 20);
    EXPECT_EQ(set->host.limits.memoryBytes, 512ull << 20);
    EXPECT_EQ(set->host.limits.imagePixels, 10000000000ull);
}

TEST(LimitOptions, RefuseWhatIsNotAPositiveCount) {
    // The cases cover zero, a sign, an exponent, a unit after the digits and an empty value. 2^44
    // MB times 2^20 is 2^64, which would wrap to 0, and 18446744073709551616 is 2^64 itself, one
    // past the largest value. In the last case the command word added by parse stands where the
    // value should be.
    const std::vector<std::vector<std::string>> bad = {
        {"--max-content-mb", "0"},
        {"--max-memory-mb", "-5"},
        {"--max-image-pixels", "2e9"},
        {"--max-content-mb", "12MB"},
        {"--max-memory-mb", ""},
        {"--max-content-mb", "17592186044416"},  // 2^44 MB is more bytes than 64 bits hold
        {"--max-image-pixels", "18446744073709551616"},
        {"--max-image-pixels"},
    };
    for (const auto& args : bad) {
        std::string error;
        auto options = parse(args, &error);
        EXPECT_FALSE(options) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        // The message has to name the option at fault, so the user can tell which of several was
        // refused.
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(DecodeAheadOptions, SetTheWorkersAndThePool) {
    std::string error;
    auto defaults = parse({}, &error);
    ASSERT_TRUE(defaults) << error;
    EXPECT_EQ(defaults->host.decodePoolBytes, 256ull << 20);

    // clang-format off
    const struct { std::vector<std::string> args; int workers; std::uint64_t pool; } good[] = {
        {{"--decode-workers", "0"},                            0,  256ull << 20},
        {{"--decode-workers", "3", "--decode-pool-mb", "64"}, 3,  64ull << 20},
        {{"--decode-workers", "64"},                           64, 256ull << 20},
    };
    // The worker count runs from 0 to 64, so -1 and 65 lie just outside it. The pool, unlike the
    // workers, may not be 0, and its last case wraps in the same way as the limits in MB.
    const std::vector<std::vector<std::string>> bad = {
        {"--decode-workers", "-1"},
        {"--decode-workers", "65"},
        {"--decode-workers", "two"},
        {"--decode-workers"},
        {"--decode-pool-mb", "0"},
        {"--decode-pool-mb", "17592186044416"},
    };
    // clang-format on
    for (const auto& c : good) {
        auto options = parse(c.args, &error);
        ASSERT_TRUE(options) << error;
        EXPECT_EQ(options->host.decodeWorkers, c.workers) << c.args[1];
        EXPECT_EQ(options->host.decodePoolBytes, c.pool) << c.args[1];
    }
    for (const auto& args : bad) {
        auto options = parse(args, &error);
        EXPECT_FALSE(options) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_NE(error.find(args[0]), std::string::npos) << error;
    }
}

TEST(LimitOptions, ALimitGivenOnTheCommandLineRefusesThePage) {
    TempDir dir;
    PdfBuilder pdf;
    pdf.addPage(std::string(3 << 20, ' ') + "0 0 m 1 1 l S");
    auto file = dir.file("three-mb.pdf");
    pdf.save(file);
    // The 3 MB of spaces lie within the default limit of 256 MB, so the path after them is reached
    // and listed.
    auto within = runProcess({ORLENTA_EXE, "info", file.string()});
    EXPECT_NE(within.out.find("  path\n"), std::string::npos) << within.out;
    auto past = runProcess({ORLENTA_EXE, "--max-content-mb", "2", "info", file.string()});
    // Looked for in the standard output, since info reports a refused page as part of its listing.
    EXPECT_NE(past.out.find("the page's content decodes to more than 2 MB, the limit for one "
                            "page (--max-content-mb raises it)"),
              std::string::npos)
        << past.out;
}

// openjpeg allocates outside MuPDF: its working memory is charged to the same budget, so the
// option reaches a JPEG 2000 image too.
TEST(LimitOptions, AMemoryLimitGivenOnTheCommandLineSkipsAJpxImage) {
    TempDir dir;
    PdfBuilder pdf;
    testsupport::ImageSpec recipe;
    // At 32 bits a sample the working memory is 1024 * 1024 * 4 bytes, twice the 2 MB allowed
    // later. The 1 MB delivered would fit on its own.
    recipe.width = 1024;  // 4 MB of openjpeg's samples
    recipe.height = 1024;
    recipe.samples.assign(std::size_t{1024} * 1024, 0x55);
    recipe.encoding = testsupport::Encoding::JPX;
    pdf.addPage("q 100 0 0 100 0 0 cm /Im0 Do Q",
                testsupport::resources({{"Im0", pdf.addImage(recipe)}}));
    auto file = dir.file("jpx.pdf");
    pdf.save(file);
    auto extract = [&](std::vector<std::string> limit, const std::string& out) {
        std::vector<std::string> args{ORLENTA_EXE};
        // Limits are options of the program and go before the command. Each run writes to its own
        // directory, so the files of one are not counted for the other.
        args.insert(args.end(), limit.begin(), limit.end());
        args.insert(args.end(), {"extract", file.string(), "-o", dir.file(out).string(),
                                 "--config-dir", dir.file("config").string()});
        return runProcess(args, {"HOME=" + dir.path().string()});
    };
    auto written = [&](const std::string& out) {
        int n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.file(out))) {
            n += entry.path().extension() == ".tif" ? 1 : 0;
        }
        return n;
    };
    auto within = extract({}, "within");
    EXPECT_EQ(within.exitCode, 0) << within.err;
    EXPECT_EQ(written("within"), 1) << within.out << within.err;

    auto past = extract({"--max-memory-mb", "2"}, "past");
    EXPECT_NE(past.exitCode, 0);
    EXPECT_NE(past.err.find("decoding needs more than 2 MB of memory, the limit "
                            "(--max-memory-mb raises it)"),
              std::string::npos)
        << past.out << past.err;
    // A refused image leaves no file behind, not even a partial one. The output directory itself
    // must exist, or the count would throw.
    EXPECT_EQ(written("past"), 0);
}

}  // namespace
