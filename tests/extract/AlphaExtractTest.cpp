// Masks as alpha through the command line: off by default (the files are as before), on with
// --alpha; a mask that cannot be decoded leaves its image written without alpha and the run
// reported as having a damaged image. On a real-world file, its soft mask is the alpha.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

class AlphaExtract : public ::testing::Test {
  protected:
    // Page 1: an RGB image with a soft mask, one without, one whose soft mask does not decode.
    void SetUp() override {
        testsupport::PdfBuilder pdf;
        testsupport::ImageSpec mask;
        mask.width = 3;
        mask.height = 2;
        mask.samples = {0, 64, 128, 192, 255, 32};
        const std::string good = pdf.addImage(mask);
        const std::string broken = pdf.addStream(
            "<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 "
            "/ColorSpace /DeviceGray /Filter /FlateDecode >>",
            "this is not deflate data");
        testsupport::ImageSpec rgb;
        rgb.width = 3;
        rgb.height = 2;
        rgb.components = 3;
        rgb.colorSpace = "/DeviceRGB";
        rgb.samples.assign(3 * 2 * 3, 99);
        rgb.extraEntries = "/SMask " + good;
        const std::string masked = pdf.addImage(rgb);
        rgb.extraEntries = "";
        const std::string plain = pdf.addImage(rgb);
        rgb.extraEntries = "/SMask " + broken;
        const std::string damaged = pdf.addImage(rgb);
        pdf.addPage(
            "q 30 0 0 20 0 0 cm /A Do Q q 30 0 0 20 40 0 cm /B Do Q "
            "q 30 0 0 20 80 0 cm /C Do Q",
            testsupport::resources({{"A", masked}, {"B", plain}, {"C", damaged}}));
        pdf.save(dir_.file("alpha.pdf"));
    }

    testsupport::ProcessResult run(const std::string& pdf, const std::string& out,
                                   std::vector<std::string> options) {
        std::vector<std::string> argv = {ORLENTA_EXE,
                                         "extract",
                                         pdf,
                                         "-o",
                                         dir_.file(out).string(),
                                         "--config-dir",
                                         dir_.file("config").string(),
                                         "--no-progress"};
        argv.insert(argv.end(), options.begin(), options.end());
        return runProcess(argv);
    }

    std::string tiffinfo(const fs::path& file) {
        EXPECT_TRUE(fs::exists(file)) << file;
        return runProcess({"/usr/bin/tiffinfo", file.string()}).out;
    }

    fs::path written(const std::string& out, const std::string& name) {
        return dir_.file(out) / name / "Page-1";
    }

    testsupport::TempDir dir_;
};

TEST_F(AlphaExtract, OnlyWithAlphaAndADamagedMaskCostsOnlyTheAlpha) {
    const std::string pdf = dir_.file("alpha.pdf").string();
    const auto plain = run(pdf, "plain", {});
    EXPECT_EQ(plain.exitCode, 0) << plain.err;  // the broken mask is never read
    for (int i : {1, 2, 3}) {
        const auto file =
            written("plain", "alpha.pdf") / ("Page-1_Image-" + std::to_string(i) + ".tif");
        EXPECT_EQ(tiffinfo(file).find("Extra Samples"), std::string::npos) << i;
    }

    const auto alpha = run(pdf, "alpha", {"--alpha"});
    EXPECT_EQ(alpha.exitCode, 4) << alpha.err;
    EXPECT_NE(alpha.out.find("Wrote 3 files"), std::string::npos) << alpha.out;
    EXPECT_NE(alpha.err.find("page 1, image 3 written but damaged: its mask:"), std::string::npos)
        << alpha.err;
    EXPECT_NE(alpha.err.find("the file has no alpha channel"), std::string::npos) << alpha.err;
    const fs::path folder = written("alpha", "alpha.pdf");
    EXPECT_NE(tiffinfo(folder / "Page-1_Image-1.tif").find("Extra Samples: 1<unassoc-alpha>"),
              std::string::npos);
    EXPECT_EQ(tiffinfo(folder / "Page-1_Image-2.tif").find("Extra Samples"), std::string::npos);
    EXPECT_EQ(tiffinfo(folder / "Page-1_Image-3.tif").find("Extra Samples"), std::string::npos);
    // Without a mask, --alpha changes nothing.
    EXPECT_EQ(testsupport::readFileBytes(folder / "Page-1_Image-2.tif"),
              testsupport::readFileBytes(written("plain", "alpha.pdf") / "Page-1_Image-2.tif"));
}

// Masks whose numbers are absurd: a mask of 4 * 10^18 pixels, and one far wider than its data
// with a matte and a decode array out of every range. Both images are written, the first
// without alpha, and both are reported.
TEST_F(AlphaExtract, AbsurdMasksCostAtMostTheAlpha) {
    testsupport::PdfBuilder pdf;
    const std::string huge = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 2000000000 /Height 2000000000 "
        "/ColorSpace /DeviceGray /BitsPerComponent 8 >>",
        "\x01\x02\x03\x04");
    const std::string wide = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 100000 /Height 1 /ColorSpace /DeviceGray "
        "/BitsPerComponent 16 /Matte [5 -3 1e30] /Decode [0 1e9] >>",
        "\x01\x02\x03\x04");
    testsupport::ImageSpec rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.components = 3;
    rgb.colorSpace = "/DeviceRGB";
    rgb.samples.assign(3 * 2 * 3, 99);
    rgb.extraEntries = "/SMask " + huge;
    const std::string a = pdf.addImage(rgb);
    rgb.extraEntries = "/SMask " + wide;
    const std::string b = pdf.addImage(rgb);
    pdf.addPage("q 30 0 0 20 0 0 cm /A Do Q q 30 0 0 20 40 0 cm /B Do Q",
                testsupport::resources({{"A", a}, {"B", b}}));
    pdf.save(dir_.file("absurd.pdf"));

    const auto r = run(dir_.file("absurd.pdf").string(), "absurd", {"--alpha"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.out.find("Wrote 2 files"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("page 1, image 1 written but damaged: its mask:"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("page 1, image 2 written but damaged: its mask:"), std::string::npos)
        << r.err;
    const fs::path folder = written("absurd", "absurd.pdf");
    EXPECT_EQ(tiffinfo(folder / "Page-1_Image-1.tif").find("Extra Samples"), std::string::npos);
    EXPECT_NE(tiffinfo(folder / "Page-1_Image-2.tif").find("Extra Samples: 1<unassoc-alpha>"),
              std::string::npos);
}

// An image drawn twice whose mask does not decode: each drawing is written without alpha and
// each is reported, not only the first.
TEST_F(AlphaExtract, EachDrawingOfAnImageReportsItsDamagedMask) {
    testsupport::PdfBuilder pdf;
    const std::string broken = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 "
        "/ColorSpace /DeviceGray /Filter /FlateDecode >>",
        "this is not deflate data");
    testsupport::ImageSpec rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.components = 3;
    rgb.colorSpace = "/DeviceRGB";
    rgb.samples.assign(3 * 2 * 3, 99);
    rgb.extraEntries = "/SMask " + broken;
    const std::string image = pdf.addImage(rgb);
    pdf.addPage("q 30 0 0 20 0 0 cm /A Do Q q 30 0 0 20 40 0 cm /A Do Q",
                testsupport::resources({{"A", image}}));
    pdf.save(dir_.file("twice.pdf"));

    const auto r = run(dir_.file("twice.pdf").string(), "twice", {"--alpha"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.out.find("Wrote 2 files"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("2 images written but damaged"), std::string::npos) << r.out;
    for (const char* n : {"1", "2"}) {
        EXPECT_NE(r.err.find(std::string("page 1, image ") + n + " written but damaged: its mask:"),
                  std::string::npos)
            << r.err;
    }
}

// Masks whose size or depth no reader can take: each image is written without alpha, and
// each is reported rather than left to look as if it had no mask.
TEST_F(AlphaExtract, MasksOfUnreadableNumbersAreReported) {
    // clang-format off
    const std::vector<std::string> masks = {
        "/Width 3 /Height 2 /BitsPerComponent 17",
        "/Width 3 /Height 2 /BitsPerComponent 0",
        "/Width 0 /Height 2 /BitsPerComponent 8",
        "/Width 3 /Height -1 /BitsPerComponent 8",
    };
    // clang-format on
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec rgb;
    rgb.width = 3;
    rgb.height = 2;
    rgb.components = 3;
    rgb.colorSpace = "/DeviceRGB";
    rgb.samples.assign(3 * 2 * 3, 99);
    std::string content;
    std::map<std::string, std::string> names;
    for (std::size_t i = 0; i < masks.size(); ++i) {
        const std::string mask = pdf.addStream(
            "<< /Type /XObject /Subtype /Image /ColorSpace /DeviceGray " + masks[i] + " >>",
            std::string(6, '\x80'));
        rgb.extraEntries = "/SMask " + mask;
        names["I" + std::to_string(i)] = pdf.addImage(rgb);
        content +=
            "q 30 0 0 20 " + std::to_string(40 * i) + " 0 cm /I" + std::to_string(i) + " Do Q ";
    }
    pdf.addPage(content, testsupport::resources(names));
    pdf.save(dir_.file("numbers.pdf"));

    const auto r = run(dir_.file("numbers.pdf").string(), "numbers", {"--alpha"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_NE(r.out.find("Wrote 4 files"), std::string::npos) << r.out;
    const fs::path folder = written("numbers", "numbers.pdf");
    for (std::size_t i = 1; i <= masks.size(); ++i) {
        const std::string n = std::to_string(i);
        EXPECT_NE(r.err.find("page 1, image " + n + " written but damaged: its mask:"),
                  std::string::npos)
            << masks[i - 1] << "\n"
            << r.err;
        EXPECT_EQ(tiffinfo(folder / ("Page-1_Image-" + n + ".tif")).find("Extra Samples"),
                  std::string::npos);
    }
}

// An image too wide for either format whose mask does not decode: the image is refused as too
// large, and nothing claims it was written.
TEST_F(AlphaExtract, ImageTooLargeForTheFormatLeavesItsMaskUnread) {
    testsupport::PdfBuilder pdf;
    const std::string broken = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 "
        "/ColorSpace /DeviceGray /Filter /FlateDecode >>",
        "this is not deflate data");
    testsupport::ImageSpec gray;
    gray.width = 40'000'000;  // a row past the writers' 64 MiB, and past 30000 pixels
    gray.bitsPerComponent = 16;
    gray.samples.assign(2 * static_cast<std::size_t>(gray.width), 0);
    gray.encoding = testsupport::Encoding::Flate;
    gray.extraEntries = "/SMask " + broken;
    const std::string image = pdf.addImage(gray);
    pdf.addPage("q 30 0 0 20 0 0 cm /A Do Q", testsupport::resources({{"A", image}}));
    pdf.save(dir_.file("wide.pdf"));

    for (const char* format : {"tiff", "psd"}) {
        const auto r = run(dir_.file("wide.pdf").string(), format, {"--alpha", "--format", format});
        EXPECT_NE(r.out.find("Wrote 0 files"), std::string::npos) << format << r.out;
        EXPECT_EQ(r.out.find("written but damaged"), std::string::npos) << format << r.out;
        EXPECT_EQ(r.err.find("written but damaged"), std::string::npos) << format << r.err;
    }
}

// A RunLength image with a RunLength soft mask, written by another project.
TEST_F(AlphaExtract, RealWorldSoftMaskIsTheAlpha) {
    const std::string pdf = std::string(ORLENTA_CORPUS_DIR) + "/pike_rle.pdf";
    if (!fs::exists(pdf)) {
        GTEST_SKIP() << "no corpus";
    }
    const auto r = run(pdf, "rle", {"--alpha", "--format", "psd"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const fs::path psd = dir_.file("rle") / "pike_rle.pdf" / "Page-1" / "Page-1_Image-1.psd";
    ASSERT_TRUE(fs::exists(psd));
    // psd-tools sees four channels and transparency, and the alpha channel is the soft mask
    // as poppler's pdfimages decodes it on its own.
    fs::create_directories(dir_.file("poppler"));
    ASSERT_EQ(
        runProcess({"/usr/bin/pdfimages", "-png", pdf, (dir_.file("poppler") / "im").string()})
            .exitCode,
        0);
    const auto check =
        runProcess({ORLENTA_PYTHON, "-c",
                    "import sys\n"
                    "from psd_tools import PSDImage\n"
                    "from PIL import Image\n"
                    "p = PSDImage.open(sys.argv[1])\n"
                    "assert p.channels == 4, p.channels\n"
                    "assert p.composite().mode == 'RGBA', p.composite().mode\n"
                    "alpha = list(p._record.image_data.get_data(p._record.header, split=True)[3])\n"
                    "mask = list(Image.open(sys.argv[2]).convert('L').getdata())\n"
                    "assert alpha == mask, (alpha, mask)\n",
                    psd.string(), (dir_.file("poppler") / "im-001.png").string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

}  // namespace
