#include "viewer/pdf/JpxDecoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/PdfDocument.h"

namespace viewer::pdf {

namespace {

// No PDF colour space has more; a codestream claiming more components is damaged, and each
// would cost four bytes per pixel while decoding.
constexpr std::uint64_t kMaxComponents = 32;
// openjpeg sets up a record of about 2 KB for every component of every tile as soon as it
// reads the header; this many cost a few hundred megabytes at most. Real images have a few
// hundred tiles.
constexpr std::uint64_t kMaxTileComponents = 1u << 17;
constexpr std::uint64_t kTileComponentRecordBytes = 2048;
// openjpeg holds 4 bytes per decoded sample: the bulk of what it allocates while decoding.
constexpr std::uint64_t kBytesPerWorkingSample = 4;

std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}

// Where the codestream starts: at 0 for a bare one, in the jp2c box of a JP2 file; size when
// there is none.
std::size_t codestreamStart(const std::uint8_t* data, std::size_t size) {
    if (data[0] == 0xFF && data[1] == 0x4F) {
        return 0;
    }
    std::size_t at = 0;
    while (size - at >= 8) {
        std::uint64_t length = be32(data + at);
        std::size_t header = 8;
        if (length == 1) {
            if (size - at < 16) {
                break;
            }
            length = (std::uint64_t{be32(data + at + 8)} << 32) | be32(data + at + 12);
            header = 16;
        } else if (length == 0) {
            length = size - at;  // the last box runs to the end
        }
        if (std::memcmp(data + at + 4, "jp2c", 4) == 0) {
            return at + header;
        }
        if (length < header || length > size - at) {
            break;
        }
        at += static_cast<std::size_t>(length);
    }
    return size;
}

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

OPJ_SIZE_T readInput(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* in = static_cast<Input*>(user);
    const std::size_t left = in->size - in->pos;
    if (left == 0) {
        return static_cast<OPJ_SIZE_T>(-1);  // openjpeg's end of data
    }
    const std::size_t count = std::min<std::size_t>(left, n);
    std::memcpy(buffer, in->data + in->pos, count);
    in->pos += count;
    return count;
}

OPJ_OFF_T skipInput(OPJ_OFF_T n, void* user) {
    auto* in = static_cast<Input*>(user);
    if (n < 0) {
        if (static_cast<std::uint64_t>(-n) > in->pos) {
            return -1;
        }
        in->pos -= static_cast<std::size_t>(-n);
        return n;
    }
    const std::size_t count =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(n), in->size - in->pos);
    in->pos += count;
    return static_cast<OPJ_OFF_T>(count);
}

OPJ_BOOL seekInput(OPJ_OFF_T at, void* user) {
    auto* in = static_cast<Input*>(user);
    if (at < 0 || static_cast<std::uint64_t>(at) > in->size) {
        return OPJ_FALSE;
    }
    in->pos = static_cast<std::size_t>(at);
    return OPJ_TRUE;
}

// openjpeg's last error, kept in a fixed buffer: the handler runs inside C code.
struct Messages {
    char last[256] = "";
};

void keepError(const char* message, void* user) {
    auto* messages = static_cast<Messages*>(user);
    std::snprintf(messages->last, sizeof messages->last, "%s", message);
    std::size_t n = std::strlen(messages->last);
    while (n > 0 && (messages->last[n - 1] == '\n' || messages->last[n - 1] == '\r')) {
        messages->last[--n] = '\0';
    }
}

struct CodecDrop {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDrop {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDrop {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

[[noreturn]] void fail(const std::string& what, const Messages& messages) {
    throw PdfError("the JPEG 2000 data cannot be decoded: " + what +
                   (messages.last[0] != '\0' ? " (" + std::string(messages.last) + ")" : ""));
}

// The components that carry colour, in order. Channel definitions in the file mark alpha;
// without them, a count beyond the colour space's is taken as alpha the way MuPDF reads it.
std::vector<OPJ_UINT32> colourComponents(const opj_image_t& image, int wanted) {
    std::vector<OPJ_UINT32> colour;
    const OPJ_UINT32 n = image.numcomps;
    bool marked = false;
    for (OPJ_UINT32 k = 0; k < n; ++k) {
        marked = marked || image.comps[k].alpha != 0;
    }
    if (marked) {
        for (OPJ_UINT32 k = 0; k < n; ++k) {
            if (image.comps[k].alpha == 0) {
                colour.push_back(k);
            }
        }
        return colour;
    }
    OPJ_UINT32 count = n;
    if (wanted > 0 && n >= static_cast<OPJ_UINT32>(wanted)) {
        count = static_cast<OPJ_UINT32>(wanted);
    } else if ((image.color_space == OPJ_CLRSPC_SRGB || image.color_space == OPJ_CLRSPC_SYCC) &&
               n == 4) {
        count = 3;
    } else if (n == 2) {
        count = 1;
    } else if (n > 4) {
        count = 4;
    }
    for (OPJ_UINT32 k = 0; k < count; ++k) {
        colour.push_back(k);
    }
    return colour;
}

// One stored value as an 8-bit sample: indices as they are, other values scaled from their
// precision.
std::uint8_t toSample(OPJ_INT32 value, const opj_image_comp_t& comp, bool index) {
    std::int64_t v = value;
    if (comp.sgnd != 0) {
        v += std::int64_t{1} << (comp.prec - 1);
    }
    v = std::max<std::int64_t>(v, 0);
    if (!index) {
        if (comp.prec > 8) {
            v >>= comp.prec - 8;
        } else if (comp.prec < 8) {
            v <<= 8 - comp.prec;
        }
    }
    return static_cast<std::uint8_t>(std::min<std::int64_t>(v, 255));
}

int clampByte(double value) {
    return std::clamp(static_cast<int>(value), 0, 255);
}

// sYCC to RGB with the coefficients MuPDF uses, so that such images read as MuPDF shows them.
void yccToRgb(JpxPixels& pixels) {
    for (std::size_t i = 0; i + 2 < pixels.samples.size(); i += 3) {
        const double y = pixels.samples[i];
        const double cb = pixels.samples[i + 1] - 128.0;
        const double cr = pixels.samples[i + 2] - 128.0;
        pixels.samples[i] = static_cast<std::uint8_t>(clampByte(y + 1.402 * cr));
        pixels.samples[i + 1] =
            static_cast<std::uint8_t>(clampByte(y - 0.34413 * cb - 0.71414 * cr));
        pixels.samples[i + 2] = static_cast<std::uint8_t>(clampByte(y + 1.772 * cb));
    }
}

// Reads the codestream's image and tile size (its SIZ segment) before openjpeg does, so that
// a header claiming absurd counts is refused before openjpeg sets memory aside for them.
// Returns how many tile-component records openjpeg will set up; 0 for a header that cannot
// be found, which is left to openjpeg to refuse.
std::uint64_t checkHeader(const std::uint8_t* data, std::size_t size, const Messages& messages) {
    const std::size_t start = codestreamStart(data, size);
    // SOC, SIZ marker, Lsiz, Rsiz, then 8 four-byte sizes and the component count.
    if (start > size || size - start < 42 || data[start] != 0xFF || data[start + 1] != 0x4F ||
        data[start + 2] != 0xFF || data[start + 3] != 0x51) {
        return 0;
    }
    const std::uint8_t* siz = data + start + 8;
    const std::uint64_t width = be32(siz), height = be32(siz + 4);
    const std::uint64_t x0 = be32(siz + 8), y0 = be32(siz + 12);
    const std::uint64_t tileWidth = be32(siz + 16), tileHeight = be32(siz + 20);
    const std::uint64_t tileX0 = be32(siz + 24), tileY0 = be32(siz + 28);
    const std::uint64_t components = (std::uint64_t{siz[32]} << 8) | siz[33];
    if (components > kMaxComponents) {
        fail("it claims " + std::to_string(components) + " components", messages);
    }
    if (tileWidth == 0 || tileHeight == 0 || width <= std::max(x0, tileX0) ||
        height <= std::max(y0, tileY0)) {
        return 0;  // malformed: openjpeg says so
    }
    const std::uint64_t across = (width - tileX0 + tileWidth - 1) / tileWidth;
    const std::uint64_t down = (height - tileY0 + tileHeight - 1) / tileHeight;
    const std::uint64_t tileComponents = across * down * std::max<std::uint64_t>(components, 1);
    if (tileComponents > kMaxTileComponents) {
        fail("it claims " + std::to_string(across * down) + " tiles of " +
                 std::to_string(components) + " components",
             messages);
    }
    return tileComponents;
}

// openjpeg allocates through its own malloc, out of reach of the budget's hooks: what it will
// need is taken from the budget beforehand, and a decode that does not fit is refused.
void charge(MemoryCharge& held, std::uint64_t bytes) {
    if (!held.add(bytes)) {
        throw PdfLimitError(memoryLimitMessage());
    }
}

}  // namespace

JpxPixels decodeJpx(const std::uint8_t* data, std::size_t size, const JpxRequest& request) {
    Messages messages;
    if (data == nullptr || size < 2) {
        fail("there are none", messages);
    }
    // Declared before openjpeg's objects: given back only once they are destroyed.
    MemoryCharge working;
    charge(working, checkHeader(data, size, messages) * kTileComponentRecordBytes);
    // A bare codestream starts with its SOC marker; anything else is read as a JP2 file.
    const OPJ_CODEC_FORMAT format =
        data[0] == 0xFF && data[1] == 0x4F ? OPJ_CODEC_J2K : OPJ_CODEC_JP2;
    opj_dparameters_t params;
    opj_set_default_decoder_parameters(&params);
    if (request.indexed) {
        // The palette, component mapping and channel definitions of the file would turn the
        // indices into its own colours; the image dictionary's table is the one that counts.
        params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
    }
    std::unique_ptr<opj_codec_t, CodecDrop> codec(opj_create_decompress(format));
    if (!codec) {
        fail("no decoder", messages);
    }
    opj_set_error_handler(codec.get(), keepError, &messages);
    if (!opj_setup_decoder(codec.get(), &params)) {
        fail("the decoder cannot be set up", messages);
    }
    Input input{data, size, 0};
    std::unique_ptr<opj_stream_t, StreamDrop> stream(
        opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE));
    if (!stream) {
        fail("no input stream", messages);
    }
    opj_stream_set_user_data(stream.get(), &input, nullptr);
    opj_stream_set_user_data_length(stream.get(), size);
    opj_stream_set_read_function(stream.get(), readInput);
    opj_stream_set_skip_function(stream.get(), skipInput);
    opj_stream_set_seek_function(stream.get(), seekInput);

    opj_image_t* header = nullptr;
    const bool headerRead = opj_read_header(stream.get(), codec.get(), &header) != 0;
    std::unique_ptr<opj_image_t, ImageDrop> image(header);
    if (!headerRead || !image) {
        fail("its header cannot be read", messages);
    }
    if (image->numcomps == 0 || image->numcomps > kMaxComponents) {
        fail("it claims " + std::to_string(image->numcomps) + " components", messages);
    }
    if (image->x1 <= image->x0 || image->y1 <= image->y0) {
        fail("it has no pixels", messages);
    }
    // Decode no more than the image dictionary declares.
    const std::uint64_t fullWidth = image->x1 - image->x0;
    const std::uint64_t fullHeight = image->y1 - image->y0;
    if (request.maxWidth > 0 && request.maxHeight > 0 &&
        (fullWidth > static_cast<std::uint64_t>(request.maxWidth) ||
         fullHeight > static_cast<std::uint64_t>(request.maxHeight))) {
        const auto width = std::min<std::uint64_t>(fullWidth, request.maxWidth);
        const auto height = std::min<std::uint64_t>(fullHeight, request.maxHeight);
        if (image->x0 + width > INT32_MAX || image->y0 + height > INT32_MAX) {
            fail("its image area lies beyond what can be decoded", messages);
        }
        if (!opj_set_decode_area(codec.get(), image.get(), static_cast<OPJ_INT32>(image->x0),
                                 static_cast<OPJ_INT32>(image->y0),
                                 static_cast<OPJ_INT32>(image->x0 + width),
                                 static_cast<OPJ_INT32>(image->y0 + height))) {
            fail("the declared area cannot be selected", messages);
        }
    }
    const std::uint64_t area =
        std::min<std::uint64_t>(fullWidth, request.maxWidth > 0 ? request.maxWidth : fullWidth) *
        std::min<std::uint64_t>(fullHeight, request.maxHeight > 0 ? request.maxHeight : fullHeight);
    std::uint64_t samples = 0;
    if (__builtin_mul_overflow(area, std::uint64_t{image->numcomps} * kBytesPerWorkingSample,
                               &samples)) {
        throw PdfLimitError(memoryLimitMessage());
    }
    charge(working, samples);
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        fail("decoding failed", messages);
    }

    const std::vector<OPJ_UINT32> colour = colourComponents(*image, request.components);
    JpxPixels pixels;
    for (OPJ_UINT32 k : colour) {
        const opj_image_comp_t& comp = image->comps[k];
        if (comp.data == nullptr || comp.w == 0 || comp.h == 0 || comp.prec == 0 ||
            comp.prec > 31) {
            fail("component " + std::to_string(k) + " is missing or malformed", messages);
        }
        pixels.width = std::max(pixels.width, static_cast<int>(std::min<OPJ_UINT32>(
                                                  comp.w, static_cast<OPJ_UINT32>(INT32_MAX))));
        pixels.height = std::max(pixels.height, static_cast<int>(std::min<OPJ_UINT32>(
                                                    comp.h, static_cast<OPJ_UINT32>(INT32_MAX))));
    }
    pixels.channels = static_cast<int>(colour.size());
    std::size_t total = 0;
    if (__builtin_mul_overflow(static_cast<std::size_t>(pixels.width),
                               static_cast<std::size_t>(pixels.height), &total) ||
        __builtin_mul_overflow(total, colour.size(), &total)) {
        fail("it is too large", messages);
    }
    charge(pixels.charge, total);
    pixels.samples.assign(total, 0);

    // Subsampled components are spread over the full grid, each sample to its nearest pixels.
    const std::size_t channels = colour.size();
    for (std::size_t c = 0; c < channels; ++c) {
        const opj_image_comp_t& comp = image->comps[colour[c]];
        const std::uint64_t w = comp.w, h = comp.h;
        for (int y = 0; y < pixels.height; ++y) {
            const std::uint64_t sy = static_cast<std::uint64_t>(y) * h / pixels.height;
            const OPJ_INT32* row = comp.data + sy * w;
            std::uint8_t* out =
                pixels.samples.data() + static_cast<std::size_t>(y) * pixels.width * channels + c;
            for (int x = 0; x < pixels.width; ++x, out += channels) {
                const std::uint64_t sx = static_cast<std::uint64_t>(x) * w / pixels.width;
                *out = toSample(row[sx], comp, request.indexed);
            }
        }
    }
    if (!request.indexed && image->color_space == OPJ_CLRSPC_SYCC && channels == 3) {
        yccToRgb(pixels);
    }
    return pixels;
}

}  // namespace viewer::pdf
