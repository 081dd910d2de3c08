// Writes the harnesses' seed inputs: small PDFs that between them hold every colour family,
// depth and filter the host decodes, inline images, forms, marked content and page geometry,
// and settings files as the plug-in writes them. Usage: fuzz_make_seeds FOLDER (it makes
// FOLDER/pdf and FOLDER/settings).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "plugin/settings/SettingsFile.h"
#include "tests/support/PdfBuilder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Encoding;
using testsupport::ImageSpec;
using testsupport::PdfBuilder;

// A w × h image whose packed bytes run through every value, so that decoders see varied data.
ImageSpec image(int w, int h, const std::string& space, int components, int bits,
                Encoding encoding) {
    ImageSpec s;
    s.width = w;
    s.height = h;
    s.colorSpace = space;
    s.components = components;
    s.bitsPerComponent = bits;
    s.encoding = encoding;
    // The cast makes the product a std::size_t, and adding 7 before the division rounds up to
    // whole bytes, since each row of a PDF image starts on a byte boundary. A row of 5 samples at
    // 4 bits takes (20 + 7) / 8 = 3 bytes, the last half byte being padding.
    const std::size_t rowBytes = (static_cast<std::size_t>(w) * components * bits + 7) / 8;
    s.samples.resize(rowBytes * h);
    for (std::size_t i = 0; i < s.samples.size(); ++i) {
        // The bytes begin 11, 48, 85, 122, 159, 196, 233 and then wrap, 270 becoming 14. As 37 is
        // odd, no value comes twice within 256 bytes, and a smaller image holds only part of the
        // range. The value depends on the index alone, so every run gives the same samples.
        s.samples[i] = static_cast<std::uint8_t>(i * 37 + 11);
    }
    return s;
}

// Builds the operators that draw a named image. An image fills the unit square, so the matrix
// stretches it to w by h with its lower left corner at x, y: place("G", 10, 10, 80, 80) gives "q
// 80 0 0 80 10 10 cm /G Do Q". The q and Q keep the matrix from carrying over into what is drawn
// next. The name must be a key of the resources the content is used with.
std::string place(const std::string& name, int x, int y, int w, int h) {
    return "q " + std::to_string(w) + " 0 0 " + std::to_string(h) + " " + std::to_string(x) + " " +
           std::to_string(y) + " cm /" + name + " Do Q\n";
}

// Device spaces in several filters, one inside marked content.
void deviceSpaces(PdfBuilder& pdf) {
    // The component count passed must fit the space, 1 for gray, 3 for RGB and 4 for CMYK, because
    // image() sizes the rows by it and not by the name: 8, 18 and 16 bytes a row here.
    const std::string gray = pdf.addImage(image(8, 8, "/DeviceGray", 1, 8, Encoding::Flate));
    const std::string rgb = pdf.addImage(image(6, 4, "/DeviceRGB", 3, 8, Encoding::Raw));
    const std::string cmyk = pdf.addImage(image(4, 4, "/DeviceCMYK", 4, 8, Encoding::LZW));
    // Only R lies between BDC and EMC, so marked content opens after one image and closes before
    // another. The two operators must stay paired if images are added or moved.
    pdf.addPage(place("G", 10, 10, 80, 80) + "/Span << /MCID 0 >> BDC " +
                    place("R", 100, 10, 60, 40) + "EMC\n" + place("C", 200, 10, 40, 40),
                testsupport::resources({{"G", gray}, {"R", rgb}, {"C", cmyk}}));
}

// Indexed spaces over RGB, gray and Lab, at 1, 4 and 8 bits, one with an inverting decode.
void indexedSpaces(PdfBuilder& pdf) {
    // The highest index, 3, calls for four palette entries of three bytes: red, green, blue and
    // white. A 4-bit sample can reach 15, which is why the samples are masked further down.
    ImageSpec rgb4 =
        image(5, 3, "[/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]", 1, 4, Encoding::FlatePng);
    // Nine 1-bit samples take two bytes a row, leaving seven bits of padding that a decoder has to
    // skip before the second row.
    ImageSpec gray1 = image(9, 2, "[/Indexed /DeviceGray 1 <00FF>]", 1, 1, Encoding::RunLength);
    // With this decode a sample of 0 becomes index 1, the palette byte FF, and a sample of 1
    // becomes index 0, the byte 00.
    gray1.decode = "[1 0]";
    ImageSpec lab8 = image(3, 3,
                           "[/Indexed [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 "
                           "-128 127] >>] 1 <00808080FF40>]",
                           1, 8, Encoding::ASCIIHex);
    // The palette has two entries, so only indexes 0 and 1 are valid. The generated bytes
    // alternate between odd and even, and the first row 11, 48, 85 becomes 1, 0, 1.
    for (auto& s : lab8.samples) {
        s &= 1;
    }
    // Each byte packs two 4-bit indexes, and the mask 0x33 limits both to 0 to 3. The first row,
    // 0x0B 0x30 0x55, becomes 0x03 0x30 0x11, that is the indexes 0, 3, 3, 0, 1 and one padding
    // half byte.
    for (auto& s : rgb4.samples) {
        s &= 0x33;
    }
    pdf.addPage(
        place("A", 10, 10, 50, 30) + place("B", 70, 10, 90, 20) + place("C", 170, 10, 30, 30),
        testsupport::resources(
            {{"A", pdf.addImage(rgb4)}, {"B", pdf.addImage(gray1)}, {"C", pdf.addImage(lab8)}}));
}

// ICC-based, calibrated, Lab, Separation and DeviceN images; 16-bit and 2-bit samples.
void otherFamilies(PdfBuilder& pdf) {
    // A type 2 function with N 1 goes in a straight line from C0 to C1, so a tint of 0.5 gives 0 0
    // 0 0.5, half black in CMYK. The Separation image below gets its colours this way.
    const std::string tint =
        pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>");
    const std::string iccGray = "[/ICCBased " + pdf.addIccProfile(1) + "]";
    const std::string iccRgb = "[/ICCBased " + pdf.addIccProfile(3, "/DeviceRGB") + "]";
    // The same map serves as the page's resources and as the list of what to draw, so an image
    // added here is drawn without further changes. Its rows range from one byte (eight 1-bit
    // samples in I1, four 2-bit samples in CG) to 24 bytes (four pixels of three 16-bit samples in
    // I3).
    const std::map<std::string, std::string> images = {
        {"I1", pdf.addImage(image(8, 2, iccGray, 1, 1, Encoding::Flate))},
        {"I3", pdf.addImage(image(4, 4, iccRgb, 3, 16, Encoding::ASCII85))},
        {"CG", pdf.addImage(image(4, 2, "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", 1, 2,
                                  Encoding::Raw))},
        {"CR", pdf.addImage(image(3, 2, "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", 3, 8,
                                  Encoding::FlateTiff))},
        {"LB", pdf.addImage(image(3, 3,
                                  "[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 "
                                  "127] >>]",
                                  3, 8, Encoding::Flate))},
        {"SP", pdf.addImage(image(4, 4, "[/Separation /Spot /DeviceCMYK " + tint + "]", 1, 8,
                                  Encoding::Flate))},
        {"DN", pdf.addImage(image(4, 4, "[/DeviceN [/Cyan /Spot] /DeviceCMYK " + tint + "]", 2, 8,
                                  Encoding::Flate))},
    };
    std::string content;
    int x = 10;
    // A std::map is walked in key order, not in the order written above: CG, CR, DN, I1, I3, LB,
    // SP. They land at x = 10, 60, 110 and so on up to 310, each 40 wide with a gap of 10.
    for (const auto& [name, ref] : images) {
        content += place(name, x, 100, 40, 40);
        x += 50;
    }
    pdf.addPage(content, testsupport::resources(images));
}

// Indexed over an ICC-based base, and DeviceN with more inks than CMYK has.
void moreComponents(PdfBuilder& pdf) {
    const std::string tint =
        pdf.add("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] /N 1 >>");
    const std::string iccRgb = "[/ICCBased " + pdf.addIccProfile(3) + "]";
    // The lookup string is read in the base space, three bytes an entry for this three-component
    // profile: FF00FF is index 0 and 00FF00 is index 1.
    ImageSpec indexed =
        image(4, 4, "[/Indexed " + iccRgb + " 1 <FF00FF00FF00>]", 1, 8, Encoding::Flate);
    // Keeps the 8-bit samples within the two palette entries; unmasked, the first would be index
    // 11.
    for (auto& s : indexed.samples) {
        s &= 1;
    }
    pdf.addPage(
        place("X", 10, 10, 40, 40) + place("N", 60, 10, 40, 40),
        testsupport::resources(
            {{"X", pdf.addImage(indexed)},
             {"N", pdf.addImage(image(3, 3, "[/DeviceN [/A /B /C /D /E] /DeviceCMYK " + tint + "]",
                                      5, 8, Encoding::Raw))}}));
}

// Lossy and wavelet codecs: DCT gray and CMYK, JPX with and without a colour space.
void codecs(PdfBuilder& pdf) {
    ImageSpec jpxOwn = image(8, 8, "", 3, 8, Encoding::JPX);
    // At 8 by 8 pixels each component fills exactly one DCT block. The CMYK image has 8 * 8 * 4 =
    // 256 bytes, so its samples before compression take every byte value once.
    pdf.addPage(place("D1", 10, 10, 40, 40) + place("D4", 60, 10, 40, 40) +
                    place("J1", 110, 10, 40, 40) + place("J3", 160, 10, 40, 40),
                testsupport::resources(
                    {{"D1", pdf.addImage(image(8, 8, "/DeviceGray", 1, 8, Encoding::DCT))},
                     {"D4", pdf.addImage(image(8, 8, "/DeviceCMYK", 4, 8, Encoding::DCT))},
                     {"J1", pdf.addImage(image(8, 8, "/DeviceGray", 1, 8, Encoding::JPX))},
                     {"J3", pdf.addImage(jpxOwn)}}));
}

// An inline image, a stencil mask, a form holding an image, text and paths; a turned page
// with a crop box.
void structure(PdfBuilder& pdf) {
    // One bit a sample makes two bytes a row. In a stencil mask the samples carry no colour: they
    // choose where the current fill colour is painted.
    ImageSpec mask = image(16, 4, "", 1, 1, Encoding::Flate);
    mask.imageMask = true;
    // The image is reached through two levels: the page draws F, and F finds X in its own
    // resources. The page's resources therefore hold only M and F, and X must stay in the form's.
    const std::string inner = pdf.addImage(image(2, 2, "/DeviceGray", 1, 8, Encoding::Raw));
    const std::string form =
        pdf.addForm(place("X", 0, 0, 20, 20), testsupport::resources({{"X", inner}}));
    // The inline image has no resource name; its nine sample bytes travel within the content
    // stream, with the matrix before it scaling it to 30 by 10. The form is drawn with a plain
    // shift to 200, 300, so the image inside it keeps its size of 20 by 20.
    pdf.addPage(
        "BT /F1 12 Tf 72 720 Td (text) Tj ET\n0 0 m 100 100 l S\n"
        "q 30 0 0 10 10 300 cm " +
            testsupport::inlineImage(image(3, 1, "/DeviceRGB", 3, 8, Encoding::Raw)) + " Q\n" +
            place("M", 50, 300, 64, 16) + "q 1 0 0 1 200 300 cm /F Do Q\n",
        testsupport::resources({{"M", pdf.addImage(mask)}, {"F", form}}), 90);
    pdf.addPage(place("M", 0, 0, 10, 10),
                testsupport::resources({{"M", pdf.addImage(mask)}}, {}, "/ProcSet [/PDF]"), 270,
                300, 200);
}

// Masks and profiles: soft masks of the image's size, of another size and with a matte, a
// stencil /Mask, and ICC profiles of a minimal header (128 bytes, "acsp", the space's family).
std::string minimalProfile(const char* family) {
    // An ICC header is 128 bytes, and the four bytes after it are the tag count, left at zero.
    std::string p(132, '\0');
    // The profile states its own size as a big-endian number in bytes 0 to 3, so 132 goes into the
    // last of them and the other three stay zero. A change to the string's length must be repeated
    // here.
    p[3] = static_cast<char>(132);
    // The family must have exactly four characters, hence the space in "RGB ". With three, replace
    // would shorten the string to 131 bytes, and the size in byte 3 would no longer hold.
    p.replace(16, 4, family);
    p.replace(36, 4, "acsp");
    return p;
}

// The masks are added before the images that use them, because an image names its mask by the
// string addImage returned, written into its extra dictionary entries. One small soft mask serves
// both B and D.
void masksAndProfiles(PdfBuilder& pdf) {
    const std::string same = pdf.addImage(image(6, 4, "/DeviceGray", 1, 8, Encoding::Flate));
    // This mask has 3 by 5 samples while the images using it have 6 by 4, so a reader must scale
    // it in both directions to lay it over them.
    ImageSpec other = image(3, 5, "/DeviceGray", 1, 4, Encoding::Raw);
    other.extraEntries = "/Matte [0.5 0.5 0.5] /Decode [1 0]";
    const std::string small = pdf.addImage(other);
    ImageSpec stencil = image(6, 4, "", 1, 1, Encoding::Raw);
    stencil.imageMask = true;
    const std::string mask = pdf.addImage(stencil);
    const std::string rgbProfile =
        "[/ICCBased " + pdf.addStream("<< /N 3 >>", minimalProfile("RGB ")) + "]";
    ImageSpec a = image(6, 4, rgbProfile, 3, 8, Encoding::Flate);
    a.extraEntries = "/SMask " + same;
    ImageSpec b = image(6, 4, "/DeviceRGB", 3, 16, Encoding::Flate);
    b.extraEntries = "/SMask " + small;
    // Two bits can only give the indexes 0 to 3, and the palette has four entries, so these
    // samples need no masking, unlike those in indexedSpaces.
    ImageSpec c = image(6, 4, "[/Indexed " + rgbProfile + " 3 <FF000000FF000000FF808080>]", 1, 2,
                        Encoding::Raw);
    c.extraEntries = "/Mask " + mask;
    ImageSpec d = image(6, 4, "/DeviceCMYK", 4, 8, Encoding::Raw);
    // The array is a colour key with one range per CMYK component, matching a pixel only when all
    // four samples lie in 0 to 10. In PDF a soft mask takes precedence over /Mask, so a reader
    // meeting both has to pick the first.
    d.extraEntries = "/SMask " + small + " /Mask [0 10 0 10 0 10 0 10]";
    pdf.addPage(place("A", 10, 10, 60, 40) + place("B", 80, 10, 60, 40) +
                    place("C", 150, 10, 60, 40) + place("D", 220, 10, 60, 40),
                testsupport::resources({{"A", pdf.addImage(a)},
                                        {"B", pdf.addImage(b)},
                                        {"C", pdf.addImage(c)},
                                        {"D", pdf.addImage(d)}}));
}

// A page tree of two levels whose pages inherit their resources, media box and turn; written
// by hand, without a cross-reference table, as damaged files often are.
constexpr char kPageTree[] =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 2 /MediaBox [0 0 200 100] /Rotate 90\n"
    "  /Resources << /XObject << /Im 6 0 R >> >> >> endobj\n"
    "3 0 obj << /Type /Pages /Parent 2 0 R /Kids [4 0 R 5 0 R] /Count 2 >> endobj\n"
    "4 0 obj << /Type /Page /Parent 3 0 R /Contents 7 0 R >> endobj\n"
    "5 0 obj << /Type /Page /Parent 3 0 R /Contents 7 0 R /CropBox [10 10 50 50] >> endobj\n"
    "6 0 obj << /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray\n"
    "  /BitsPerComponent 8 /Length 4 >>\nstream\n\x10\x20\x30\x40\nendstream endobj\n"
    "7 0 obj << /Length 22 >>\nstream\nq 20 0 0 20 5 5 cm /Im Do Q\nendstream endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

// Forms nested two deep with matrices, a form drawn twice, and two forms that draw each other;
// two forms without resources of their own, which take those of the page.
constexpr char kForms[] =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 200] >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /Contents 4 0 R\n"
    "  /Resources << /XObject << /A 5 0 R /B 6 0 R /C 7 0 R /Im 9 0 R >> >> >> endobj\n"
    "4 0 obj << /Length 36 >>\nstream\n/A Do q 2 0 0 2 0 0 cm /A Do Q /C Do\nendstream endobj\n"
    "5 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 99 99] /Matrix [0.5 0 0 0.5 1 1]\n"
    "  /Length 20 >>\n"
    "stream\n2 0 0 1 0 0 cm /B Do\nendstream endobj\n"
    "6 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 99 99] /Length 27 >>\n"
    "stream\nq 20 0 0 20 0 0 cm /Im Do Q\nendstream endobj\n"
    "7 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 99 99]\n"
    "  /Resources << /XObject << /D 8 0 R /Im 9 0 R >> >> /Length 12 >>\n"
    "stream\n/Im Do /D Do\nendstream endobj\n"
    "8 0 obj << /Type /XObject /Subtype /Form /BBox [0 0 99 99]\n"
    "  /Resources << /XObject << /C 7 0 R >> >> /Length 5 >>\nstream\n/C Do\nendstream endobj\n"
    "9 0 obj << /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray\n"
    "  /BitsPerComponent 8 /Length 4 >>\nstream\n\x10\x20\x30\x40\nendstream endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

// Ties an output file name to the function that fills a builder for it. A new seed needs such a
// function and a row in the table in main.
struct PdfSeed {
    const char* name;
    std::function<void(PdfBuilder&)> build;
};

// The timestamp is fixed, so the same settings give the same bytes on every run. The stream is a
// temporary, which closes the file at the end of the statement.
void writeSettings(const fs::path& path, const Settings& s) {
    const std::vector<std::uint8_t> bytes = encodeSettings(s, {1, 2, 2025, 3, 4, 5});
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

// Returns 2 for a wrong argument count, 1 when an exception stops the work and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds FOLDER\n");
        return 2;
    }
    const fs::path folder = argv[1];
    try {
        // The folders come first because an output stream does not create missing ones. Folders
        // that already exist are accepted, and files of the same names are overwritten.
        fs::create_directories(folder / "pdf");
        fs::create_directories(folder / "settings");
        // clang-format off
        const PdfSeed seeds[] = {
            {"device-spaces.pdf",  deviceSpaces},
            {"indexed-spaces.pdf", indexedSpaces},
            {"other-families.pdf", otherFamilies},
            {"more-components.pdf", moreComponents},
            {"codecs.pdf",         codecs},
            {"structure.pdf",      structure},
            {"masks-and-profiles.pdf", masksAndProfiles},
        };
        // clang-format on
        for (const PdfSeed& seed : seeds) {
            // A fresh builder for each seed keeps the objects and pages of one file out of the
            // next.
            PdfBuilder pdf;
            seed.build(pdf);
            pdf.save(folder / "pdf" / seed.name);
        }
        // The size less 1 leaves out the literal's closing zero byte. Binary mode keeps each
        // newline a single byte on Windows too.
        std::ofstream(folder / "pdf" / "page-tree.pdf", std::ios::binary)
            .write(kPageTree, sizeof kPageTree - 1);
        std::ofstream(folder / "pdf" / "forms.pdf", std::ios::binary)
            .write(kForms, sizeof kForms - 1);

        writeSettings(folder / "settings" / "defaults.dat", Settings{});
        // Starts from the defaults, so fields not set below keep their default values. The folder
        // has backslashes and a space in it, as Windows paths may.
        Settings changed;
        changed.outputFolder = "C:\\Users\\someone\\Images out";
        changed.outputFormat = 0;
        changed.tiffByteOrder = 1;
        changed.toolWindowOpen = true;
        changed.toolWindowRect = {10, 20, 310, 420};
        changed.thumbnailMode = 2;
        changed.thumbnailSizeUnit = 1;
        writeSettings(folder / "settings" / "changed.dat", changed);
    } catch (const std::exception& e) {
        // Files written before the exception stay in the folder, so a return of 1 can leave a
        // partial set of seeds.
        std::fprintf(stderr, "fuzz_make_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
