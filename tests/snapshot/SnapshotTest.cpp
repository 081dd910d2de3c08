// `orlenta snapshot`: the desktop saved as PNG, read back by Pillow, with the page drawn where
// its rotation puts it; and a picture that cannot be written leaves nothing behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::PdfBuilder;
using testsupport::runProcess;
using testsupport::TempDir;

// Page 1: 400 x 300 points, red over its top-left quarter. Page 2: the same box turned a
// quarter clockwise, blue over the same page-space quarter, which the turn puts at device
// x 150..300, y 0..200 of a 300 x 400 page.
fs::path writeFixture(const TempDir& dir) {
    PdfBuilder pdf;
    pdf.addPage("1 0 0 rg 0 150 200 150 re f", "<< >>", 0, 400, 300);
    pdf.addPage("0 0 1 rg 0 150 200 150 re f", "<< >>", 90, 400, 300);
    fs::path file = dir.file("quarters.pdf");
    pdf.save(file);
    return file;
}

// Pillow's reading of the picture: "W H MODE" and then "R,G,B" of each point asked for.
std::string readBack(const fs::path& png, const std::vector<std::pair<int, int>>& points) {
    std::string script =
        "import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
        "print(im.size[0], im.size[1], im.mode)\n"
        "for a in sys.argv[2:]:\n"
        "    x, y = map(int, a.split(','))\n"
        "    print('%d,%d,%d' % im.convert('RGB').getpixel((x, y))[:3])\n";
    std::vector<std::string> argv = {ORLENTA_PYTHON, "-c", script, png.string()};
    for (auto [x, y] : points) {
        argv.push_back(std::to_string(x) + "," + std::to_string(y));
    }
    auto r = runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return r.out;
}

class Snapshot : public testing::Test {
  protected:
    testsupport::ProcessResult snapshot(std::vector<std::string> args) {
        args.insert(args.begin(), {ORLENTA_EXE, "snapshot"});
        args.insert(args.end(), {"--config-dir", dir_.file("config").string()});
        return runProcess(args);
    }
    TempDir dir_;
};

TEST_F(Snapshot, DesktopShowsThePageAsItsRotationTurnsIt) {
    const fs::path pdf = writeFixture(dir_);
    // The client area starts below the caption, within (10, 30) of the screen's corner: the
    // points are chosen well inside each area whatever the frame's exact width.
    struct Case {
        const char* page;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        // inside the quarter, beside it on the page, right of the page, below the page
        {"1", "1280 1024 RGB\n255,0,0\n255,255,255\n128,128,128\n128,128,128\n"},
        {"2", "1280 1024 RGB\n0,0,255\n255,255,255\n128,128,128\n128,128,128\n"},
    };
    // clang-format on
    const std::vector<std::pair<int, int>> pagePoints[] = {
        {{100, 100}, {300, 100}, {500, 100}, {100, 400}},
        {{230, 120}, {100, 120}, {400, 120}, {100, 500}},
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].page);
        const fs::path png = dir_.file(std::string("page") + cases[i].page + ".png");
        auto r = snapshot({pdf.string(), "--page", cases[i].page, "-o", png.string()});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(readBack(png, pagePoints[i]), cases[i].expected);
    }
}

TEST_F(Snapshot, LocatedImageFillsTheViewAndIsMarked) {
    // A solid red 100 x 50 point image on a white letter page, and a grey one beside it.
    PdfBuilder pdf;
    testsupport::ImageSpec red;
    red.width = 4;
    red.height = 2;
    red.colorSpace = "/DeviceRGB";
    red.components = 3;
    for (int i = 0; i < 8; ++i) {
        red.samples.insert(red.samples.end(), {255, 0, 0});
    }
    testsupport::ImageSpec grey;
    grey.samples = {90};
    const std::string r = pdf.addImage(red), g = pdf.addImage(grey);
    pdf.addPage("q 100 0 0 50 300 400 cm /R Do Q q 20 0 0 20 50 50 cm /G Do Q",
                testsupport::resources({{"R", r}, {"G", g}}));
    const fs::path file = dir_.file("locate.pdf");
    pdf.save(file);

    const fs::path selected = dir_.file("selected.png"), located = dir_.file("located.png");
    auto a = snapshot({file.string(), "--select", "1", "-o", selected.string()});
    ASSERT_EQ(a.exitCode, 0) << a.err;
    auto b = snapshot({file.string(), "--select", "1", "--locate", "-o", located.string()});
    ASSERT_EQ(b.exitCode, 0) << b.err;
    // Before: blank page, and grey past its right edge in the middle of the screen. After: the view
    // is zoomed so that the image with its margin fills it; the image is marked by inversion (red
    // shows cyan) and so is the margin inside the mark (white shows black).
    EXPECT_EQ(readBack(selected, {{300, 300}, {640, 520}}),
              "1280 1024 RGB\n255,255,255\n128,128,128\n");
    EXPECT_EQ(readBack(located, {{640, 520}, {900, 600}}), "1280 1024 RGB\n0,255,255\n0,255,255\n");
}

TEST_F(Snapshot, StepsThatCannotBeDoneFailWithoutAPicture) {
    const fs::path pdf = writeFixture(dir_);  // pages without images
    const fs::path png = dir_.file("shot.png");
    auto select = snapshot({pdf.string(), "--select", "1", "-o", png.string()});
    EXPECT_EQ(select.exitCode, 2);
    EXPECT_EQ(select.err.substr(0, select.err.find('\n')),
              "orlenta: --select 1: page 1 shows 0 images");
    auto locate = snapshot({pdf.string(), "--locate", "-o", png.string()});
    EXPECT_EQ(locate.exitCode, 1);
    EXPECT_EQ(locate.err, "orlenta: --locate: page 1 shows no image\n");
    EXPECT_FALSE(fs::exists(png));
}

TEST_F(Snapshot, NameAtTheLengthLimitIsWritten) {
    const fs::path pdf = writeFixture(dir_);
    const fs::path png = dir_.file(std::string(251, 's') + ".png");  // 255 bytes
    auto r = snapshot({pdf.string(), "-o", png.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBack(png, {}), "1280 1024 RGB\n");
    // The PDF and the picture, no temporary left beside them.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_.path()), fs::directory_iterator()), 2);
}

TEST_F(Snapshot, UnwritableFolderFailsAndLeavesNothing) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    const fs::path pdf = writeFixture(dir_);
    const fs::path locked = dir_.file("locked");
    fs::create_directory(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    auto r = snapshot({pdf.string(), "-o", (locked / "shot.png").string()});
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err,
              "orlenta: cannot write " + (locked / "shot.png").string() + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(locked));
}

TEST_F(Snapshot, FolderUnderThePicturesNameStaysAndNoTemporaryIsLeft) {
    const fs::path pdf = writeFixture(dir_);
    const fs::path folder = dir_.file("shot.png");
    fs::create_directory(folder);
    testsupport::writeFileBytes(folder / "inside", "x");
    auto r = snapshot({pdf.string(), "-o", folder.string()});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("orlenta: cannot write " + folder.string() + ": ", 0), 0u) << r.err;
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::exists(folder / "inside"));
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(e.path().filename().string().rfind(".orlenta-", 0), std::string::npos)
            << "a temporary picture was left behind: " << e.path();
    }
}

TEST_F(Snapshot, ExistingPictureIsReplacedWhole) {
    const fs::path pdf = writeFixture(dir_);
    const fs::path png = dir_.file("shot.png");
    testsupport::writeFileBytes(png, "an older picture");
    auto r = snapshot({pdf.string(), "-o", png.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readBack(png, {{100, 100}}), "1280 1024 RGB\n255,0,0\n");
    for (const auto& e : fs::directory_iterator(dir_.path())) {
        EXPECT_EQ(e.path().filename().string().rfind(".orlenta-", 0), std::string::npos)
            << "a temporary picture was left behind: " << e.path();
    }
}

}  // namespace
