#include "plugin/writers/TiffModel.h"

#include "plugin/images/RowLength.h"

TiffModel tiffModel(const PageImage& image, ImageModel model) {
    const auto bpc = static_cast<std::uint16_t>(image.bitsPerComponent);
    const auto components = static_cast<std::uint32_t>(image.componentCount());
    TiffModel m{model, kTiffBlackIsZero, bpc, components, TiffRows::AsStored, 0, false, 0, 0};
    switch (model) {
        case ImageModel::Gray:
            m.photometric = kTiffBlackIsZero;
            break;
        case ImageModel::RGB:
            m.photometric = kTiffRGB;
            break;
        case ImageModel::CMYK:
            m.photometric = kTiffSeparated;
            break;
        case ImageModel::Lab:
            m = {model, kTiffCIELab, 8, 3, TiffRows::Lab, 0, false, 0, 0};
            break;
        case ImageModel::Separation:
            m = {model, kTiffBlackIsZero, 8, 1, TiffRows::InvertedGray, 0, false, 0, 0};
            break;
        case ImageModel::IndexedRGB:
            m.photometric = kTiffPalette;
            m.tableEntryBytes = 3;
            break;
        case ImageModel::IndexedCMYK:
            m = {model, kTiffSeparated, 8, 4, TiffRows::TableEntries, 4, false, 0, 0};
            break;
        case ImageModel::IndexedLab:
            m = {model, kTiffCIELab, 8, 3, TiffRows::TableEntries, 3, false, 0, 0};
            break;
        case ImageModel::IndexedOther: {
            // The base's components through the table: gray for one, separations otherwise.
            const int entry = tableEntryBytes(image, model);
            const auto samples = static_cast<std::uint32_t>(entry);
            m = {model,
                 entry == 1 ? kTiffBlackIsZero : kTiffSeparated,
                 8,
                 samples,
                 TiffRows::TableEntries,
                 entry,
                 entry != 1,
                 0,
                 0};
            break;
        }
        case ImageModel::IndexedGray:
        case ImageModel::IndexedSeparation:
            // Gray levels or tints through the table; tints are inverted as a Separation
            // image's samples are (by the writer, row by row).
            m = {model, kTiffBlackIsZero, 8, 1, TiffRows::TableEntries, 1, false, 0, 0};
            break;
        case ImageModel::IndexedInks: {
            // Ink amounts through the table, stored as a DeviceN image's samples are.
            const int entry = tableEntryBytes(image, model);
            m = {model,
                 entry == 1 ? kTiffWhiteIsZero : kTiffSeparated,
                 8,
                 static_cast<std::uint32_t>(entry),
                 TiffRows::TableEntries,
                 entry,
                 entry != 1,
                 0,
                 0};
            break;
        }
        case ImageModel::Other:
            // Colour models with no TIFF counterpart (DeviceN and the like) hold ink amounts:
            // one channel as WhiteIsZero, several as separations that are not CMYK.
            m.photometric = components == 1 ? kTiffWhiteIsZero : kTiffSeparated;
            m.inks = components != 1;
            break;
    }
    measureTiffRows(image, m);
    return m;
}

void measureTiffRows(const PageImage& image, TiffModel& model) {
    model.rowBytes = packedRowLength(image.width, model.samplesPerPixel, model.bitsPerSample);
    model.dataLength = saturatingProduct(model.rowBytes, static_cast<std::uint64_t>(image.height));
}
