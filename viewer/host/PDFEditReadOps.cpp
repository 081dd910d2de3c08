// PDFEditRead: the element tree of a page's content, image attributes and samples, and
// colour spaces.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "sdk/HostException.h"
#include "viewer/host/HostApp.h"
#include "viewer/host/HostOps.h"
#include "viewer/host/RecordedFailures.h"
#include "viewer/pdf/ContentWalker.h"
#include "viewer/pdf/IccProfileSource.h"
#include "viewer/pdf/ImageReader.h"

namespace viewer::hostops {

namespace {

// Turns a content handle into a reference for the entry point named by op. Null is refused here,
// so callers can use the result without testing it.
pdf::PageContent& requiredContent(PDEContent content, const char* op) {
    if (content == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no content");
    }
    return *fromHandle(content);
}

pdf::Element& requiredElement(PDEObject object, const char* op) {
    if (object == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no element");
    }
    return *fromHandle(object);
}

// The kind is tested before the downcast, which is valid only for an element that really is an
// image. Both failures raise kASErrBadParameter, so a wrong handle reads as a caller's mistake,
// not as a damaged PDF.
const pdf::ImageElement& requiredImage(PDEObject object, const char* op) {
    pdf::Element& e = requiredElement(object, op);
    if (e.kind != pdf::ElementKind::Image) {
        throw ASException(kASErrBadParameter, std::string(op) + ": not an image");
    }
    return static_cast<const pdf::ImageElement&>(e);
}

const pdf::FormElement& requiredForm(PDEObject object, const char* op) {
    pdf::Element& e = requiredElement(object, op);
    if (e.kind != pdf::ElementKind::Form) {
        throw ASException(kASErrBadParameter, std::string(op) + ": not a form");
    }
    return static_cast<const pdf::FormElement&>(e);
}

// PDEImageGetColorSpace returns null for a stencil, for example. A plug-in that passes that null
// on to one of the colour space queries gets this exception.
const pdf::ColorSpaceDesc& requiredSpace(PDEColorSpace space, const char* op) {
    if (space == nullptr) {
        throw ASException(kASErrBadParameter, std::string(op) + ": no colour space");
    }
    return *fromHandle(space);
}

// 16.16 covers +-32768 points; larger values saturate.
ASFixed toFixed(double value) {
    // NaN would pass through the clamp below unchanged, since every comparison with it is false,
    // and converting it to an integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    // Scaled and clamped as a double, because the conversion to ASFixed is defined only for values
    // in its range: 1.5 becomes 98304, while 40000 scales to 2621440000 and is held at the
    // maximum.
    double scaled = std::clamp(std::round(value * 65536.0),
                               static_cast<double>(std::numeric_limits<ASFixed>::min()),
                               static_cast<double>(std::numeric_limits<ASFixed>::max()));
    return static_cast<ASFixed>(scaled);
}

// An absent name, such as the base family of a space that has no base, becomes ASAtomNull instead
// of an atom for the empty string.
ASAtom atomOf(const std::string& text) {
    return text.empty() ? ASAtomNull : HostApp::instance().atoms().intern(text);
}

// Runs an operation on an image element. The plug-in skips an image when such an operation
// raises, so the host records why before the error leaves; PDF-layer failures become the
// host's exception on the way.
template <typename F>
auto reportedFor(PDEObject image, F&& f) {
    auto skipped = [&](const std::string& reason) {
        // A mask that cannot be read costs its image the alpha channel, not the image.
        const pdf::Element* e = fromHandle(image);
        // The handle is checked only inside f, so a null or non-image element can get this far
        // when that check fails. Hence the tests for null and for the kind before the cast.
        const bool mask = e != nullptr && e->kind == pdf::ElementKind::Image &&
                          static_cast<const pdf::ImageElement*>(e)->maskOf() != nullptr;
        HostApp::instance().imageProblem(
            e, mask ? ProblemRecord::Kind::Damaged : ProblemRecord::Kind::Skipped,
            mask ? reason + "; the file has no alpha channel" : reason);
    };
    return recordingFailures(f, skipped, "its data need more memory than there is");
}

void readAttrs(const pdf::ImageElement& img, PDEImageAttrs* attrs, ASUns32 attrsSize) {
    // attrsSize is the size of the caller's record. A smaller one is refused before anything is
    // written; a larger one is accepted, and only its first sizeof(PDEImageAttrs) bytes are
    // filled.
    if (attrs == nullptr || attrsSize < sizeof(PDEImageAttrs)) {
        throw ASException(kASErrBadParameter, "PDEImageGetAttrs: record too small");
    }
    // Built in a local record and copied out as the last step, so an exception on the way, from
    // interning the intent for instance, leaves the caller's record as it was.
    PDEImageAttrs out{};
    auto flag = [](bool on, PDEImageAttrFlags f) { return on ? static_cast<ASUns32>(f) : 0u; };
    out.flags = flag(img.external, kPDEImageExternal) | flag(img.stencil, kPDEImageIsMask) |
                flag(img.interpolate, kPDEImageInterpolate);
    out.width = img.width;
    out.height = img.height;
    out.bitsPerComponent = img.bitsPerComponent;
    // Each of the four pairs starts as 0 to 1, the range for a component whose decode the file
    // does not give.
    for (int i = 0; i < 4; ++i) {
        out.decode[2 * i] = 0;
        out.decode[2 * i + 1] = kASFixedOne;
    }
    if (!img.decode().empty()) {
        out.flags |= kPDEImageHasDecode;
        // The record has room for four pairs, so further values are dropped and missing ones keep
        // their defaults. A decode of [1 0] gives 65536, 0 and then three pairs of 0, 65536.
        std::size_t n = std::min<std::size_t>(img.decode().size(), 8);
        for (std::size_t i = 0; i < n; ++i) {
            out.decode[i] = toFixed(img.decode()[i]);
        }
    }
    out.intent = atomOf(img.intent());
    std::memcpy(attrs, &out, sizeof out);
}

}  // namespace

ASInt32 PDEContentGetNumElems(PDEContent content) {
    return static_cast<ASInt32>(requiredContent(content, "PDEContentGetNumElems").elements.size());
}

PDEElement PDEContentGetElem(PDEContent content, ASInt32 index) {
    auto& c = requiredContent(content, "PDEContentGetElem");
    if (index < 0 || static_cast<std::size_t>(index) >= c.elements.size()) {
        throw ASException(kASErrBadParameter,
                          "PDEContentGetElem: no element " + std::to_string(index));
    }
    // The element stays owned by the content. The handle must not be used after the page's last
    // PDPageReleasePDEContent, which lets the content go.
    return toHandle(c.elements[index].get());
}

ASInt32 PDEObjectGetType(PDEObject object) {
    // The enumerator's number is handed out as it stands, so changing the values of ElementKind
    // changes what plug-ins see.
    return static_cast<ASInt32>(requiredElement(object, "PDEObjectGetType").kind);
}

PDEContent PDEContainerGetContent(PDEContainer container) {
    pdf::Element& e = requiredElement(container, "PDEContainerGetContent");
    if (e.kind != pdf::ElementKind::Container) {
        throw ASException(kASErrBadParameter, "PDEContainerGetContent: not a container");
    }
    // The content is a member of the container element, so it lives as long as the element and
    // needs no release of its own.
    return toHandle(&static_cast<pdf::ContainerElement&>(e).content);
}

void PDEImageGetAttrs(PDEImage image, PDEImageAttrs* attrs, ASUns32 attrsSize) {
    // Noted before the handle is checked and the attributes are read, so a read that fails is
    // noted too. PDPageReleasePDEContent forgets these notes when the page's elements go.
    HostApp::instance().noteImageAttributesRead(fromHandle(image));
    reportedFor(image,
                [&] { readAttrs(requiredImage(image, "PDEImageGetAttrs"), attrs, attrsSize); });
}
void PDEElementGetMatrix(PDEElement element, ASFixedMatrix* matrix) {
    const auto& e = requiredElement(element, "PDEElementGetMatrix");
    if (matrix == nullptr) {
        throw ASException(kASErrBadParameter, "PDEElementGetMatrix: no matrix");
    }
    const auto& m = e.ctm;
    *matrix = {toFixed(m.a), toFixed(m.b), toFixed(m.c), toFixed(m.d), toFixed(m.e), toFixed(m.f)};
}

PDEColorSpace PDEImageGetColorSpace(PDEImage image) {
    return reportedFor(image, [&] {
        const auto& img = requiredImage(image, "PDEImageGetColorSpace");
        if (!img.colorSpace && !img.stencil && !img.refusal().empty()) {
            // The space was refused as damaged: the image is, rather than classified as unknown.
            throw ASException(kASErrBadPDF, img.refusal());
        }
        // The handle points into the image element and lasts no longer than it. Null means a
        // stencil, or an image without a space for which no refusal was recorded.
        return img.colorSpace ? toHandle(&*img.colorSpace) : nullptr;
    });
}

ASUns32 PDEImageGetDataLen(PDEImage image) {
    return reportedFor(image, [&] {
        const auto& img = requiredImage(image, "PDEImageGetDataLen");
        // The entry returns 32 bits. Without this test a length of exactly 4 GiB would be returned
        // as 0.
        if (img.dataLength > std::numeric_limits<ASUns32>::max()) {
            throw ASException(kASErrTooLarge, "its decoded data exceed 4 GiB");
        }
        return static_cast<ASUns32>(img.dataLength);
    });
}

ASStm PDEImageGetDataStm(PDEImage image, ASUns32) {
    return reportedFor(image, [&] {
        const auto& img = requiredImage(image, "PDEImageGetDataStm");
        AVDoc doc = HostApp::instance().activeDoc();
        // With a decode-ahead pool the samples are asked of it, where decodeAheadFrom may have
        // scheduled this image already; without one, or with no active document, the image opens
        // its own samples. The stream record is allocated here and passes to the caller.
        pdf::DecodeAhead* ahead = doc != nullptr ? doc->pdDoc.decodeAhead.get() : nullptr;
        return new ASStmRec{ahead != nullptr ? ahead->open(img) : img.openSamples(), &img};
    });
}

ASAtom PDEColorSpaceGetName(PDEColorSpace space) {
    return atomOf(requiredSpace(space, "PDEColorSpaceGetName").family);
}

ASInt32 PDEColorSpaceGetNumComps(PDEColorSpace space) {
    return requiredSpace(space, "PDEColorSpaceGetNumComps").components;
}

ASAtom PDEColorSpaceGetBase(PDEColorSpace space) {
    return atomOf(requiredSpace(space, "PDEColorSpaceGetBase").baseFamily);
}

ASInt32 PDEColorSpaceGetBaseNumComps(PDEColorSpace space) {
    return requiredSpace(space, "PDEColorSpaceGetBaseNumComps").baseComponents;
}

ASInt32 PDEColorSpaceGetHiVal(PDEColorSpace space) {
    return requiredSpace(space, "PDEColorSpaceGetHiVal").hival;
}

// The caller must provide room for (hival + 1) * baseComponents bytes, as no size is passed to
// check against. It can work this out from PDEColorSpaceGetHiVal and PDEColorSpaceGetBaseNumComps.
void PDEColorSpaceGetCTable(PDEColorSpace space, ASUns8* table) {
    const auto& cs = requiredSpace(space, "PDEColorSpaceGetCTable");
    if (table == nullptr) {
        throw ASException(kASErrBadParameter, "PDEColorSpaceGetCTable: no buffer");
    }
    // Exactly (hival + 1) entries of the base's components, whatever the file held.
    std::size_t length =
        cs.hival < 0 ? 0 : static_cast<std::size_t>(cs.hival + 1) * cs.baseComponents;
    // With hival 3 and a base of 3 components the length is 12. If the file held 10 bytes, those
    // are copied and the last 2 are zeroed; bytes past the 12th are ignored.
    std::size_t have = std::min(length, cs.table.size());
    std::memcpy(table, cs.table.data(), have);
    std::memset(table + have, 0, length - have);
}

// The images inside a form that cannot be walked are not written: the host records why,
// against the page being read, before the error leaves.
PDEContent PDEFormGetContent(PDEForm form) {
    // Checked outside recordingFailures, so a wrong handle raises its error without being recorded
    // as a form problem.
    const auto& f = requiredForm(form, "PDEFormGetContent");
    auto skipped = [&](const std::string& reason) {
        HostApp::instance().formProblem(f.objectNumber,
                                        "a form it draws cannot be read: " + reason);
    };
    HostApp::instance().noteFormEntered();
    return recordingFailures(
        [&] {
            // Must be asked before formContent, which walks the form if needed and would make the
            // answer true every time. Only a first walk is noted: it can put new images before
            // ones already numbered, while entering the form again changes nothing.
            const bool walked = pdf::walkedFormContent(f) != nullptr;
            PDEContent content = toHandle(&pdf::formContent(f));
            if (!walked) {
                HostApp::instance().noteFormWalked();
            }
            return content;
        },
        skipped, "its content needs more memory than there is");
}

// This is the form's own matrix. The one in force where the form is drawn is the element's ctm,
// from PDEElementGetMatrix.
void PDEFormGetMatrix(PDEForm form, ASFixedMatrix* matrix) {
    const auto& f = requiredForm(form, "PDEFormGetMatrix");
    if (matrix == nullptr) {
        throw ASException(kASErrBadParameter, "PDEFormGetMatrix: no matrix");
    }
    const auto& m = f.matrix;
    *matrix = {toFixed(m.a), toFixed(m.b), toFixed(m.c), toFixed(m.d), toFixed(m.e), toFixed(m.f)};
}

// Returns the whole length of the profile even when less was copied, so a caller can pass a null
// buffer to learn the size first. For a profile of 3000 bytes and a buffer of 1000, 1000 bytes are
// copied and 3000 is returned. 0 means there is no usable profile.
ASUns32 PDEImageGetICCProfile(PDEImage image, ASUns8* buffer, ASUns32 bufferSize) {
    const auto& img = requiredImage(image, "PDEImageGetICCProfile");
    if (!img.colorSpace || !img.colorSpace->iccProfile) {
        return 0;
    }
    const pdf::IccProfile& profile = img.colorSpace->iccProfile->profile();
    if (!profile.refusal.empty()) {
        // The image is still written whole, without the profile: its colours then mean what
        // the space's device family means, as a reader that ignores the profile shows them.
        // Its samples are all there, so this is told, not counted as damage.
        HostApp::instance().imageProblem(fromHandle(image), ProblemRecord::Kind::Noted,
                                         profile.refusal + "; the file carries no profile");
        return 0;
    }
    const auto length = static_cast<ASUns32>(profile.bytes.size());  // at most 64 MiB
    if (buffer != nullptr) {
        std::memcpy(buffer, profile.bytes.data(), std::min(length, bufferSize));
    }
    return length;
}

// The mask is an image element itself, so its handle goes through the same entries for attributes
// and samples. Failures there are recorded by reportedFor as damage to the alpha channel, not as a
// skipped image.
PDEImage PDEImageGetAlphaMask(PDEImage image) {
    const auto& img = requiredImage(image, "PDEImageGetAlphaMask");
    if (!img.alphaMask()) {
        return nullptr;
    }
    const pdf::ImageElement& mask = *img.alphaMask();
    // A mask of no size, or of a depth samples do not come in, gives no alpha: said here, or
    // the file would look like that of an image without a mask.
    if (pdf::decodedDataLength(mask.width, mask.height, 1, mask.bitsPerComponent) == 0) {
        HostApp::instance().imageProblem(&mask, ProblemRecord::Kind::Damaged,
                                         "it is " + std::to_string(mask.width) + " x " +
                                             std::to_string(mask.height) + " pixels of " +
                                             std::to_string(mask.bitsPerComponent) +
                                             " bits per component; the file has no alpha channel");
        return nullptr;
    }
    return toHandle(&mask);
}

ASInt32 PDEImageGetMatte(PDEImage mask, ASFixed* values, ASInt32 count) {
    const auto& img = requiredImage(mask, "PDEImageGetMatte");
    const auto n = static_cast<ASInt32>(img.matte().size());  // at most 32
    // Null values make this a query for the count. Otherwise at most count values are written, and
    // none for a negative count, but the full number is still returned: 3 matte values with a
    // count of 2 write two and return 3.
    for (ASInt32 i = 0; values != nullptr && i < std::min(n, count); ++i) {
        values[i] = toFixed(img.matte()[static_cast<std::size_t>(i)]);
    }
    return n;
}

}  // namespace viewer::hostops
