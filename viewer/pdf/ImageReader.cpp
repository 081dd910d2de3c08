#include "viewer/pdf/ImageReader.h"

#include <algorithm>
#include <optional>
#include <string>

#include "viewer/pdf/ColorSpaceReader.h"
#include "viewer/pdf/ImageSource.h"
#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

namespace {

namespace obj = objects;

// Each attribute is read in one guarded call: a page of many images reads thousands.
pdf_obj* entry(fz_context* ctx, pdf_obj* dict, const char* key, const char* abbreviation) {
    pdf_obj* value = pdf_dict_gets(ctx, dict, key);
    return value != nullptr ? value : pdf_dict_gets(ctx, dict, abbreviation);
}

int intEntry(pdf_obj* dict, const char* key, const char* abbreviation) {
    return guardedValue<int>([&](fz_context* ctx) {
        pdf_obj* value = entry(ctx, dict, key, abbreviation);
        return pdf_is_number(ctx, value) ? pdf_to_int(ctx, value) : 0;
    });
}

bool boolEntry(pdf_obj* dict, const char* key, const char* abbreviation) {
    return guardedValue<int>([&](fz_context* ctx) {
               return pdf_to_bool(ctx, entry(ctx, dict, key, abbreviation));
           }) != 0;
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

// The attributes both kinds of image have; the colour space is returned as read, for the
// caller to finish and share.
std::optional<ColorSpaceDesc> readCommonAttributes(ImageElement& image, ImageSharing& shared,
                                                   pdf_obj* dict, pdf_obj* resources) {
    image.width = intEntry(dict, "Width", "W");
    image.height = intEntry(dict, "Height", "H");
    image.bitsPerComponent = intEntry(dict, "BitsPerComponent", "BPC");
    image.stencil = boolEntry(dict, "ImageMask", "IM");
    image.interpolate = boolEntry(dict, "Interpolate", "I");
    if (auto intent = obj::name(obj::get(dict, "Intent")); intent && !intent->empty()) {
        image.editDetails().intent = std::move(*intent);
    }
    image.filterChain = shared.filters(filterChain(dict));

    pdf_obj* decode = obj::get(dict, "Decode", "D");
    if (obj::isArray(decode)) {
        int n = obj::arrayLength(decode);
        for (int i = 0; i < n; ++i) {
            image.editDetails().decode.push_back(
                static_cast<float>(obj::real(obj::arrayItem(decode, i))));
        }
    }

    if (image.stencil) {
        image.bitsPerComponent = 1;  // a mask has one bit per sample whatever it claims
        return std::nullopt;
    }
    pdf_obj* space = obj::get(dict, "ColorSpace", "CS");
    try {
        return space != nullptr ? describeColorSpace(space, resources) : ColorSpaceDesc{};
    } catch (const PdfError& e) {
        // The image stays in the tree, without a colour space, and refuses its samples.
        image.editDetails().refusal = e.what();
        return std::nullopt;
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
    if (!image.refusal().empty()) {
        return;  // already refused, for the reason found first
    }
    if (image.width > 0 && image.height > 0 &&
        static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) >
            decodeLimits().imagePixels) {
        image.editDetails().refusal = pixelLimitMessage(image.width, image.height);
        image.refusedByLimit = true;
    }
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

std::unique_ptr<ImageElement> readXObject(ImageSharing& shared, pdf_obj* xobject,
                                          pdf_obj* resources, bool mask);

// A soft mask is gray whatever its dictionary says; a /Mask counts only as a stencil mask (an
// array there is colour-key masking, which gives no image).
void attachAlphaMask(ImageElement& image, ImageSharing& shared, pdf_obj* dict, pdf_obj* resources) {
    if (image.stencil) {
        return;
    }
    pdf_obj* softMask = obj::get(dict, "SMask");
    pdf_obj* mask = obj::get(dict, "Mask");
    ParsedForUse softMaskRead(shared.doc().get(), softMask);
    ParsedForUse maskRead(shared.doc().get(), mask);
    std::unique_ptr<ImageElement> alpha;
    if (obj::isStream(softMask)) {
        alpha = readXObject(shared, softMask, resources, true);
        pdf_obj* matte = obj::get(softMask, "Matte");
        const int n = obj::isArray(matte) ? std::min(obj::arrayLength(matte), 32) : 0;
        for (int i = 0; i < n; ++i) {
            alpha->editDetails().matte.push_back(
                static_cast<float>(obj::real(obj::arrayItem(matte, i))));
        }
    } else if (obj::isStream(mask)) {
        alpha = readXObject(shared, mask, resources, true);
        if (!alpha->stencil) {
            alpha.reset();
        }
    }
    softMaskRead.done();
    maskRead.done();
    if (alpha) {
        alpha->editDetails().maskOf = &image;  // a redrawn copy gets a copy of the mask naming it
        image.editDetails().alphaMask = std::move(alpha);
    }
}

std::unique_ptr<ImageElement> readXObject(ImageSharing& shared, pdf_obj* xobject,
                                          pdf_obj* resources, bool mask) {
    auto image = std::make_unique<ImageElement>();
    image->external = true;
    // Its entries are looked up in the dictionary itself, not each through the reference.
    pdf_obj* dict = obj::resolved(xobject);
    std::optional<ColorSpaceDesc> space = readCommonAttributes(*image, shared, dict, resources);
    image->objectNumber = obj::objectNumber(xobject);
    pdf_obj* length = obj::get(dict, "Length");
    if (obj::isNumber(length) && obj::real(length) > 0) {
        image->storedLength = static_cast<std::uint64_t>(std::min(obj::real(length), 1e18));
    }
    bool jpx = lastFilter(dict) == "JPXDecode";
    if (jpx && !image->stencil) {
        image->bitsPerComponent = 8;  // delivered as MuPDF decodes it
        if (obj::get(dict, "ColorSpace") == nullptr) {
            try {
                space = codestreamColorSpace(xobject);
            } catch (const PdfLimitError& e) {
                image->editDetails().refusal = e.what();  // not damaged: too large to look into
                image->refusedByLimit = true;
            } catch (const PdfError&) {
                // an unreadable codestream: no components, no samples
            }
        }
    }
    if (mask && !image->stencil) {
        space = ColorSpaceDesc{};
        space->family = "DeviceGray";
        space->components = 1;
        if (!image->refusal().empty()) {
            image->editDetails().refusal.clear();  // a damaged /ColorSpace does not matter here
        }
    }
    if (space) {
        image->colorSpace = shared.colorSpace(std::move(*space), true);
    }
    computeLength(*image);
    checkPixels(*image);
    if (image->dataLength > 0 && image->refusal().empty() && obj::isStream(xobject)) {
        image->source = jpx ? shared.jpxObjects() : shared.streamObjects();
    }
    // After its own attributes, before its mask's: a rebuild while the mask is read does not
    // change what the image was made from.
    image->fromRebuiltTable = shared.tableRebuilt();
    if (!mask) {
        attachAlphaMask(*image, shared, dict, resources);
    }
    return image;
}

}  // namespace

std::unique_ptr<ImageElement> readImageXObject(ImageSharing& shared, pdf_obj* xobject,
                                               pdf_obj* resources) {
    return readXObject(shared, xobject, resources, false);
}

std::unique_ptr<ImageElement> readInlineImage(ImageSharing& shared, pdf_obj* dict,
                                              pdf_obj* resources, fz_image* loaded) {
    auto image = std::make_unique<ImageElement>();
    image->external = false;
    if (auto space = readCommonAttributes(*image, shared, dict, resources)) {
        image->colorSpace = shared.colorSpace(std::move(*space), false);
    }
    computeLength(*image);
    checkPixels(*image);
    if (image->dataLength > 0 && image->refusal().empty() && loaded != nullptr) {
        image->source = makeInlineSource(loaded);
    }
    return image;
}

}  // namespace viewer::pdf
