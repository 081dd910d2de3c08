/*
 * Sorts an image's colour space into one of the models the writers work with, and decides from
 * that model whether the image can be written. imageModel() comes first; its result goes to
 * checkImage(), which tests dimensions, depth, component count and colour table entry size against
 * it. Once an indexed image has passed, tableEntryBytes() gives the entry size with which
 * readPaddedColorTable() fetches its table.
 */
#include "plugin/writers/ImageModel.h"

#include <algorithm>
#include <limits>

#include "plugin/render/Thumbnail.h"
#include "plugin/writers/ResourceBlock.h"
#include "sdk/HostCalls.h"

namespace {

// Largest base component count of an Indexed space accepted as a colour table.
constexpr int kMaxTableEntryBytes = 32;

// The ICC kind counts only when the space itself is ICCBased; for an Indexed space it is not
// looked at here.
bool isGray(ColorKind kind, ColorKind icc) {
    return kind == ColorKind::DeviceGray || kind == ColorKind::CalGray ||
           (kind == ColorKind::ICCBased && icc == ColorKind::DeviceGray);
}

// Any base other than gray or Separation falls to IndexedInks, whose entry size is the base's
// component count as the host reports it.
ImageModel otherIndexedModel(ColorKind base) {
    switch (base) {
        case ColorKind::DeviceGray:
        case ColorKind::CalGray:
            return ImageModel::IndexedGray;
        case ColorKind::Separation:
            return ImageModel::IndexedSeparation;
        default:
            return ImageModel::IndexedInks;
    }
}

}  // namespace

ImageModel imageModel(const ColorSpaceInfo& info) {
    const ColorKind icc = info.iccDeviceKind;
    if (isGray(info.kind, icc)) {
        return ImageModel::Gray;
    }
    // Must come before the switch, where an Unknown kind would end as Other and the base would be
    // lost.
    if (info.kind == ColorKind::Unknown && info.indexedOverOtherBase) {
        return otherIndexedModel(info.otherBaseKind);
    }
    switch (info.kind) {
        case ColorKind::DeviceRGB:
        case ColorKind::CalRGB:
            return ImageModel::RGB;
        case ColorKind::DeviceCMYK:
            return ImageModel::CMYK;
        case ColorKind::Lab:
            return ImageModel::Lab;
        case ColorKind::Separation:
            return ImageModel::Separation;
        case ColorKind::ICCBased:
            if (icc == ColorKind::DeviceRGB) {
                return ImageModel::RGB;
            }
            if (icc == ColorKind::DeviceCMYK) {
                return ImageModel::CMYK;
            }
            return ImageModel::Other;
        case ColorKind::Indexed:
            switch (info.baseKind) {
                case ColorKind::DeviceRGB:
                case ColorKind::CalRGB:
                    return ImageModel::IndexedRGB;
                case ColorKind::DeviceCMYK:
                    return ImageModel::IndexedCMYK;
                case ColorKind::Lab:
                    return ImageModel::IndexedLab;
                // Here the ICC kind is taken as that of the table's base. A gray profile has no
                // case of its own and gives IndexedOther, so its entry size is asked of the host.
                case ColorKind::ICCBased:
                    if (icc == ColorKind::DeviceRGB) {
                        return ImageModel::IndexedRGB;
                    }
                    if (icc == ColorKind::DeviceCMYK) {
                        return ImageModel::IndexedCMYK;
                    }
                    return ImageModel::IndexedOther;
                default:
                    return ImageModel::Other;
            }
        default:
            return ImageModel::Other;
    }
}

// Returns the bytes one colour takes in the table, one per base component, or 0 for a model
// without a table.
int tableEntryBytes(const PageImage& image, ImageModel model) {
    switch (model) {
        case ImageModel::IndexedRGB:
        case ImageModel::IndexedLab:
            return 3;
        case ImageModel::IndexedCMYK:
            return 4;
        case ImageModel::IndexedOther:
        case ImageModel::IndexedGray:
        case ImageModel::IndexedSeparation:
        case ImageModel::IndexedInks:
            return PDEColorSpaceGetBaseNumComps(image.colorSpaceInfo.colorSpace);
        default:
            return 0;
    }
}

// Clamps instead of wrapping: 2^32 × 2^32 would wrap to 0 and look small in a size comparison,
// whereas the maximum still compares as too large.
std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return product;
}

// kSaveWritten means the image may be written; every refusal is kSaveImageUnreadable. The host is
// asked for a base component count only after the cheaper tests have passed.
SaveResult checkImage(const PageImage& image, ImageModel model) {
    if (image.width <= 0 || image.height <= 0) {
        return kSaveImageUnreadable;
    }
    const int bpc = image.bitsPerComponent;
    if (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16) {
        return kSaveImageUnreadable;
    }
    const int components = image.componentCount();
    int expected = 0;  // 0: any positive count
    switch (model) {
        case ImageModel::Gray:
        case ImageModel::Separation:
            expected = 1;
            break;
        case ImageModel::RGB:
        case ImageModel::Lab:
            expected = 3;
            break;
        case ImageModel::CMYK:
            expected = 4;
            break;
        case ImageModel::IndexedRGB:
        case ImageModel::IndexedCMYK:
        case ImageModel::IndexedLab:
        case ImageModel::IndexedOther:
        case ImageModel::IndexedGray:
        case ImageModel::IndexedSeparation:
        case ImageModel::IndexedInks:
            expected = 1;
            // An index of 8 bits reaches 256 entries, which is all the padded table holds; 16-bit
            // indices could point past it.
            if (bpc > 8) {
                return kSaveImageUnreadable;
            }
            break;
        case ImageModel::Other:
            break;
    }
    // For Other, expected stays 0, so 5 components pass and 0 do not.
    if (components <= 0 || (expected != 0 && components != expected)) {
        return kSaveImageUnreadable;
    }
    switch (model) {
        case ImageModel::IndexedOther:
        case ImageModel::IndexedInks: {
            // The host's count becomes a buffer size later, so it is bounded here: at most 256 ×
            // 32 = 8192 bytes, and never a negative number turned into a huge unsigned one.
            const int entry = tableEntryBytes(image, model);
            if (entry <= 0 || entry > kMaxTableEntryBytes) {
                return kSaveImageUnreadable;
            }
            break;
        }
        case ImageModel::IndexedGray:
        case ImageModel::IndexedSeparation:
            // These models stand for a single base component, so any other count contradicts them.
            if (tableEntryBytes(image, model) != 1) {
                return kSaveImageUnreadable;
            }
            break;
        default:
            break;
    }
    return kSaveWritten;
}

int rowsToRead(const PageImage& image) {
    return std::max(image.height, 0);
}

// The result is 256 entries whatever the table's length, so any 8-bit index finds an entry. Four
// RGB colours fill 12 of the 768 bytes and the rest stay 0; a longer table is cut off. entryBytes
// must not be negative.
std::vector<std::uint8_t> readPaddedColorTable(const PageImage& image, int entryBytes) {
    std::vector<std::uint8_t> padded(256 * static_cast<std::size_t>(entryBytes), 0);
    const ColorTable table = image.colorSpaceInfo.readColorTable();
    std::copy_n(table.bytes.begin(), std::min(table.bytes.size(), padded.size()), padded.begin());
    return padded;
}
