#include "viewer/pdf/ColorSpaceReader.h"

#include <algorithm>
#include <string>

#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

namespace {

namespace obj = objects;

// Named spaces may refer to other named spaces; a loop in a broken file must end.
constexpr int kMaxDepth = 8;

// PDF allows no colour space more than 32 components; a larger count is damage, and believing
// it would size tables and sample streams by a number the file chose.
constexpr int kMaxComponents = 32;

int checkedComponents(const std::string& family, int count) {
    if (count > kMaxComponents) {
        throw PdfError("the " + family + " colour space claims " + std::to_string(count) +
                       " components (PDF allows at most " + std::to_string(kMaxComponents) + ")");
    }
    return count;
}

int familyComponents(const std::string& family) {
    if (family == "DeviceGray" || family == "CalGray" || family == "Indexed" ||
        family == "Separation") {
        return 1;
    }
    if (family == "DeviceRGB" || family == "CalRGB" || family == "Lab") {
        return 3;
    }
    if (family == "DeviceCMYK") {
        return 4;
    }
    return 0;
}

bool isDeviceFamily(const std::string& family) {
    return family == "DeviceGray" || family == "DeviceRGB" || family == "DeviceCMYK" ||
           family == "Pattern";
}

ColorSpaceDesc describe(pdf_obj* space, pdf_obj* resources, int depth);

ColorSpaceDesc describeName(const std::string& rawName, pdf_obj* resources, int depth) {
    std::string family = expandColorSpaceName(rawName);
    if (isDeviceFamily(family)) {
        ColorSpaceDesc desc;
        desc.family = family;
        desc.components = familyComponents(family);
        return desc;
    }
    pdf_obj* named = obj::get(obj::get(resources, "ColorSpace"), rawName.c_str());
    if (named == nullptr || depth >= kMaxDepth) {
        ColorSpaceDesc desc;  // a family named without its parameters, or nothing at all
        if (familyComponents(family) > 0) {
            desc.family = family;
            desc.components = familyComponents(family);
        }
        return desc;
    }
    return describe(named, resources, depth + 1);
}

// Exactly length bytes: what the table holds, zeros past its end. A stream is decoded only
// as far as the table reaches, so a small file cannot make it expand without bound.
std::vector<std::uint8_t> colorTable(pdf_obj* lookup, std::size_t length) {
    std::vector<std::uint8_t> table;
    if (obj::isString(lookup)) {
        table = obj::stringBytes(lookup);
    } else if (obj::isStream(lookup)) {
        try {
            table = obj::streamPrefix(lookup, length);
        } catch (const PdfError&) {
            table.clear();  // an unreadable table reads as black, like a short one
        }
    }
    table.resize(length, 0);
    return table;
}

void describeIndexed(ColorSpaceDesc& desc, pdf_obj* array, pdf_obj* resources, int depth) {
    desc.components = 1;
    ColorSpaceDesc base = describe(obj::arrayItem(array, 1), resources, depth + 1);
    desc.baseFamily = base.family;
    desc.baseComponents = std::max(0, base.components);
    desc.iccObject = base.family == "ICCBased" ? base.iccObject : 0;
    pdf_obj* hival = obj::arrayItem(array, 2);
    // PDF limits the highest index to 255; the table then holds at most 256 × 32 bytes.
    desc.hival = obj::isNumber(hival) ? std::clamp(obj::integer(hival), 0, 255) : 0;
    desc.table =
        colorTable(obj::arrayItem(array, 3), static_cast<std::size_t>(desc.hival + 1) *
                                                 static_cast<std::size_t>(desc.baseComponents));
}

int iccComponents(pdf_obj* stream, pdf_obj* resources, int depth) {
    pdf_obj* n = obj::get(stream, "N");
    if (obj::isNumber(n)) {
        return checkedComponents("ICCBased", std::max(0, obj::integer(n)));
    }
    pdf_obj* alternate = obj::get(stream, "Alternate");
    return alternate != nullptr ? describe(alternate, resources, depth + 1).components : 0;
}

ColorSpaceDesc describeArray(pdf_obj* array, pdf_obj* resources, int depth) {
    ColorSpaceDesc desc;
    auto head = obj::name(obj::arrayItem(array, 0));
    if (!head) {
        return desc;
    }
    desc.family = expandColorSpaceName(*head);
    if (desc.family == "Indexed") {
        describeIndexed(desc, array, resources, depth);
    } else if (desc.family == "ICCBased") {
        pdf_obj* profile = obj::arrayItem(array, 1);
        desc.components = iccComponents(profile, resources, depth);
        desc.iccObject = obj::isStream(profile) ? obj::objectNumber(profile) : 0;
    } else if (desc.family == "DeviceN") {
        pdf_obj* names = obj::arrayItem(array, 1);
        desc.components =
            checkedComponents("DeviceN", obj::isArray(names) ? obj::arrayLength(names) : 0);
    } else if (desc.family == "Pattern") {
        pdf_obj* under = obj::arrayItem(array, 1);
        desc.components = under != nullptr ? describe(under, resources, depth + 1).components : 0;
    } else {
        desc.components = familyComponents(desc.family);
    }
    return desc;
}

ColorSpaceDesc describe(pdf_obj* space, pdf_obj* resources, int depth) {
    if (depth > kMaxDepth) {
        return {};
    }
    if (auto spaceName = obj::name(space)) {
        return describeName(*spaceName, resources, depth);
    }
    if (obj::isArray(space)) {
        return describeArray(space, resources, depth);
    }
    return {};
}

}  // namespace

std::string expandColorSpaceName(const std::string& name) {
    if (name == "G") {
        return "DeviceGray";
    }
    if (name == "RGB") {
        return "DeviceRGB";
    }
    if (name == "CMYK") {
        return "DeviceCMYK";
    }
    if (name == "I") {
        return "Indexed";
    }
    return name;
}

ColorSpaceDesc describeColorSpace(pdf_obj* space, pdf_obj* resources) {
    return describe(space, resources, 0);
}

}  // namespace viewer::pdf
