// Images inside forms and inline images through whole extraction runs: which files are written
// under which numbers, at which resolution, what they hold as Pillow reads them, and what the
// summary says was left out.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::ImageSpec;
using testsupport::PdfBuilder;
using testsupport::resources;

ImageSpec gray(int size) {
    ImageSpec recipe;
    recipe.width = recipe.height = size;
    recipe.samples.assign(static_cast<std::size_t>(size) * size, 0x80);
    recipe.encoding = testsupport::Encoding::Flate;
    return recipe;
}

// 2 x 1 RGB: red, then blue.
ImageSpec redBlue() {
    ImageSpec recipe;
    recipe.width = 2;
    recipe.colorSpace = "/DeviceRGB";
    recipe.components = 3;
    recipe.samples = {255, 0, 0, 0, 0, 255};
    return recipe;
}

int objectNumber(const std::string& ref) {
    return std::stoi(ref);
}

// Page 1 draws the image through two nested forms: F1 (/Matrix 0.5) draws F2 with 2 0 0 1 cm,
// F2 (/Matrix 0.5) draws the 300-pixel image at 72 points: 36 x 18 points on the page.
void nestedForms(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(300));
    const std::string f2 = pdf.addForm("q 72 0 0 72 0 0 cm /Im Do Q", resources({{"Im", im}}),
                                       "[0 0 100 100]", "/Matrix [0.5 0 0 0.5 0 0]");
    const std::string f1 = pdf.addForm("q 2 0 0 1 0 0 cm /F2 Do Q", resources({{"F2", f2}}),
                                       "[0 0 200 200]", "/Matrix [0.5 0 0 0.5 10 10]");
    pdf.addPage("q 1 0 0 1 100 100 cm /F1 Do Q", resources({{"F1", f1}}));
}

// One form, drawn at its size and at twice its size: the 150-pixel image at 72 and 144 points.
void formDrawnTwice(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(150));
    const std::string f = pdf.addForm("q 72 0 0 72 0 0 cm /Im Do Q", resources({{"Im", im}}));
    pdf.addPage("/F Do q 2 0 0 2 0 0 cm /F Do Q", resources({{"F", f}}));
}

// A form that draws its image and then itself, through its own resources.
void formDrawingItself(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(72));
    const int form = objectNumber(im) + 1;
    const std::string own = std::to_string(form + 1) + " 0 R";
    ASSERT_EQ(objectNumber(pdf.addForm("q 72 0 0 72 0 0 cm /Im Do Q /F Do", own)), form);
    const std::string self = std::to_string(form) + " 0 R";
    ASSERT_EQ(objectNumber(pdf.add("<< /XObject << /Im " + im + " /F " + self + " >> >>")),
              form + 1);
    pdf.addPage("/F Do", resources({{"F", self}}));
}

// An image XObject, an inline image, the XObject again: numbers 1, 2, 3.
void inlineBetweenXObjects(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(72));
    pdf.addPage("q 72 0 0 72 0 0 cm /Im Do Q q 2 0 0 1 0 0 cm " +
                    testsupport::inlineImage(redBlue()) + " Q q 72 0 0 72 0 0 cm /Im Do Q",
                resources({{"Im", im}}));
}

// Page 1: a form whose only image is inline. Page 2: two form draws and an inline image.
void formsAndInline(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(72));
    const std::string inlineForm =
        pdf.addForm("q 2 0 0 1 0 0 cm " + testsupport::inlineImage(redBlue()) + " Q");
    const std::string f = pdf.addForm("q 72 0 0 72 0 0 cm /Im Do Q", resources({{"Im", im}}));
    pdf.addPage("/G Do", resources({{"G", inlineForm}}));
    pdf.addPage("/F Do /F Do q 2 0 0 1 0 0 cm " + testsupport::inlineImage(redBlue()) + " Q",
                resources({{"F", f}}));
}

// Seventy forms, each drawing the image and the next form.
void deepForms(PdfBuilder& pdf) {
    const std::string im = pdf.addImage(gray(72));
    std::string next;
    for (int i = 0; i < 70; ++i) {
        auto xobjects = next.empty() ? std::map<std::string, std::string>{{"Im", im}}
                                     : std::map<std::string, std::string>{{"Im", im}, {"N", next}};
        next =
            pdf.addForm("q 72 0 0 72 0 0 cm /Im Do Q" + std::string(next.empty() ? "" : " /N Do"),
                        resources(xobjects));
    }
    pdf.addPage("/N Do", resources({{"N", next}}));
}

struct Written {
    int xDpi, yDpi;
    std::string pixels;  // the first pixels as Pillow gives them, for the images that say
};

struct Case {
    const char* name;
    std::function<void(PdfBuilder&)> build;
    std::vector<std::string> options;
    std::map<std::string, Written> files;  // relative to the document folder
    std::string note;                      // what follows the folder on the summary line
    std::string warning;                   // a line standard error holds, if any
};

// clang-format off
const Case kCases[] = {
    {"NestedFormsMultiplyTheirMatrices", nestedForms, {"--forms"},
     {{"Page-1_Image-1.tif", {600, 1200, ""}}}, "", ""},
    {"NestedFormsLeftOut", nestedForms, {},
     {}, " (1 image inside forms not written: use --forms)", ""},
    {"AFormDrawnTwiceGivesTwoNumbers", formDrawnTwice, {"--forms"},
     {{"Page-1_Image-1.tif", {150, 150, ""}}, {"Page-1_Image-2.tif", {75, 75, ""}}}, "", ""},
    {"AFormDrawingItselfIsEnteredOnce", formDrawingItself, {"--forms"},
     {{"Page-1_Image-1.tif", {72, 72, ""}}}, "",
     "orlenta: page 1: a form draws itself, which is not entered again inside itself"},
    {"AFormDrawingItselfLeftOutCountsOnce", formDrawingItself, {},
     {}, " (1 image inside forms not written: use --forms)", ""},
    {"InlineImagesKeepTheirNumbers", inlineBetweenXObjects, {"--inline"},
     {{"Page-1_Image-1.tif", {72, 72, ""}},
      {"Page-1_Image-2.tif", {72, 72, "RGB (2, 1) [(255, 0, 0), (0, 0, 255)]"}},
      {"Page-1_Image-3.tif", {72, 72, ""}}}, "", ""},
    {"InlineImagesLeftOutLeaveTheirNumber", inlineBetweenXObjects, {},
     {{"Page-1_Image-1.tif", {72, 72, ""}}, {"Page-1_Image-3.tif", {72, 72, ""}}},
     " (1 inline image not written: use --inline)", ""},
    {"BothLeftOut", formsAndInline, {},
     {}, " (3 images inside forms not written: use --forms; 1 inline image not written: use --inline)", ""},
    {"InlineInsideFormsCountAsInlineOnceFormsAreWritten", formsAndInline, {"--forms"},
     {{"Page-2/Page-2_Image-1.tif", {72, 72, ""}}, {"Page-2/Page-2_Image-2.tif", {72, 72, ""}}},
     " (2 inline images not written: use --inline)", ""},
    {"FormsAndInlineTogether", formsAndInline, {"--forms", "--inline", "--format", "psd"},
     {{"Page-1/Page-1_Image-1.psd", {72, 72, "RGB (2, 1) [(255, 0, 0), (0, 0, 255)]"}},
      {"Page-2/Page-2_Image-1.psd", {72, 72, ""}}, {"Page-2/Page-2_Image-2.psd", {72, 72, ""}},
      {"Page-2/Page-2_Image-3.psd", {72, 72, "RGB (2, 1) [(255, 0, 0), (0, 0, 255)]"}}}, "", ""},
};
// clang-format on

// Every file below dir with Pillow's view of it: "name dpiX dpiY mode size first-pixels".
std::map<std::string, std::string> readBack(const fs::path& dir) {
    auto r = testsupport::runProcess(
        {ORLENTA_PYTHON, "-c",
         "import os, sys\n"
         "from PIL import Image\n"
         "from psd_tools import PSDImage\n"
         "root = sys.argv[1]\n"
         "for d, _, names in sorted(os.walk(root)):\n"
         "    for n in sorted(names):\n"
         "        p = os.path.join(d, n)\n"
         "        if n.endswith('.psd'):\n"
         "            psd = PSDImage.open(p)\n"
         "            im = psd.topil()\n"
         "            res = psd.image_resources.get_data(1005)\n"
         "            dpi = (round(res.horizontal / 65536), round(res.vertical / 65536))\n"
         "        else:\n"
         "            im = Image.open(p)\n"
         "            dpi = tuple(round(v) for v in im.info['dpi'])\n"
         "        px = list(im.getdata())[:2]\n"
         "        print(os.path.relpath(p, root), dpi[0], dpi[1], im.mode, im.size, px)\n",
         dir.string()});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::map<std::string, std::string> files;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) {
        const auto space = line.find(' ');
        files[line.substr(0, space)] = line.substr(space + 1);
    }
    return files;
}

class FormsAndInline : public ::testing::TestWithParam<Case> {};

TEST_P(FormsAndInline, WriteWhatTheOptionsAskAndSayWhatWasLeftOut) {
    const Case& c = GetParam();
    testsupport::TempDir dir;
    {
        PdfBuilder pdf;
        c.build(pdf);
        if (HasFatalFailure()) {
            return;
        }
        pdf.save(dir.file("doc.pdf"));
    }
    std::vector<std::string> argv = {ORLENTA_EXE,
                                     "extract",
                                     dir.file("doc.pdf").string(),
                                     "-o",
                                     dir.file("out").string(),
                                     "--config-dir",
                                     dir.file("config").string(),
                                     "--no-thumbnail",
                                     "--no-progress",
                                     "--no-subfolders"};
    if (c.files.empty() || c.files.begin()->first.find('/') != std::string::npos) {
        argv.back() = "--subfolders";
    }
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    auto r = testsupport::runProcess(argv);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const fs::path folder = dir.file("out") / "doc.pdf";
    EXPECT_EQ(r.out, "Wrote " + std::to_string(c.files.size()) +
                         (c.files.size() == 1 ? " file" : " files") + " to " + folder.string() +
                         c.note + "\n");
    if (!c.warning.empty()) {
        EXPECT_NE(r.err.find(c.warning + "\n"), std::string::npos) << r.err;
    } else {
        EXPECT_EQ(r.err, "");
    }

    const auto written = readBack(folder);
    std::vector<std::string> names, expectedNames;
    for (const auto& [name, view] : written) {
        names.push_back(name);
    }
    for (const auto& [name, want] : c.files) {
        expectedNames.push_back(name);
        auto found = written.find(name);
        if (found == written.end()) {
            continue;
        }
        std::istringstream view(found->second);
        int x = 0, y = 0;
        view >> x >> y;
        EXPECT_EQ(x, want.xDpi) << name;
        EXPECT_EQ(y, want.yDpi) << name;
        if (!want.pixels.empty()) {
            EXPECT_NE(found->second.find(want.pixels), std::string::npos) << found->second;
        }
    }
    EXPECT_EQ(names, expectedNames);
}

INSTANTIATE_TEST_SUITE_P(Runs, FormsAndInline, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A chain of forms past the catalogue's depth is entered to that depth: no hang, no crash, the
// images of the first 64 written, and the run says that the rest were not.
TEST(FormsAndInlineLimits, DeeplyNestedFormsAreEnteredToTheDepthLimit) {
    testsupport::TempDir dir;
    {
        PdfBuilder pdf;
        deepForms(pdf);
        pdf.save(dir.file("doc.pdf"));
    }
    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("doc.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--no-thumbnail",
                                      "--no-progress", "--forms"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.out, "Wrote 64 files to " + (dir.file("out") / "doc.pdf").string() +
                         "\nNot everything was written: 1 page with forms past the limits.\n");
    EXPECT_EQ(r.err,
              "orlenta: page 1: forms nested deeper than 64 or drawn more than 65536 times are "
              "not entered; their images are not written\n");
}

// A form whose content cannot be read is reported against its page and the run ends with the
// status of skipped images; the images around it are written.
TEST(FormsAndInlineLimits, AnUnreadableFormIsReportedAndTheRestWritten) {
    testsupport::TempDir dir;
    {
        PdfBuilder pdf;
        const std::string im = pdf.addImage(gray(72));
        const std::string bad = pdf.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Filter /DCTDecode >>", "no jpeg");
        pdf.addPage("q 72 0 0 72 0 0 cm /Im Do Q /Bad Do q 72 0 0 72 0 0 cm /Im Do Q",
                    resources({{"Im", im}, {"Bad", bad}}));
        pdf.save(dir.file("doc.pdf"));
    }
    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("doc.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--no-thumbnail",
                                      "--no-progress", "--forms", "--no-subfolders"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.out, "Wrote 2 files to " + (dir.file("out") / "doc.pdf").string() +
                         "\nNot everything was written: 1 image skipped.\n");
    EXPECT_EQ(r.err.rfind("orlenta: page 1, an image skipped: a form it draws cannot be read: ", 0),
              0u)
        << r.err;
    EXPECT_TRUE(fs::exists(dir.file("out") / "doc.pdf" / "Page-1_Image-1.tif"));
    EXPECT_TRUE(fs::exists(dir.file("out") / "doc.pdf" / "Page-1_Image-2.tif"));
}

// A damaged image inside a form is named by its number among the page's image draws: once,
// though the thumbnail and the writer both read it, and at each draw of the form, since each
// draw is a file of its own though both share one element.
TEST(FormsAndInlineLimits, ADamagedImageInsideAFormIsNamedByItsNumberAtEachDraw) {
    const std::string damagedImage2 =
        "orlenta: page 1, image 2 written but damaged: its data end early; the rest is zeros\n";
    const std::string damagedImage3 =
        "orlenta: page 1, image 3 written but damaged: its data end early; the rest is zeros\n";
    struct Case {
        const char* name;
        const char* page;  // draws /Im and the form /F, which draws the damaged image
        std::string err;
        const char* summary;
    };
    // clang-format off
    const Case cases[] = {
        {"form drawn once between two images", "q 72 0 0 72 0 0 cm /Im Do Q /F Do q 72 0 0 72 0 0 cm /Im Do Q",
         damagedImage2, "1 image written but damaged"},
        {"form drawn twice after an image", "q 72 0 0 72 0 0 cm /Im Do Q /F Do q 1 0 0 1 100 0 cm /F Do Q",
         damagedImage2 + damagedImage3, "2 images written but damaged"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        {
            PdfBuilder pdf;
            const std::string im = pdf.addImage(gray(72));
            ImageSpec shortData = gray(72);
            shortData.encoding = testsupport::Encoding::Raw;
            shortData.samples.resize(72 * 30);
            const std::string damaged = pdf.addImage(shortData);
            const std::string f =
                pdf.addForm("q 72 0 0 72 0 0 cm /D Do Q", resources({{"D", damaged}}));
            pdf.addPage(c.page, resources({{"Im", im}, {"F", f}}));
            pdf.save(dir.file("doc.pdf"));
        }
        auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("doc.pdf").string(),
                                          "-o", dir.file("out").string(), "--config-dir",
                                          dir.file("config").string(), "--thumbnail",
                                          "--no-progress", "--forms", "--no-subfolders"});
        EXPECT_EQ(r.exitCode, 4) << r.err;
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "Wrote 3 files to " + (dir.file("out") / "doc.pdf").string() +
                             "\nNot everything was written: " + c.summary + ".\n");
    }
}

}  // namespace

// An unreadable form drawn several times on a page is one problem of that page, said once:
// its draws do not multiply what the run claims was left out.
TEST(FormsAndInlineLimits, AnUnreadableFormDrawnAgainIsReportedOncePerPage) {
    testsupport::TempDir dir;
    {
        PdfBuilder pdf;
        const std::string im = pdf.addImage(gray(72));
        const std::string bad = pdf.addStream(
            "<< /Type /XObject /Subtype /Form /BBox [0 0 9 9] /Filter /DCTDecode >>", "no jpeg");
        const std::string page = "q 72 0 0 72 0 0 cm /Im Do Q /Bad Do /Bad Do /Bad Do";
        pdf.addPage(page, resources({{"Im", im}, {"Bad", bad}}));
        pdf.addPage(page, resources({{"Im", im}, {"Bad", bad}}));
        pdf.save(dir.file("doc.pdf"));
    }
    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("doc.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--no-thumbnail",
                                      "--no-progress", "--forms", "--no-subfolders"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.out, "Wrote 2 files to " + (dir.file("out") / "doc.pdf").string() +
                         "\nNot everything was written: 2 images skipped.\n");
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(r.err.substr(at, end - at));
    }
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(
        lines[0].rfind("orlenta: page 1, an image skipped: a form it draws cannot be read", 0), 0u);
    EXPECT_EQ(
        lines[1].rfind("orlenta: page 2, an image skipped: a form it draws cannot be read", 0), 0u);
}

// Forms left out for the elements already read inside forms, neither too deep nor drawn too
// often, are named for that reason.
TEST(FormsAndInlineLimits, FormsPastTheElementLimitAreNamedForIt) {
    testsupport::TempDir dir;
    {
        PdfBuilder pdf;
        std::string body;
        for (int i = 0; i < 4096; ++i) {
            body += "0 0 m S\n";
        }
        const std::string im = pdf.addImage(gray(2));
        const std::string form = pdf.addForm(body + "/Im Do", resources({{"Im", im}}));
        std::string draws;
        for (int i = 0; i < 5000; ++i) {
            draws += "/F Do\n";
        }
        pdf.addPage(draws, resources({{"F", form}}));
        pdf.save(dir.file("doc.pdf"));
    }
    auto r = testsupport::runProcess({ORLENTA_EXE, "extract", dir.file("doc.pdf").string(), "-o",
                                      dir.file("out").string(), "--config-dir",
                                      dir.file("config").string(), "--no-thumbnail",
                                      "--no-progress", "--forms", "--no-subfolders"});
    EXPECT_EQ(r.exitCode, 4) << r.err;
    EXPECT_EQ(r.out, "Wrote 4096 files to " + (dir.file("out") / "doc.pdf").string() +
                         "\nNot everything was written: 1 page with forms past the limits.\n");
    EXPECT_EQ(r.err,
              "orlenta: page 1: forms are not entered once 16777216 elements inside forms have "
              "been read; their images are not written\n");
}
