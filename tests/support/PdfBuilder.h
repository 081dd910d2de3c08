// Writes exact PDF files for tests, through MuPDF's PDF-writing API.
//
// Objects are given in PDF syntax and referred to by the "N 0 R" strings the builder returns:
//
//     testsupport::PdfBuilder pdf;
//     testsupport::ImageSpec recipe;             // 2 x 1 RGB, Flate
//     recipe.width = 2;
//     recipe.height = 1;
//     recipe.colorSpace = "/DeviceRGB";
//     recipe.components = 3;
//     recipe.samples = {255, 0, 0, 0, 0, 255};
//     recipe.encoding = testsupport::Encoding::Flate;
//     std::string im = pdf.addImage(recipe);
//     pdf.addPage("q 200 0 0 100 50 50 cm /Im0 Do Q", testsupport::resources({{"Im0", im}}));
//     pdf.save(dir.file("out.pdf"));
//
// Colour spaces are PDF syntax too: "/DeviceCMYK", "[/Indexed /DeviceRGB 1 <FF00000000FF>]",
// "[/ICCBased " + pdf.addIccProfile(3) + "]", "[/Separation /Spot /DeviceCMYK 7 0 R]".
// Inline images are content text: pdf.addPage("q 10 0 0 10 0 0 cm " + inlineImage(recipe) + " Q").
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

struct pdf_document;

namespace testsupport {

enum class Encoding {
    Raw,        // no filter
    Flate,      // FlateDecode
    FlatePng,   // FlateDecode with PNG predictors (Predictor 15, every row type in turn)
    FlateTiff,  // FlateDecode with the TIFF predictor (Predictor 2; 8 bits per component)
    LZW,        // LZWDecode
    RunLength,  // RunLengthDecode
    ASCIIHex,   // ASCIIHexDecode
    ASCII85,    // ASCII85Decode
    DCT,        // DCTDecode through libjpeg (8 bits; 1, 3 or 4 components); lossy
    JPX,        // JPXDecode through openjpeg, lossless (8 bits); no /ColorSpace is written
                // when colorSpace is empty, so the codestream's own space applies
};

struct ImageSpec {
    int width = 1;
    int height = 1;
    int bitsPerComponent = 8;
    std::string colorSpace = "/DeviceGray";  // PDF syntax; empty writes no /ColorSpace
    int components = 1;                      // samples per pixel the encoders work with
    std::vector<std::uint8_t> samples;       // packed rows, top to bottom, as PDF stores them
    Encoding encoding = Encoding::Raw;
    bool imageMask = false;    // writes /ImageMask true (and no colour space)
    std::string decode;        // e.g. "[1 0]"; empty writes none
    std::string extraEntries;  // more dictionary entries, e.g. "/Interpolate true"
    int jpegQuality = 95;
};

// The encoded samples with the dictionary entries that describe the encoding
// ("/Filter /FlateDecode /DecodeParms << ... >>").
struct EncodedData {
    std::string bytes;
    std::string filterEntries;
};
EncodedData encodeSamples(const ImageSpec& recipe);

// Inline-image content "BI ... ID <data> EI" (abbreviated keys and filter names).
std::string inlineImage(const ImageSpec& recipe);

// A resource dictionary: "<< /XObject << /Im0 5 0 R >> /ColorSpace << /CS0 [...] >> >>".
std::string resources(const std::map<std::string, std::string>& xobjects,
                      const std::map<std::string, std::string>& colorSpaces = {},
                      const std::string& extraEntries = "");

class PdfBuilder {
  public:
    PdfBuilder();
    ~PdfBuilder();
    PdfBuilder(const PdfBuilder&) = delete;
    PdfBuilder& operator=(const PdfBuilder&) = delete;

    // Adds an object given in PDF syntax; returns its reference "N 0 R".
    std::string add(const std::string& syntax);
    // Adds a stream whose data are written as given (already encoded as dict says).
    std::string addStream(const std::string& dict, const std::string& data);
    // An ICC profile stream with /N n (its data are a placeholder, not a usable profile).
    std::string addIccProfile(int n, const std::string& alternate = "");
    // An image XObject made from recipe; returns its reference.
    std::string addImage(const ImageSpec& recipe);
    // A form XObject with its own content and resources; extraEntries go into its dictionary
    // (e.g. "/Matrix [0.5 0 0 0.5 0 0]").
    std::string addForm(const std::string& content, const std::string& resourceDict = "<< >>",
                        const std::string& bbox = "[0 0 612 792]",
                        const std::string& extraEntries = "");
    // Appends a page; returns its index.
    int addPage(const std::string& content, const std::string& resourceDict = "<< >>",
                int rotate = 0, double width = 612, double height = 792);

    // Appends a page given as its dictionary, e.g. "<< /MediaBox [0 0 10 10] /Contents
    // [5 0 R 6 0 R] >>" (its /Type and /Parent are set); returns its index.
    int addPageObject(const std::string& pageDict);

    // Writes the file uncompressed, with every stream as it was added.
    void save(const std::filesystem::path& path);

  private:
    pdf_document* doc_;
    int pages_ = 0;
};

// A fresh directory under the system temporary directory, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path file(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

// The bytes of a file; writing them back.
std::string readFileBytes(const std::filesystem::path& path);
void writeFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace testsupport
