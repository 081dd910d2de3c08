/*
 * Turns an image dictionary into an ImageElement that carries its attributes, the byte length of
 * its decoded samples and, where samples can be delivered, a source that opens them later. Both
 * entry points run the same steps in a fixed order: attributes first, then length, then the pixel
 * limit, and the source last because it depends on the outcome of the others. XObjects also go
 * through JPEG 2000, ICC profile and alpha mask handling, which inline images skip. Problems with
 * the colour space or the size are recorded in the element's refusal instead of ending the read,
 * and openSamples throws them when samples are asked for.
 */
#include "viewer/pdf/ImageReader.h"

#include <algorithm>
#include <string>

#include "viewer/pdf/ColorSpaceReader.h"
#include "viewer/pdf/IccProfileSource.h"
#include "viewer/pdf/ImageSource.h"
#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

namespace {

namespace obj = objects;

// A missing or non-numeric entry reads as 0, which for a size or depth later makes
// decodedDataLength return 0.
int intEntry(pdf_obj* dict, const char* key, const char* abbreviation) {
    pdf_obj* value = obj::get(dict, key, abbreviation);
    return obj::isNumber(value) ? obj::integer(value) : 0;
}

bool boolEntry(pdf_obj* dict, const char* key, const char* abbreviation) {
    return obj::boolean(obj::get(dict, key, abbreviation));
}

// The last filter decides how the samples are coded (the others only wrap them).
std::string lastFilter(pdf_obj* dict) {
    pdf_obj* filter = obj::get(dict, "Filter", "F");
    if (obj::isArray(filter)) {
        int n = obj::arrayLength(filter);
        filter = n > 0 ? obj::arrayItem(filter, n - 1) : nullptr;
    }
    return obj::name(filter).value_or("");
}

// Every filter of the chain, outermost first; a name the chain cannot hold is shown as "?".
std::vector<std::string> filterChain(pdf_obj* dict) {
    pdf_obj* filter = obj::get(dict, "Filter", "F");
    std::vector<std::string> chain;
    if (obj::isArray(filter)) {
        const int n = obj::arrayLength(filter);
        // The list stops at 64 names, while lastFilter still looks at the true end of the array:
        // with 70 filters, 64 are listed and item 69 decides the coding.
        for (int i = 0; i < n && i < 64; ++i) {
            chain.push_back(obj::name(obj::arrayItem(filter, i)).value_or("?"));
        }
    } else if (filter != nullptr) {
        chain.push_back(obj::name(filter).value_or("?"));
    }
    return chain;
}

// The colour space a JPEG 2000 codestream declares, for images whose dictionary has none.
ColorSpaceDesc codestreamColorSpace(pdf_obj* xobject) {
    fz_image* image = nullptr;
    fz_buffer* codestream = nullptr;
    guarded([&](fz_context* ctx) {
        codestream = pdf_load_stream(ctx, xobject);
        fz_try(ctx) {
            image = fz_new_image_from_buffer(ctx, codestream);
        }
        // Runs on success and on failure, so the buffer is released before the error is rethrown
        // to guarded.
        fz_always(ctx) {
            fz_drop_buffer(ctx, codestream);
        }
        fz_catch(ctx) {
            fz_rethrow(ctx);
        }
    });
    fz_context* ctx = muContext();
    // Type and count are read before the image is dropped, since the colour space is reached
    // through it.
    int type = image->colorspace != nullptr ? fz_colorspace_type(ctx, image->colorspace)
                                            : FZ_COLORSPACE_NONE;
    int n = image->colorspace != nullptr ? fz_colorspace_n(ctx, image->colorspace) : image->n;
    fz_drop_image(ctx, image);
    // Checked only after the drop, so that throwing here leaks nothing.
    if (n <= 0 || n > 32) {
        throw PdfError("the JPEG 2000 codestream declares " + std::to_string(n) +
                       " components (PDF allows at most 32)");
    }

    ColorSpaceDesc desc;
    desc.components = n;
    // Lab is tested before the counts because it also has three components and would otherwise be
    // taken for DeviceRGB. Counts without a device family, such as 2 or 5, end up as DeviceN.
    if (type == FZ_COLORSPACE_LAB) {
        desc.family = "Lab";
    } else if (n == 1) {
        desc.family = "DeviceGray";
    } else if (n == 3) {
        desc.family = "DeviceRGB";
    } else if (n == 4) {
        desc.family = "DeviceCMYK";
    } else {
        desc.family = "DeviceN";
    }
    return desc;
}

void readCommonAttributes(ImageElement& image, pdf_obj* dict, pdf_obj* resources) {
    image.width = intEntry(dict, "Width", "W");
    image.height = intEntry(dict, "Height", "H");
    image.bitsPerComponent = intEntry(dict, "BitsPerComponent", "BPC");
    image.stencil = boolEntry(dict, "ImageMask", "IM");
    image.interpolate = boolEntry(dict, "Interpolate", "I");
    image.intent = obj::name(obj::get(dict, "Intent")).value_or("");
    image.filters = filterChain(dict);

    // Read before the stencil return below, so that masks keep their Decode array too.
    pdf_obj* decode = obj::get(dict, "Decode", "D");
    if (obj::isArray(decode)) {
        int n = obj::arrayLength(decode);
        for (int i = 0; i < n; ++i) {
            image.decode.push_back(static_cast<float>(obj::real(obj::arrayItem(decode, i))));
        }
    }

    if (image.stencil) {
        image.bitsPerComponent = 1;  // a mask has one bit per sample whatever it claims
        return;
    }
    pdf_obj* space = obj::get(dict, "ColorSpace", "CS");
    try {
        image.colorSpace =
            space != nullptr ? describeColorSpace(space, resources) : ColorSpaceDesc{};
    } catch (const PdfError& e) {
        // The image stays in the tree, without a colour space, and refuses its samples.
        image.colorSpace.reset();
        image.refusal = e.what();
    }
}

// Needs the final colour space and depth. A stencil counts as one component; an image left without
// a colour space counts as none and so gets length 0.
void computeLength(ImageElement& image) {
    int components = image.stencil ? 1 : image.colorSpace ? image.colorSpace->components : 0;
    image.dataLength =
        decodedDataLength(image.width, image.height, components, image.bitsPerComponent);
}

// An image past the pixel limit keeps its attributes; only its samples are refused.
void checkPixels(ImageElement& image) {
    if (!image.refusal.empty()) {
        return;  // already refused, for the reason found first
    }
    // The sign tests come first because a negative size would turn into a huge unsigned number.
    // The product is taken in 64 bits: 70000 x 70000 is 4.9 billion, too much for an int. An image
    // exactly at the limit passes.
    if (image.width > 0 && image.height > 0 &&
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
            decodeLimits().imagePixels) {
        image.refusal = pixelLimitMessage(image.width, image.height);
        image.refusedByLimit = true;
    }
}

// Read only if a writer asks for it: most runs never look at a profile's bytes.
void attachIccProfile(ImageElement& image, const DocumentRef& doc) {
    if (!image.colorSpace || image.colorSpace->iccObject <= 0) {
        return;
    }
    ColorSpaceDesc& space = *image.colorSpace;
    // An Indexed space has one component per sample, but the profile describes its base, so the
    // base's count is the one to check it against.
    const int components = space.family == "Indexed" ? space.baseComponents : space.components;
    space.iccProfile = std::make_shared<IccProfileSource>(doc, space.iccObject, components);
}

}  // namespace

// Rows are padded to whole bytes before being multiplied by the height: 10 pixels of 3 components
// at 1 bit are 30 bits, so 4 bytes a row, and 5 rows take 20 bytes. An overflowing product gives 0
// instead of a wrapped, too small length.
std::uint64_t decodedDataLength(int width, int height, int components, int bitsPerComponent) {
    bool depthOk = bitsPerComponent == 1 || bitsPerComponent == 2 || bitsPerComponent == 4 ||
                   bitsPerComponent == 8 || bitsPerComponent == 16;
    if (width <= 0 || height <= 0 || components <= 0 || !depthOk) {
        return 0;
    }
    std::uint64_t rowBits = 0;
    std::uint64_t length = 0;
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width),
                               static_cast<std::uint64_t>(components) * bitsPerComponent,
                               &rowBits) ||
        __builtin_mul_overflow((rowBits + 7) / 8, static_cast<std::uint64_t>(height), &length)) {
        return 0;
    }
    return length;
}

namespace {

// Declared ahead because attachAlphaMask and readXObject call each other.
std::unique_ptr<ImageElement> readXObject(const DocumentRef& doc, pdf_obj* xobject,
                                          pdf_obj* resources, bool softMask);

// A soft mask is gray whatever its dictionary says; a /Mask counts only as a stencil mask (an
// array there is colour-key masking, which gives no image).
void attachAlphaMask(ImageElement& image, const DocumentRef& doc, pdf_obj* xobject,
                     pdf_obj* resources) {
    if (image.stencil) {
        return;
    }
    // A stream in SMask wins; Mask is looked at only when SMask is not a stream.
    pdf_obj* softMask = obj::get(xobject, "SMask");
    pdf_obj* mask = obj::get(xobject, "Mask");
    std::unique_ptr<ImageElement> alpha;
    if (obj::isStream(softMask)) {
        alpha = readXObject(doc, softMask, resources, true);
        pdf_obj* matte = obj::get(softMask, "Matte");
        const int n = obj::isArray(matte) ? std::min(obj::arrayLength(matte), 32) : 0;
        for (int i = 0; i < n; ++i) {
            alpha->matte.push_back(static_cast<float>(obj::real(obj::arrayItem(matte, i))));
        }
    } else if (obj::isStream(mask)) {
        alpha = readXObject(doc, mask, resources, true);
        if (!alpha->stencil) {
            alpha.reset();
        }
    }
    if (alpha) {
        // A plain back pointer: it holds as long as the element stays at its heap address, which
        // moving the owning unique_ptr does not change.
        alpha->maskOf = &image;  // a redrawn copy gets a copy of the mask naming it
        image.alphaMask = std::move(alpha);
    }
}

std::unique_ptr<ImageElement> readXObject(const DocumentRef& doc, pdf_obj* xobject,
                                          pdf_obj* resources, bool mask) {
    auto image = std::make_unique<ImageElement>();
    image->external = true;
    readCommonAttributes(*image, xobject, resources);
    image->objectNumber = obj::objectNumber(xobject);
    pdf_obj* length = obj::get(xobject, "Length");
    // Capped at 1e18 because converting a double beyond the 64-bit range is undefined. A zero or
    // negative length leaves the field untouched.
    if (obj::isNumber(length) && obj::real(length) > 0) {
        image->storedLength = static_cast<std::uint64_t>(std::min(obj::real(length), 1e18));
    }
    bool jpx = lastFilter(xobject) == "JPXDecode";
    // Must precede computeLength: a 16-bit codestream is delivered at 8 bits, so its length has to
    // be counted that way.
    if (jpx && !image->stencil) {
        image->bitsPerComponent = 8;  // delivered as MuPDF decodes it
        if (obj::get(xobject, "ColorSpace") == nullptr) {
            try {
                image->colorSpace = codestreamColorSpace(xobject);
            } catch (const PdfLimitError& e) {
                image->refusal = e.what();  // not damaged: too large to look into
                // Makes openSamples throw PdfLimitError instead of a plain PdfError.
                image->refusedByLimit = true;
            } catch (const PdfError&) {
                // an unreadable codestream: no components, no samples
            }
        }
    }
    attachIccProfile(*image, doc);
    if (mask && !image->stencil) {
        // Replaces the whole descriptor, including any profile just attached, so a 100 x 50 soft
        // mask at 8 bits counts 5000 bytes whatever space it named.
        image->colorSpace = ColorSpaceDesc{};
        image->colorSpace->family = "DeviceGray";
        image->colorSpace->components = 1;
        image->refusal.clear();  // a damaged /ColorSpace entry does not matter here
    }
    computeLength(*image);
    // Comes after the mask branch has cleared the refusal, so a mask past the pixel limit is still
    // refused.
    checkPixels(*image);
    if (image->dataLength > 0 && image->refusal.empty() && obj::isStream(xobject)) {
        // The source keeps the document and an object number, not the xobject pointer, so it can
        // be rebound to another handle of the same file.
        int num = obj::objectNumber(xobject);
        image->source = jpx ? makeJpxSource(doc, num) : makeStreamObjectSource(doc, num);
    }
    // Masks get no masks of their own, which limits the recursion to one level even if an SMask
    // refers to itself.
    if (!mask) {
        attachAlphaMask(*image, doc, xobject, resources);
    }
    return image;
}

}  // namespace

std::unique_ptr<ImageElement> readImageXObject(const DocumentRef& doc, pdf_obj* xobject,
                                               pdf_obj* resources) {
    return readXObject(doc, xobject, resources, false);
}

std::unique_ptr<ImageElement> readInlineImage(pdf_obj* dict, pdf_obj* resources, fz_image* loaded) {
    auto image = std::make_unique<ImageElement>();
    image->external = false;
    readCommonAttributes(*image, dict, resources);
    computeLength(*image);
    checkPixels(*image);
    // Without a source but with a non-zero length, openSamples delivers that many zeros. The
    // source takes its own reference to loaded, so the caller still has to drop its own.
    if (image->dataLength > 0 && image->refusal.empty() && loaded != nullptr) {
        image->source = makeInlineSource(loaded);
    }
    return image;
}

}  // namespace viewer::pdf
