// ICC profiles through the command line: on by default, off with --no-icc or a stored
// preference, and the run's own options never written back; a damaged profile leaves the
// image written without it and the run reported as having damaged images.
#include <gtest/gtest.h>

#include <filesystem>

#include "plugin/settings/SettingsFile.h"
#include "tests/support/IccFixtures.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"
#include "viewer/cli/PreferencesPatch.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

// Fixed instead of read from the clock, so encodeSettings gets the same input on every run.
const SettingsTimestamp kWhen{18, 12, 2026, 23, 0, 0};

// Page 1: an ICC RGB image, a DeviceRGB one, and one whose profile is a placeholder.
class IccExtract : public ::testing::Test {
  protected:
    // One ImageSpec serves all three images: addImage is called after each change of colorSpace,
    // so they have the same size and samples and differ in colour space alone.
    void SetUp() override {
        profile_ = testsupport::iccProfileBytes(testsupport::IccFixture::WideRgb);
        testsupport::PdfBuilder pdf;
        testsupport::ImageSpec rgb;
        rgb.width = 3;
        rgb.height = 2;
        rgb.components = 3;
        // Width times height times components, 18 bytes here; the three factors must follow the
        // fields set above.
        rgb.samples.assign(3 * 2 * 3, 120);
        rgb.colorSpace = "[/ICCBased " + pdf.addStream("<< /N 3 >>", profile_) + "]";
        const std::string icc = pdf.addImage(rgb);
        rgb.colorSpace = "/DeviceRGB";
        const std::string device = pdf.addImage(rgb);
        // This is the damaged profile: the first test expects it to be reported as holding only 19
        // bytes.
        rgb.colorSpace = "[/ICCBased " + pdf.addIccProfile(3) + "]";
        const std::string damaged = pdf.addImage(rgb);
        // The drawing order A, B, C gives the image numbers 1, 2 and 3 that the tests use in file
        // names and messages. The x offsets 0, 40 and 80 keep the 30 wide images apart.
        pdf.addPage(
            "q 30 0 0 20 0 0 cm /A Do Q q 30 0 0 20 40 0 cm /B Do Q "
            "q 30 0 0 20 80 0 cm /C Do Q",
            testsupport::resources({{"A", icc}, {"B", device}, {"C", damaged}}));
        pdf.save(dir_.file("icc.pdf"));
        // Left empty, so a test that stores nothing starts from the default preferences.
        fs::create_directories(dir_.file("config"));
    }

    // Extracts the fixture's document into the folder out below the temporary directory. The
    // config directory is there too, so runs within one test share stored preferences, and a test
    // that runs twice passes two folder names to keep the results apart.
    testsupport::ProcessResult run(const std::string& out, std::vector<std::string> options) {
        std::vector<std::string> argv = {ORLENTA_EXE,
                                         "extract",
                                         dir_.file("icc.pdf").string(),
                                         "-o",
                                         dir_.file(out).string(),
                                         "--config-dir",
                                         dir_.file("config").string(),
                                         "--no-progress"};
        argv.insert(argv.end(), options.begin(), options.end());
        return runProcess(argv);
    }

    // The ICC profile of a written file as libtiff reports it: its length, 0 for none.
    std::size_t tiffProfileLength(const std::string& out, int image) {
        // This layout holds only with page subfolders on, which is the default, and for images of
        // page 1.
        const fs::path file = dir_.file(out) / "icc.pdf" / "Page-1" /
                              ("Page-1_Image-" + std::to_string(image) + ".tif");
        // EXPECT, because ASSERT cannot be used in a function that returns a value. A missing file
        // would otherwise come back as 0 and look like an image without a profile.
        EXPECT_TRUE(fs::exists(file)) << file;
        const auto info = runProcess({"/usr/bin/tiffinfo", file.string()});
        const std::string key = "ICC Profile: <present>, ";
        const auto at = info.out.find(key);
        // stoul stops at the first character that is not a digit, so text such as "560 bytes"
        // after the key gives 560.
        return at == std::string::npos ? 0 : std::stoul(info.out.substr(at + key.size()));
    }

    // SetUp does not create this file, so if it exists, a test or a command run by it has written
    // it.
    fs::path storedPreferences() { return dir_.file("config") / "Orlenta" / "Orlenta.dat"; }

    // GoogleTest builds a new fixture object for each test, so no output or preference passes from
    // one test to the next.
    testsupport::TempDir dir_;
    std::string profile_;
};

TEST_F(IccExtract, ProfilesAreOnByDefaultAndADamagedOneIsReported) {
    // The image of the damaged profile is written whole, without it: told, not counted as damage.
    const auto r = run("a", {});
    // The lost profile of image 3 is only a note: the exit code stays 0 and that image is among
    // the three files counted.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("Wrote 3 files"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Not everything was written"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("page 1, image 3 written, but its ICC profile holds only 19 bytes; "
                         "the file carries no profile"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(tiffProfileLength("a", 1), profile_.size());
    EXPECT_EQ(tiffProfileLength("a", 2), 0u);
    EXPECT_EQ(tiffProfileLength("a", 3), 0u);

    const auto psd = run("p", {"--format", "psd"});
    EXPECT_EQ(psd.exitCode, 0) << psd.err;
    const std::string bytes =
        testsupport::readFileBytes(dir_.file("p") / "icc.pdf" / "Page-1" / "Page-1_Image-1.psd");
    // The length 8 is needed because the literal ends in two zero bytes, which a plain C string
    // would lose. The bytes are the signature of a Photoshop image resource, the id 0x040F for an
    // ICC profile and an empty name.
    const auto at = bytes.find(std::string("8BIM\x04\x0F\0\0", 8));
    // Must stop here on failure: npos + 12 wraps round to 11, and the comparison below would look
    // at unrelated bytes.
    ASSERT_NE(at, std::string::npos);
    // The profile starts 12 bytes after the match: the 8 bytes searched for, then a 4 byte length
    // that is skipped.
    EXPECT_EQ(bytes.substr(at + 12, profile_.size()), profile_);
}

TEST_F(IccExtract, NoIccLeavesProfilesOutAndAsksForNone) {
    const auto r = run("a", {"--no-icc"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Image 3 still has its damaged profile, so silence about it shows that the profiles were not
    // looked at.
    EXPECT_EQ(r.err.find("ICC"), std::string::npos) << r.err;
    // Image 1 is the telling case; the other two carry no profile in a default run either.
    for (int image : {1, 2, 3}) {
        EXPECT_EQ(tiffProfileLength("a", image), 0u) << image;
    }
    EXPECT_FALSE(fs::exists(storedPreferences()));  // the option was for that run only
}

TEST_F(IccExtract, StoredPreferenceTurnsThemOffAndIccOverridesItForOneRun) {
    Settings stored;
    stored.embedIccProfile = 0;
    // Also away from its default of 1, so the file compared at the end holds more than the ICC
    // choice.
    stored.embedThumbnail = 0;
    // SetUp makes only the config folder, not the one below it that holds the file.
    fs::create_directories(storedPreferences().parent_path());
    const auto file = encodeSettings(stored, kWhen);
    testsupport::writeFileBytes(storedPreferences(), std::string(file.begin(), file.end()));

    const auto off = run("off", {});
    EXPECT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(tiffProfileLength("off", 1), 0u);

    const auto on = run("on", {"--icc"});
    EXPECT_EQ(on.exitCode, 0) << on.err;
    // The note about image 3 is back, so the option turned profile reading on again over the
    // stored 0.
    EXPECT_NE(on.err.find("the file carries no profile"), std::string::npos) << on.err;
    EXPECT_EQ(tiffProfileLength("on", 1), profile_.size());
    // Compared byte for byte with what was stored, so a run that wrote back any changed value, not
    // just the ICC one, fails here.
    EXPECT_EQ(testsupport::readFileBytes(storedPreferences()),
              std::string(file.begin(), file.end()));
}

TEST_F(IccExtract, PreferencesCommandStoresThemForLaterRuns) {
    const std::string config = dir_.file("config").string();
    // Uses the same config directory as run(), so what is stored here applies to the extractions
    // below. Without options the command prints the preferences; with options it prints them as
    // changed.
    auto prefs = [&](std::vector<std::string> options) {
        std::vector<std::string> argv = {ORLENTA_EXE, "preferences", "--config-dir", config};
        argv.insert(argv.end(), options.begin(), options.end());
        return runProcess(argv);
    };
    auto shown = prefs({});
    // Both lines are in one search string, so they must also be adjacent and in this order.
    EXPECT_NE(shown.out.find("ICC profiles:     embedded\nMasks as alpha:   no\n"),
              std::string::npos)
        << shown.out;
    shown = prefs({"--no-icc", "--alpha"});
    EXPECT_EQ(shown.exitCode, 0) << shown.err;
    EXPECT_NE(shown.out.find("ICC profiles:     left out\nMasks as alpha:   yes\n"),
              std::string::npos)
        << shown.out;
    shown = prefs({"--no-thumbnail"});  // a later change through the dialog keeps them
    EXPECT_NE(shown.out.find("Thumbnail:        none\nPage subfolders:  yes\n"
                             "Images in forms:  not written\nInline images:    not written\n"
                             "ICC profiles:     left out\nMasks as alpha:   yes\n"),
              std::string::npos)
        << shown.out;

    // No ICC option is given, so the missing profile can only come from the stored preference.
    const auto off = run("off", {});
    EXPECT_EQ(off.exitCode, 0) << off.err;
    EXPECT_EQ(tiffProfileLength("off", 1), 0u);
    EXPECT_EQ(prefs({"--icc", "--no-alpha"}).exitCode, 0);
    // Both at their defaults again: the file holds only the entries earlier versions wrote.
    EXPECT_EQ(fs::file_size(storedPreferences()), 257u);
}

// Images sharing one profile stream, directly and as a palette's base, each carry it.
TEST_F(IccExtract, ImagesSharingAProfileEachCarryIt) {
    testsupport::PdfBuilder pdf;
    // A single stream object: A and B name it directly, and C reaches it as the base of its
    // Indexed space.
    const std::string space = "[/ICCBased " + pdf.addStream("<< /N 3 >>", profile_) + "]";
    testsupport::ImageSpec rgb;
    rgb.width = 2;
    rgb.height = 2;
    rgb.components = 3;
    rgb.colorSpace = space;
    rgb.samples.assign(2 * 2 * 3, 10);
    const std::string a = pdf.addImage(rgb);
    // Other samples than A, so the two images share the profile but not their data.
    rgb.samples.assign(2 * 2 * 3, 200);
    const std::string b = pdf.addImage(rgb);
    testsupport::ImageSpec indexed;
    indexed.width = 2;
    indexed.height = 2;
    // Highest index 1, so two palette entries of three bytes, red and green; the samples 0, 1, 1,
    // 0 pick from them.
    indexed.colorSpace = "[/Indexed " + space + " 1 <FF0000 00FF00>]";
    indexed.samples = {0, 1, 1, 0};
    const std::string c = pdf.addImage(indexed);
    pdf.addPage(
        "q 20 0 0 20 0 0 cm /A Do Q q 20 0 0 20 30 0 cm /B Do Q "
        "q 20 0 0 20 60 0 cm /C Do Q",
        testsupport::resources({{"A", a}, {"B", b}, {"C", c}}));
    // The same image object drawn on a second page gives a fourth file, which must carry the
    // profile too.
    pdf.addPage("q 20 0 0 20 0 0 cm /A Do Q", testsupport::resources({{"A", a}}));
    pdf.save(dir_.file("icc.pdf"));  // in place of the fixture's document

    // Without page subfolders the files lie directly in icc.pdf, so tiffProfileLength, which looks
    // in Page-1, cannot be used below.
    const auto r = run("shared", {"--no-subfolders"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* name :
         {"Page-1_Image-1", "Page-1_Image-2", "Page-1_Image-3", "Page-2_Image-1"}) {
        const fs::path file = dir_.file("shared") / "icc.pdf" / (std::string(name) + ".tif");
        const auto info = runProcess({"/usr/bin/tiffinfo", file.string()});
        EXPECT_NE(info.out.find("ICC Profile: <present>, " + std::to_string(profile_.size())),
                  std::string::npos)
            << name << info.out;
    }
}

// A real-world palette over a ProPhoto profile: the file carries the very profile MuPDF reads
// out of the PDF, and ImageMagick's conversion of the file to sRGB is Little CMS's conversion
// of its palette through that profile, far from the palette read as sRGB.
TEST(IccCorpus, ProPhotoPaletteKeepsItsColours) {
    const std::string pdf = std::string(ORLENTA_CORPUS_DIR) + "/pike_pink-palette-icc.pdf";
    if (!fs::exists(pdf)) {
        GTEST_SKIP() << "no corpus";
    }
    testsupport::TempDir dir;
    const auto r = runProcess({ORLENTA_EXE, "extract", pdf, "-o", dir.file("out").string(),
                               "--config-dir", dir.file("config").string(), "--no-progress"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const fs::path tiff =
        dir.file("out") / "pike_pink-palette-icc.pdf" / "Page-1" / "Page-1_Image-1.tif";
    // Writes the stream of object 7, the profile in this particular document, as raw bytes for the
    // script to compare.
    const auto shown =
        runProcess({"/usr/bin/mutool", "show", "-b", "-o", dir.file("pdf.icc").string(), pdf, "7"});
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    // The four paths after the script are tif, icc, srgb and out, in that order. Intent 1 is
    // relative colorimetric, the same as the Relative given to convert. The two conversions may
    // differ by at most 3 per channel, while the unconverted palette must be at least 20 away
    // somewhere; without that second check, a profile that changes nothing would pass. A failed
    // assert makes Python exit with a nonzero code.
    const auto check = runProcess(
        {ORLENTA_PYTHON, "-c",
         "import io, subprocess, sys\n"
         "from PIL import Image, ImageCms\n"
         "tif, icc, srgb, out = sys.argv[1:5]\n"
         "im = Image.open(tif)\n"
         "assert im.info['icc_profile'] == open(icc, 'rb').read(), 'another profile'\n"
         "open(srgb, 'wb').write(ImageCms.ImageCmsProfile(ImageCms.createProfile('sRGB'))"
         ".tobytes())\n"
         "subprocess.run(['convert', tif, '-intent', 'Relative', '-profile', srgb, '-type', "
         "'TrueColor', out], check=True)\n"
         "got = Image.open(out).convert('RGB')\n"
         "want = ImageCms.profileToProfile(im.convert('RGB'), ImageCms.getOpenProfile(icc), "
         "ImageCms.createProfile('sRGB'), renderingIntent=1, outputMode='RGB', "
         "flags=ImageCms.FLAGS['NOTPRECALC'])\n"
         "d = max(max(abs(a - b) for a, b in zip(p, q)) for p, q in zip(got.getdata(), "
         "want.getdata()))\n"
         "off = max(max(abs(a - b) for a, b in zip(p, q)) for p, q in "
         "zip(im.convert('RGB').getdata(), want.getdata()))\n"
         "assert d <= 3 and off >= 20, (d, off)\n",
         tiff.string(), dir.file("pdf.icc").string(), dir.file("srgb.icc").string(),
         dir.file("srgb.tif").string()});
    EXPECT_EQ(check.exitCode, 0) << check.out << check.err;
}

// The entry the host adds keeps every value of the file: those stored out of line move with
// the data region.
TEST(PreferenceEntries, AddedEntryKeepsTheFilesValues) {
    testsupport::TempDir dir;
    Settings s;
    s.outputFolder = "/home/user/pictures";
    s.toolWindowRect = {10, 20, 300, 400};
    s.thumbnailMode = 2;
    const auto file = encodeSettings(s, kWhen);
    fs::create_directories(dir.file("Orlenta"));
    testsupport::writeFileBytes(dir.file("Orlenta") / "Orlenta.dat",
                                std::string(file.begin(), file.end()));
    std::string problem;
    // Takes the directory above Orlenta, the same level as --config-dir.
    ASSERT_TRUE(viewer::cli::setPreferenceValue(dir.path().string(),
                                                viewer::cli::kPreferenceIccProfiles, 0, problem));
    const std::string bytes = testsupport::readFileBytes(dir.file("Orlenta") / "Orlenta.dat");
    // Decoded over default settings and not over s, so values that match s must have come from the
    // file.
    const auto back =
        decodeSettings(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->embedIccProfile, 0);
    EXPECT_EQ(back->outputFolder, s.outputFolder);
    EXPECT_EQ(back->toolWindowRect.right, 300);
    EXPECT_EQ(back->toolWindowRect.bottom, 400);
    EXPECT_EQ(back->thumbnailMode, 2);

    // No file at all: one holding the entry alone, which the plug-in reads.
    testsupport::TempDir empty;
    // The Orlenta folder does not exist here, so the call has to create it along with the file.
    ASSERT_TRUE(viewer::cli::setPreferenceValue(empty.path().string(),
                                                viewer::cli::kPreferenceIccProfiles, 0, problem));
    const std::string alone = testsupport::readFileBytes(empty.file("Orlenta") / "Orlenta.dat");
    const auto fresh =
        decodeSettings(std::vector<std::uint8_t>(alone.begin(), alone.end()), Settings{});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->embedIccProfile, 0);
    // The file has no thumbnail entry, so this 1 is the default from the Settings passed in.
    EXPECT_EQ(fresh->embedThumbnail, 1);
}

}  // namespace
