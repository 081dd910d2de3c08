/*
 * Reads back TIFF and PSD files reported as written and compares them with what the caller
 * expected. The TIFF check goes through libtiff and the PSD check parses the bytes itself; both
 * hand their image resources to one walker, which passes thumbnails on to their own check. A
 * mismatch ends in fail, and later steps read memory that earlier checks have bounded, so the
 * order of checks matters and fail must not return. The libtiff errors collect in one shared
 * string, so two TIFF checks must not run at once.
 */
#include "fuzz/WrittenFiles.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>
#include <vector>

#include "fuzz/FuzzSupport.h"

namespace fuzz {

namespace {

// PSD numbers are big-endian on every machine, so the bytes are joined by hand. The caller must
// have made sure that two bytes are there.
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t be32(const std::uint8_t* p) {
    // The cast comes before the shift because a 16-bit value is promoted to int, where a high half
    // of 0x8000 or more would overflow. The bytes 00 00 01 50 give 336.
    return static_cast<std::uint32_t>(be16(p)) << 16 | be16(p + 2);
}

// Both values are widened to 64 bits, so fields of different sizes compare without being cut.
void expectEqual(std::uint64_t found, std::uint64_t expected, const char* what) {
    if (found != expected) {
        fail(std::string(what) + ": " + std::to_string(found) + " where " +
             std::to_string(expected) + " was written");
    }
}

// The raw thumbnail the writers embed: a 28-byte header, then rows of B G R bytes.
void checkThumbnail(const std::uint8_t* d, std::uint64_t size) {
    // Must come first: the reads below reach up to byte 27.
    check(size >= 28, "a thumbnail resource is shorter than its header");
    const std::uint32_t width = be32(d + 4), height = be32(d + 8), rowBytes = be32(d + 12);
    const std::uint32_t total = be32(d + 16), compressed = be32(d + 20);
    check(be32(d) == 0 && be16(d + 24) == 24 && be16(d + 26) == 1,
          "a thumbnail that is not raw 24-bit pixels in one plane");
    // A thumbnail of 112 by 75 passes, while 100 by 80 fails because neither side is 112.
    check(width >= 1 && height >= 1 && width <= 112 && height <= 112 &&
              (width == 112 || height == 112),
          "a thumbnail not 112 pixels on its longer side");
    check(rowBytes >= std::uint64_t{width} * 3, "a thumbnail row shorter than its pixels");
    // The product is taken in 64 bits, as a large row size times the height could wrap in 32 and
    // match by chance. For 112 by 75 with rows of 336 bytes it is 25200, and the whole resource is
    // 25228.
    expectEqual(total, std::uint64_t{rowBytes} * height, "thumbnail data size");
    expectEqual(compressed, total, "thumbnail compressed size");
    expectEqual(size, 28 + std::uint64_t{total}, "thumbnail resource size");
}

// What a walk has come across. An empty section leaves both false, and a repeated block just sets
// its flag again.
struct Resources {
    bool resolution = false;
    bool thumbnail = false;
};

// Image resource blocks: "8BIM", ID, a Pascal name padded to even length, a size, the data
// padded to even length. They must fill the section exactly.
Resources walkResources(const std::uint8_t* p, std::uint64_t length) {
    Resources found;
    std::uint64_t at = 0;
    while (at < length) {
        // Twelve bytes is the smallest block: signature 4, ID 2, empty name 2, size 4. This also
        // makes the name's length byte readable.
        check(length - at >= 12, "an image resource block is cut short");
        check(std::memcmp(p + at, "8BIM", 4) == 0, "an image resource without its signature");
        const std::uint16_t id = be16(p + at + 4);
        // The length byte counts towards the padding: an empty name takes 1 + 1 = 2 bytes, a name
        // of three letters 4, one of four letters 6.
        std::uint64_t nameBytes = std::uint64_t{p[at + 6]} + 1;
        nameBytes += nameBytes & 1;
        check(length - at >= 6 + nameBytes + 4, "an image resource name runs past its section");
        const std::uint64_t size = be32(p + at + 6 + nameBytes);
        const std::uint64_t data = at + 6 + nameBytes + 4;
        // Compared with what is left rather than added to the position; the check before it keeps
        // the subtraction from going below zero.
        check(size + (size & 1) <= length - data, "an image resource runs past its section");
        if (id == 1005) {
            expectEqual(size, 16, "resolution resource size");
            found.resolution = true;
        } else if (id == 1033) {
            checkThumbnail(p + data, size);
            found.thumbnail = true;
        }
        // A 16-byte resource with an empty name moves the position on by 6 + 2 + 4 + 16 = 28. The
        // checks keep it from passing the end, so the loop stops exactly there.
        at = data + size + (size & 1);
    }
    return found;
}

// The first libtiff error since checkTiffFile last cleared it; empty means none.
std::string tiffError;

void recordTiffError(const char* module, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    // Later errors are dropped, since they often only follow from the first.
    if (tiffError.empty()) {
        tiffError = std::string(module != nullptr ? module : "libtiff") + ": " + text;
    }
}

void ignoreTiffWarning(const char*, const char*, va_list) {}

// Owns the libtiff handle and closes it on leaving the scope. Copying is barred because two owners
// would close it twice.
class TiffFile {
  public:
    // "c": the one strip as written, not cut into smaller strips by libtiff.
    explicit TiffFile(const std::string& path) : tif_(TIFFOpen(path.c_str(), "rc")) {}
    ~TiffFile() {
        if (tif_ != nullptr) {
            TIFFClose(tif_);
        }
    }
    TiffFile(const TiffFile&) = delete;
    TiffFile& operator=(const TiffFile&) = delete;
    TIFF* get() const { return tif_; }

  private:
    TIFF* tif_;
};

}  // namespace

void checkTiffFile(const std::string& path, const TiffExpectation& e) {
    // The handlers apply to the whole process and stay set after this function returns.
    TIFFSetErrorHandler(recordTiffError);
    TIFFSetWarningHandler(ignoreTiffWarning);
    // Without this an error from an earlier file would be reported against this one.
    tiffError.clear();
    TiffFile file(path);
    TIFF* tif = file.get();
    if (tif == nullptr) {
        fail("libtiff cannot open a TIFF reported as written: " + tiffError);
    }
    std::uint32_t width = 0, height = 0;
    std::uint16_t samples = 0, bits = 0, photometric = 0, compression = 0, planar = 0;
    check(TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) == 1 &&
              TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) == 1 &&
              TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric) == 1,
          "a TIFF without its size or photometric interpretation");
    // These four tags have defaults in TIFF, so a file may leave them out; the default is then
    // what gets compared.
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    expectEqual(width, e.width, "TIFF width");
    expectEqual(height, e.height, "TIFF height");
    expectEqual(samples, e.samplesPerPixel, "TIFF samples per pixel");
    expectEqual(bits, e.bitsPerSample, "TIFF bits per sample");
    expectEqual(photometric, e.photometric, "TIFF photometric interpretation");
    expectEqual(compression, COMPRESSION_NONE, "TIFF compression");
    expectEqual(planar, PLANARCONFIG_CONTIG, "TIFF planar configuration");
    if (photometric == PHOTOMETRIC_PALETTE) {
        std::uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        check(TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) == 1,
              "a palette TIFF without a colour map");
    }

    // The directory must describe the data that were written: libtiff's row size from it is
    // the writer's, and the one strip holds exactly height of those rows.
    const auto scanline = static_cast<std::uint64_t>(TIFFScanlineSize64(tif));
    expectEqual(scanline, e.rowBytes, "TIFF row size computed from the directory");
    expectEqual(TIFFNumberOfStrips(tif), 1, "TIFF strip count");
    std::uint64_t* counts = nullptr;
    check(TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) == 1 && counts != nullptr,
          "a TIFF without strip byte counts");
    // The strip count was checked just before, so the array has this first entry. It belongs to
    // libtiff and is not freed here.
    expectEqual(counts[0], scanline * height, "TIFF strip byte count");
    std::vector<std::uint8_t> row(scanline);
    // Reading every row shows that the strip's offset leads to data that are really in the file.
    for (std::uint32_t y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, row.data(), y) != 1) {
            fail("libtiff cannot read row " + std::to_string(y) + ": " + tiffError);
        }
    }

    std::uint32_t resourceLength = 0;
    std::uint8_t* resources = nullptr;
    const bool hasResources =
        TIFFGetField(tif, TIFFTAG_PHOTOSHOP, &resourceLength, &resources) == 1;
    check(hasResources == e.thumbnail, "a TIFF's Photoshop resources do not match its flags");
    if (hasResources) {
        check(walkResources(resources, resourceLength).thumbnail,
              "a TIFF's Photoshop resources hold no thumbnail");
    }
    // Comes after the last use of the first directory, as reading on replaces its fields. A return
    // of 0 can also mean an error, which the next check picks up.
    check(TIFFReadDirectory(tif) == 0, "a TIFF with more than one directory");
    if (!tiffError.empty()) {
        fail("libtiff reports an error: " + tiffError);
    }
}

void checkPsdFile(const std::string& path, const PsdExpectation& e) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    const std::uint8_t* p = bytes.data();
    const std::uint64_t size = bytes.size();
    // A file that could not be opened gives no bytes and fails here, before any byte is read.
    check(size >= 26 && std::memcmp(p, "8BPS", 4) == 0 && be16(p + 4) == 1,
          "a PSD without its signature and version 1");
    check(std::all_of(p + 6, p + 12, [](std::uint8_t b) { return b == 0; }),
          "a PSD whose reserved header bytes are not zero");
    const std::uint16_t channels = be16(p + 12), depth = be16(p + 22), mode = be16(p + 24);
    const std::uint32_t height = be32(p + 14), width = be32(p + 18);
    expectEqual(channels, e.channels, "PSD channels");
    expectEqual(height, e.height, "PSD height");
    expectEqual(width, e.width, "PSD width");
    expectEqual(depth, e.depth, "PSD depth");
    expectEqual(mode, e.mode, "PSD colour mode");
    check(channels >= 1 && channels <= 56, "PSD channels outside 1 to 56");
    check(width >= 1 && height >= 1 && width <= 30000 && height <= 30000,
          "a PSD side outside 1 to 30000");
    check(depth == 1 || depth == 8 || depth == 16, "a PSD depth other than 1, 8 or 16");

    // Each section is a 32-bit length and that many bytes.
    std::uint64_t at = 26;
    // Returns the start and length of the section at the current position and steps past it. It
    // must be called in file order: colour mode, resources, layers.
    auto section = [&](const char* what) {
        check(size - at >= 4, what);
        const std::uint64_t length = be32(p + at);
        at += 4;
        check(length <= size - at, what);
        const std::uint64_t start = at;
        at += length;
        return std::pair<std::uint64_t, std::uint64_t>{start, length};
    };
    const auto colorMode = section("the PSD colour mode section runs past the file");
    // Mode 2 is indexed colour, whose palette is 256 * 3 = 768 bytes.
    expectEqual(colorMode.second, mode == 2 ? 768 : 0, "PSD colour mode data length");
    const auto resources = section("the PSD image resources run past the file");
    const Resources found = walkResources(p + resources.first, resources.second);
    check(found.resolution, "a PSD without its resolution resource");
    check(found.thumbnail == e.thumbnail, "a PSD's thumbnail resource does not match its flags");
    section("the PSD layer and mask section runs past the file");
    check(size - at >= 2 && be16(p + at) == 0, "PSD image data that are not raw");
    at += 2;
    // Rows are rounded up to whole bytes: 10 pixels at 1 bit take (10 + 7) / 8 = 2.
    const std::uint64_t rowBytes = (std::uint64_t{width} * depth + 7) / 8;
    // Raw data hold one full plane per channel and must end with the file: 5 by 4 pixels in three
    // 8-bit channels make 60 bytes.
    expectEqual(size - at, rowBytes * height * channels, "PSD image data length");
}

}  // namespace fuzz
