/*
 * Picks the Photoshop mode for an image's colour model and works out its sizes. psdModel starts
 * from 8-bit gray with the image's own component count; the switch adjusts that, or replaces it
 * whole where channels come from colour-table entries instead of the single index. The sizes stay
 * zero until measurePsdRows runs, and keepSixteenBitDepth measures again if it raises the depth.
 */
#include "plugin/writers/PsdModel.h"

#include "plugin/images/RowLength.h"
#include "plugin/writers/PsdDepth.h"

PsdModel psdModel(const PageImage& image, ImageModel model) {
    const auto components = static_cast<std::uint32_t>(image.componentCount());
    PsdModel m{model, kPsdGrayscale, 8, components, PsdRows::Samples, false, 0, 0, 0};
    switch (model) {
        case ImageModel::Gray:
            // Gray of 2 or 4 bits stays at depth 8 with its samples scaled.
            if (image.bitsPerComponent == 1) {
                m.mode = kPsdBitmap;
                m.depth = 1;
                m.rows = PsdRows::Bitmap;
            }
            break;
        case ImageModel::Separation:
            m.inverted = true;
            break;
        case ImageModel::RGB:
            m.mode = kPsdRGB;
            break;
        case ImageModel::CMYK:
            m.mode = kPsdCMYK;
            m.inverted = true;
            break;
        case ImageModel::Lab:
            m.mode = kPsdLab;
            break;
        case ImageModel::IndexedRGB:
            m.mode = kPsdIndexed;
            m.rows = PsdRows::Indices;
            // Sizes the palette only: the file still has one channel, the index.
            m.tableEntryBytes = 3;
            break;
        case ImageModel::IndexedCMYK:
            m = {model, kPsdCMYK, 8, 4, PsdRows::TableEntries, true, 4, 0, 0};
            break;
        case ImageModel::IndexedLab:
            m = {model, kPsdLab, 8, 3, PsdRows::TableEntries, false, 3, 0, 0};
            break;
        case ImageModel::IndexedOther: {
            // The base's components through the table: gray for one, ink channels otherwise.
            const int entry = tableEntryBytes(image, model);
            // A one-byte entry is kept as gray, not inverted; 5-byte entries give five inverted
            // channels.
            m = {model,
                 entry == 1 ? kPsdGrayscale : kPsdMultichannel,
                 8,
                 static_cast<std::uint32_t>(entry),
                 PsdRows::TableEntries,
                 entry != 1,
                 entry,
                 0,
                 0};
            break;
        }
        case ImageModel::IndexedGray:
            m = {model, kPsdGrayscale, 8, 1, PsdRows::TableEntries, false, 1, 0, 0};
            break;
        case ImageModel::IndexedSeparation:
            // Tints through the table, inverted as a Separation image's samples are.
            m = {model, kPsdGrayscale, 8, 1, PsdRows::TableEntries, true, 1, 0, 0};
            break;
        case ImageModel::IndexedInks: {
            // Ink amounts through the table, stored as a DeviceN image's samples are.
            const int entry = tableEntryBytes(image, model);
            // Here a one-byte entry is inverted too: full ink, 255, is stored as 0.
            m = {model,
                 entry == 1 ? kPsdGrayscale : kPsdMultichannel,
                 8,
                 static_cast<std::uint32_t>(entry),
                 PsdRows::TableEntries,
                 true,
                 entry,
                 0,
                 0};
            break;
        }
        case ImageModel::Other:
            // No Photoshop mode matches (DeviceN and the like): the components are ink amounts,
            // kept as one inverted gray channel or as Multichannel spot channels.
            m.mode = components == 1 ? kPsdGrayscale : kPsdMultichannel;
            m.inverted = true;
            break;
    }
    measurePsdRows(image, m);
    // Must follow the switch, as it decides by the rows chosen there.
    keepSixteenBitDepth(image, m);
    return m;
}

void measurePsdRows(const PageImage& image, PsdModel& model) {
    // Channels are stored apart, so one sample per pixel: 10 pixels take 2 bytes at depth 1 and 20
    // at depth 16.
    model.rowBytes = packedRowLength(image.width, 1, model.depth);
    // Saturates so that an overflow cannot wrap to a small size that passes a limit.
    model.dataLength = saturatingProduct(saturatingProduct(model.rowBytes, model.channels),
                                         static_cast<std::uint64_t>(image.height));
}
