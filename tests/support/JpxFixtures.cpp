/*
 * Encodes raw samples with openjpeg into a string and wraps the result in the boxes of a JP2 file.
 * `j2kCodestream` does the encoding: openjpeg hands its output to stream callbacks whose user data
 * is a `std::string`. `jp2File` describes the same image in a big-endian header, nests the boxes
 * by building each payload first, and puts the codestream last. Both take width, height,
 * components and precision from the one `JpxImage`, which keeps header and codestream in step.
 */
#include "tests/support/JpxFixtures.h"

#include <openjpeg.h>

#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

// Returning n tells openjpeg that the whole chunk was taken.
OPJ_SIZE_T appendOut(void* buffer, OPJ_SIZE_T n, void* user) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(buffer), n);
    return n;
}
OPJ_OFF_T skipOut(OPJ_OFF_T n, void* user) {
    static_cast<std::string*>(user)->append(static_cast<std::size_t>(n), '\0');
    return n;
}
OPJ_BOOL seekOut(OPJ_OFF_T at, void* user) {
    static_cast<std::string*>(user)->resize(static_cast<std::size_t>(at));
    return OPJ_TRUE;
}

void be16(std::string& out, unsigned v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
}
void be32(std::string& out, std::uint32_t v) {
    be16(out, v >> 16);
    be16(out, v & 0xFFFF);
}

// The length field counts its own four bytes and the four of the type, so a 14-byte ihdr payload
// gives 22. `type` must have four characters.
std::string box(const char* type, const std::string& payload) {
    std::string out;
    be32(out, static_cast<std::uint32_t>(8 + payload.size()));
    out.append(type, 4);
    return out + payload;
}

}  // namespace

std::string j2kCodestream(const JpxImage& s) {
    if (s.samples.size() != static_cast<std::size_t>(s.width) * s.height * s.components) {
        throw std::invalid_argument("JPX fixture samples do not match its size");
    }
    std::vector<opj_image_cmptparm_t> params(s.components);
    for (auto& p : params) {
        std::memset(&p, 0, sizeof p);
        // A step of 1 both ways means no component is subsampled.
        p.dx = p.dy = 1;
        p.w = s.width;
        p.h = s.height;
        p.prec = s.precision;
    }
    OPJ_COLOR_SPACE space = s.components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY;
    opj_image_t* image = opj_image_create(s.components, params.data(), space);
    // `opj_image_create` sizes the components only; the image's extent on the reference grid has
    // to be set separately.
    image->x1 = s.width;
    image->y1 = s.height;
    for (int c = 0; c < s.components; ++c) {
        for (int i = 0; i < s.width * s.height; ++i) {
            // Splits interleaved pixels into one plane per component: with three components, pixel
            // 1's last sample is read from index 1 * 3 + 2 = 5.
            image->comps[c].data[i] = s.samples[static_cast<std::size_t>(i) * s.components + c];
        }
    }
    opj_cparameters_t cp;
    opj_set_default_encoder_parameters(&cp);
    // The component transform works on the first three components, so one- and two-component
    // images must leave it off.
    cp.tcp_mct = s.components >= 3 ? 1 : 0;
    // One resolution means no wavelet decomposition, so images too small to be halved, down to 1 x
    // 1, can still be encoded.
    cp.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_J2K);
    std::string out;
    opj_stream_t* stream = opj_stream_create(1 << 16, OPJ_FALSE);
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, appendOut);
    opj_stream_set_skip_function(stream, skipOut);
    opj_stream_set_seek_function(stream, seekOut);
    // The chain stops at the first failing step; the result is kept so that all three openjpeg
    // objects are released before the throw.
    bool ok = opj_setup_encoder(codec, &cp, image) && opj_start_compress(codec, image, stream) &&
              opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok) {
        throw std::runtime_error("JPEG 2000 encoding failed");
    }
    return out;
}

std::string jp2File(const JpxImage& image, const Jp2Header& header) {
    std::string ihdr;
    be32(ihdr, static_cast<std::uint32_t>(image.height));
    be32(ihdr, static_cast<std::uint32_t>(image.width));
    be16(ihdr, static_cast<unsigned>(image.components));
    ihdr += static_cast<char>(image.precision - 1);  // unsigned values
    ihdr += '\x07';                                  // coded with JPEG 2000
    ihdr += '\0';                                    // colour space known
    ihdr += '\0';                                    // no intellectual property box
    // The explicit length keeps the two zero bytes, which would otherwise end the string.
    std::string colr("\x01\x00\x00", 3);             // enumerated, no precedence, exact
    be32(colr, static_cast<std::uint32_t>(header.enumeratedSpace));
    std::string boxes = box("ihdr", ihdr) + box("colr", colr);

    if (!header.palette.empty()) {
        std::string pclr;
        be16(pclr, static_cast<unsigned>(header.palette.size()));
        pclr += '\x03';
        pclr += std::string(3, '\x07');  // three 8-bit output channels
        for (const auto& entry : header.palette) {
            pclr.append(reinterpret_cast<const char*>(entry.data()), entry.size());
        }
        std::string cmap;
        for (int channel = 0; channel < 3; ++channel) {
            be16(cmap, 0);   // from component 0
            cmap += '\x01';  // through the palette
            cmap += static_cast<char>(channel);
        }
        boxes += box("pclr", pclr) + box("cmap", cmap);
    }
    if (header.lastIsAlpha) {
        std::string cdef;
        be16(cdef, static_cast<unsigned>(image.components));
        for (int c = 0; c < image.components; ++c) {
            const bool alpha = c == image.components - 1;
            be16(cdef, static_cast<unsigned>(c));
            // With four components, channel 3 gets type 1 and association 0, while channel 0 gets
            // type 0 and association 1.
            be16(cdef, alpha ? 1 : 0);      // opacity or colour
            be16(cdef, alpha ? 0 : c + 1);  // the whole image, or colour c + 1
        }
        boxes += box("cdef", cdef);
    }

    std::string ftyp = "jp2 ";
    be32(ftyp, 0);
    ftyp += "jp2 ";
    return box("jP  ", "\x0D\x0A\x87\x0A") + box("ftyp", ftyp) + box("jp2h", boxes) +
           box("jp2c", j2kCodestream(image));
}

}  // namespace testsupport
