// The encoders behind PdfBuilder: every filter a test image can be written with.
// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <stdexcept>

#include "tests/support/JpxFixtures.h"
#include "tests/support/PdfBuilder.h"

namespace testsupport {

namespace {

std::string deflate(const std::string& data) {
    // The worst-case size for this input; `compress2` then overwrites `size` with the length
    // really used, and the string is cut to it.
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), data.size(), 9) != Z_OK) {
        throw std::runtime_error("deflate failed");
    }
    out.resize(size);
    return out;
}

// Rows are padded to whole bytes: 10 one-bit gray pixels take (10 + 7) / 8 = 2 bytes.
std::size_t rowBytes(const ImageSpec& s) {
    return (static_cast<std::size_t>(s.width) * s.components * s.bitsPerComponent + 7) / 8;
}

// a is the byte to the left, b the one above, c the one above left. Ties go to a, then b, and a
// decoder must choose alike. For a = 10, b = 20, c = 15 the estimate is 15, the distances are 5, 5
// and 0, and c wins.
int paeth(int a, int b, int c) {
    int p = a + b - c;
    int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : (pb <= pc ? b : c);
}

// PNG filtering: each row gets a type byte; rows cycle through None, Sub, Up, Average, Paeth.
std::string pngPredict(const ImageSpec& s, const std::string& data) {
    const std::size_t stride = rowBytes(s);
    // The distance in bytes to the matching byte of the pixel before: 3 for 8-bit RGB, and 1 for
    // pixels smaller than a byte, where the division gives 0.
    const std::size_t bpp = std::max<std::size_t>(1, s.components * s.bitsPerComponent / 8);
    std::string out;
    std::string previous(stride, '\0');
    for (int y = 0; y < s.height; ++y) {
        std::string row = data.substr(y * stride, stride);
        row.resize(stride, '\0');
        int type = y % 5;
        out.push_back(static_cast<char>(type));
        for (std::size_t i = 0; i < stride; ++i) {
            int x = static_cast<std::uint8_t>(row[i]);
            int a = i >= bpp ? static_cast<std::uint8_t>(row[i - bpp]) : 0;
            int b = static_cast<std::uint8_t>(previous[i]);
            int c = i >= bpp ? static_cast<std::uint8_t>(previous[i - bpp]) : 0;
            int predicted = type == 1   ? a
                            : type == 2 ? b
                            : type == 3 ? (a + b) / 2
                            : type == 4 ? paeth(a, b, c)
                                        : 0;
            // Differences wrap modulo 256: x = 5 predicted as 10 is stored as 251, and a decoder
            // gets back 251 + 10 = 261, which is 5 again.
            out.push_back(static_cast<char>((x - predicted) & 0xFF));
        }
        // Prediction uses the unfiltered row, since that is what a decoder has rebuilt by then.
        previous = row;
    }
    return out;
}

// TIFF predictor 2 at 8 bits: each sample minus the same component of the pixel before.
std::string tiffPredict(const ImageSpec& s, const std::string& data) {
    if (s.bitsPerComponent != 8) {
        throw std::invalid_argument("FlateTiff fixtures need 8 bits per component");
    }
    const std::size_t stride = rowBytes(s);
    std::string out = data;
    for (int y = 0; y < s.height; ++y) {
        // Runs from right to left so that the sample subtracted is still the original. The first
        // pixel stays as it is: (10, 20, 30), (12, 25, 30) becomes (10, 20, 30), (2, 5, 0).
        for (std::size_t i = stride; i-- > static_cast<std::size_t>(s.components);) {
            std::size_t at = y * stride + i;
            out[at] = static_cast<char>(out[at] - out[at - s.components]);
        }
    }
    return out;
}

// LZW with 9-bit codes only: the table is cleared before it would need 10 bits, which keeps
// the code valid whatever EarlyChange a reader assumes.
std::string lzw(const std::string& data) {
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    // Packs codes with the highest bit first. Fewer than 8 bits remain between calls, so at most
    // 16 matter at once and older ones may shift out of the top.
    auto emit = [&](int code) {
        bits = (bits << 9) | static_cast<std::uint32_t>(code);
        count += 9;
        while (count >= 8) {
            out.push_back(static_cast<char>((bits >> (count - 8)) & 0xFF));
            count -= 8;
        }
    };
    std::map<int, int> table;
    // 0 to 255 stand for single bytes, 256 clears the table and 257 ends the data, so 258 is the
    // first free code.
    int next = 258;
    int prefix = -1;
    emit(256);
    for (unsigned char c : data) {
        if (prefix < 0) {
            prefix = c;
            continue;
        }
        // A string is known by the code of its beginning plus one more byte. "AAA" emits 65 and
        // stores (65, 65) as 258, then matches that entry, giving 256, 65, 258, 257 in all.
        int key = (prefix << 8) | c;
        auto found = table.find(key);
        if (found != table.end()) {
            prefix = found->second;
            continue;
        }
        emit(prefix);
        table[key] = next++;
        prefix = c;
        // `prefix` is a single byte at this point, so it stays valid after the table is cleared.
        if (next >= 500) {
            emit(256);
            table.clear();
            next = 258;
        }
    }
    // Empty input has no pending prefix and produces just the clear and end codes.
    if (prefix >= 0) {
        emit(prefix);
    }
    emit(257);
    if (count > 0) {
        // Fills the last byte with zero bits: codes 256 and 257 alone come out as 80 40 40 in hex.
        out.push_back(static_cast<char>((bits << (8 - count)) & 0xFF));
    }
    return out;
}

std::string runLength(const std::string& data) {
    std::string out;
    std::size_t i = 0;
    while (i < data.size()) {
        std::size_t run = 1;
        while (i + run < data.size() && run < 128 && data[i + run] == data[i]) {
            ++run;
        }
        if (run >= 2) {
            // A length byte of 257 - run means repeat: a run of 3 gives 254, and the longest, 128,
            // gives 129. The value 128 itself is left free to end the data.
            out.push_back(static_cast<char>(257 - run));
            out.push_back(data[i]);
            i += run;
            continue;
        }
        std::size_t literal = 1;
        // The literal stretch stops before two equal bytes, leaving them to the run branch. "ABBB"
        // becomes 0, A, 254, B and the end byte 128.
        while (i + literal < data.size() && literal < 128 &&
               !(i + literal + 1 < data.size() && data[i + literal] == data[i + literal + 1])) {
            ++literal;
        }
        out.push_back(static_cast<char>(literal - 1));
        out.append(data, i, literal);
        i += literal;
    }
    out.push_back(static_cast<char>(128));
    return out;
}

std::string asciiHex(const std::string& data) {
    static const char* const kDigits = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < data.size(); ++i) {
        auto b = static_cast<std::uint8_t>(data[i]);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 15]);
        if (i % 32 == 31) {
            out.push_back('\n');
        }
    }
    out.push_back('>');
    return out;
}

std::string ascii85(const std::string& data) {
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 4) {
        std::size_t n = std::min<std::size_t>(4, data.size() - i);
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            v = (v << 8) | (k < n ? static_cast<std::uint8_t>(data[i + k]) : 0);
        }
        // The short form covers full groups only; a shorter group of zeros is written out so that
        // its length can be recovered.
        if (n == 4 && v == 0) {
            out.push_back('z');
            continue;
        }
        char digits[5];
        for (int k = 4; k >= 0; --k) {
            digits[k] = static_cast<char>('!' + v % 85);
            v /= 85;
        }
        // A last group of n bytes is padded with zeros and keeps n + 1 digits. The single byte 1
        // gives 01000000 in hex, whose first two digits are 0 and 27, written "!<".
        out.append(digits, n + 1);
    }
    out += "~>";
    return out;
}

std::string jpeg(const ImageSpec& s, const std::string& data) {
    if (s.bitsPerComponent != 8 || (s.components != 1 && s.components != 3 && s.components != 4)) {
        throw std::invalid_argument("DCT fixtures need 8 bits and 1, 3 or 4 components");
    }
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the output itself and enlarges it as needed. Pointer
    // and size are final only after `jpeg_finish_compress`, and the memory is freed here after
    // copying.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = s.width;
    cinfo.image_height = s.height;
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.components == 1   ? JCS_GRAYSCALE
                           : s.components == 3 ? JCS_RGB
                                               : JCS_CMYK;
    // Needs `in_color_space` already set, as it derives the JPEG colour space from it. It also
    // resets the quantisation tables, so the quality has to follow.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.jpegQuality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = rowBytes(s);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(
            const_cast<char*>(data.data() + cinfo.next_scanline * stride));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string out(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);
    return out;
}

// A lossless (reversible 5/3) JPEG 2000 codestream.
std::string jpx(const ImageSpec& s, const std::string& data) {
    if (s.bitsPerComponent != 8) {
        throw std::invalid_argument("JPX fixtures need 8 bits per component");
    }
    JpxImage image;
    image.width = s.width;
    image.height = s.height;
    image.components = s.components;
    // `j2kCodestream` throws if the number of samples does not match the dimensions.
    image.samples.assign(data.begin(), data.end());
    return j2kCodestream(image);
}

// A reader needs these values to find the row and pixel widths the predictor used, as the defaults
// are one column and one colour. The leading space lets the text follow a filter name directly.
std::string predictorParms(const ImageSpec& s, int predictor) {
    return " /DecodeParms << /Predictor " + std::to_string(predictor) + " /Colors " +
           std::to_string(s.components) + " /BitsPerComponent " +
           std::to_string(s.bitsPerComponent) + " /Columns " + std::to_string(s.width) + " >>";
}

}  // namespace

// Samples are passed on as packed bytes. The predictors run before deflating because a reader
// inflates first and undoes the prediction afterwards. A value outside the enumeration falls
// through the switch to the throw.
EncodedData encodeSamples(const ImageSpec& s) {
    std::string raw(s.samples.begin(), s.samples.end());
    switch (s.encoding) {
        case Encoding::Raw:
            return {raw, ""};
        case Encoding::Flate:
            return {deflate(raw), "/Filter /FlateDecode"};
        case Encoding::FlatePng:
            return {deflate(pngPredict(s, raw)), "/Filter /FlateDecode" + predictorParms(s, 15)};
        case Encoding::FlateTiff:
            return {deflate(tiffPredict(s, raw)), "/Filter /FlateDecode" + predictorParms(s, 2)};
        case Encoding::LZW:
            return {lzw(raw), "/Filter /LZWDecode"};
        case Encoding::RunLength:
            return {runLength(raw), "/Filter /RunLengthDecode"};
        case Encoding::ASCIIHex:
            return {asciiHex(raw), "/Filter /ASCIIHexDecode"};
        case Encoding::ASCII85:
            return {ascii85(raw), "/Filter /ASCII85Decode"};
        case Encoding::DCT:
            return {jpeg(s, raw), "/Filter /DCTDecode"};
        case Encoding::JPX:
            return {jpx(s, raw), "/Filter /JPXDecode"};
    }
    throw std::invalid_argument("unknown encoding");
}

}  // namespace testsupport
