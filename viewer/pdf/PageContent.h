// A page's content as the host presents it to plug-ins: a tree of elements in drawing order.
// Images carry their placement and everything needed to stream their decoded samples;
// marked-content sequences become containers; form XObjects are elements of their own whose
// content is walked only when asked for (formContent); text, paths, shadings and the rest are
// "other" elements.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/pdf/MemoryBudget.h"

namespace viewer::pdf {

enum class ElementKind : int {
    Text = 1,
    Path = 2,
    Image = 3,
    Form = 4,
    Shading = 5,
    Other = 6,
    Container = 12,
};

// x' = a x + c y + e, y' = b x + d y + f (PDF's order).
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
};

class IccProfileSource;  // reads an ICCBased space's profile on demand (IccProfileSource.h)

struct ColorSpaceDesc {
    std::string family;      // "DeviceGray", "ICCBased", "Indexed", "Separation", "DeviceN", ...
    int components = 0;      // per sample; 1 for Indexed and Separation
    std::string baseFamily;  // Indexed: the base space's family
    int baseComponents = 0;  // Indexed: components of the base
    int hival = -1;          // Indexed: highest index
    std::vector<std::uint8_t> table;  // Indexed: (hival + 1) * baseComponents bytes, zero-padded
    // ICCBased, or Indexed over ICCBased: the profile stream's object number, 0 when none.
    int iccObject = 0;
    // The profile of iccObject, for the spaces of a document's image XObjects; null otherwise.
    std::shared_ptr<const IccProfileSource> iccProfile;
};

// Decoded samples of one image, rows top to bottom, packed as PDF stores them (MSB first, rows
// padded to whole bytes). It always delivers exactly the image's dataLength bytes: data that
// decode short are padded with zeros, data beyond the length are not delivered.
class SampleStream {
  public:
    virtual ~SampleStream() = default;
    // Reads up to n bytes; returns fewer only at the end of the data.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t n) = 0;
    // Why the bytes delivered so far are not all the image's own (its data ended early or
    // stopped decoding, and zeros stand for the rest); empty while they are.
    virtual std::string damage() const { return {}; }
};

struct PageContent;

struct Element {
    explicit Element(ElementKind k) : kind(k) {}
    virtual ~Element() = default;
    ElementKind kind;
    Matrix ctm;  // the CTM where the element is drawn
};

class ImageSource;  // how the samples are reached; private to the PDF layer

using FilterChain = std::vector<std::string>;  // a /Filter chain, outermost first

struct ImageElement;

// What few images have, kept out of line so that a page of many plain images stays small.
struct ImageDetails {
    std::vector<float> decode;  // the /Decode array
    std::string intent;         // /Intent
    std::string refusal;        // why the samples are refused
    std::shared_ptr<const ImageElement> alphaMask;
    std::vector<float> matte;
    const ImageElement* maskOf = nullptr;
};

struct ImageElement : Element {
    ImageElement() : Element(ElementKind::Image) {}

    bool external = false;  // an image XObject (false for inline image data)
    bool stencil = false;   // /ImageMask true
    bool interpolate = false;
    bool refusedByLimit = false;  // the refusal is a decoding limit, not damage
    int width = 0;
    int height = 0;
    int bitsPerComponent = 0;
    int objectNumber = 0;  // of an image XObject; 0 for inline data
    // Made after MuPDF rebuilt the document's cross-reference table (SecondHandle.h): its
    // object is read through a handle whose table is rebuilt too, the others through one whose
    // table is the file's own.
    bool fromRebuiltTable = false;
    std::uint64_t dataLength = 0;    // ceil(width * components * bpc / 8) * height
    std::uint64_t storedLength = 0;  // the stream's /Length: bytes as stored
    // Absent for a stencil mask. Images of the same space on a page share one description,
    // which nothing changes once the page's tree is built.
    std::shared_ptr<const ColorSpaceDesc> colorSpace;
    std::shared_ptr<const FilterChain> filterChain;  // shared like colorSpace; null for none
    std::shared_ptr<const ImageSource> source;

    const FilterChain& filters() const { return filterChain ? *filterChain : kNoFilters; }
    // The /Decode array, empty when absent; /Intent, empty when absent.
    const std::vector<float>& decode() const { return details().decode; }
    const std::string& intent() const { return details().intent; }
    // Why the samples are refused (a damaged colour space, a limit passed); openSamples then
    // throws it. Empty for an image whose samples can be read.
    const std::string& refusal() const { return details().refusal; }
    // The image that gives this one its transparency: its /SMask, else its /Mask when that is
    // a stencil mask image; null when it has none. A mask's own masks are not read.
    const std::shared_ptr<const ImageElement>& alphaMask() const { return details().alphaMask; }
    const std::vector<float>& matte() const { return details().matte; }  // a soft mask's /Matte
    const ImageElement* maskOf() const { return details().maskOf; }      // for a mask: its image
    // For the PDF layer while it builds the element: made on first use.
    ImageDetails& editDetails();
    bool hasDetails() const { return details_.held != nullptr; }  // the block is on the heap

    // Opens the decoded samples; throws PdfError when they cannot be decoded at all, and
    // PdfLimitError when the image is refused or decoding it needs more than the memory budget.
    std::unique_ptr<SampleStream> openSamples() const;

  private:
    static const FilterChain kNoFilters;
    static const ImageDetails kNoDetails;
    const ImageDetails& details() const { return details_.held ? *details_.held : kNoDetails; }

    // A copy of the element copies its details.
    struct OwnedDetails {
        OwnedDetails() = default;
        OwnedDetails(const OwnedDetails& other)
            : held(other.held ? std::make_unique<ImageDetails>(*other.held) : nullptr) {}
        OwnedDetails& operator=(const OwnedDetails& other) {
            held = other.held ? std::make_unique<ImageDetails>(*other.held) : nullptr;
            return *this;
        }
        OwnedDetails(OwnedDetails&&) = default;
        OwnedDetails& operator=(OwnedDetails&&) = default;
        std::unique_ptr<ImageDetails> held;  // null while the image has none
    };
    OwnedDetails details_;
};

struct FormContents;  // the contents of the forms a page draws, walked on first use

struct PageContent {
    std::vector<std::unique_ptr<Element>> elements;
    MemoryCharge charge;  // a page's whole tree counts against the memory budget (top level)
    // A page's top level only: the forms its tree draws, owned with it.
    std::shared_ptr<FormContents> forms;
};

class FormSource;  // where a form's content comes from; private to the PDF layer

// A form XObject drawn with Do. Its content (formContent) is walked the first time it is
// asked for and kept with the page, one for every draw of the same form: a form drawn a
// thousand times, or one that draws itself, is walked once.
struct FormElement : Element {
    FormElement() : Element(ElementKind::Form) {}
    Matrix matrix;  // the form's /Matrix: form space to the space it is drawn in
    int objectNumber = 0;
    std::shared_ptr<const FormSource> source;
};

struct ContainerElement : Element {
    ContainerElement() : Element(ElementKind::Container) {}
    std::string tag;  // the marked-content tag (BMC/BDC operand)
    PageContent content;
};

}  // namespace viewer::pdf
