/*
 * Turns one unpacked image row into the bytes the TIFF stores, keeping no state between calls, so
 * the writer can reuse one output buffer for all rows.
 */
#include "plugin/writers/TiffRowConversion.h"

#include <algorithm>

void convertTiffRow(const std::uint8_t* u, const PageImage& image, const TiffModel& model,
                    const std::vector<std::uint8_t>& table, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::uint8_t scale = image.sampleScale();
    switch (model.rows) {
        case TiffRows::Lab:
            for (std::size_t x = 0; x < width; ++x) {
                out[3 * x] = static_cast<std::uint8_t>(u[3 * x] * scale);
                // The cast wraps modulo 256, giving the signed bytes CIELab stores for a and b:
                // 128 becomes 0, 0 becomes 0x80 (-128), 255 becomes 0x7F.
                out[3 * x + 1] = static_cast<std::uint8_t>(u[3 * x + 1] * scale - 128);
                out[3 * x + 2] = static_cast<std::uint8_t>(u[3 * x + 2] * scale - 128);
            }
            break;
        case TiffRows::InvertedGray:
            for (std::size_t x = 0; x < width; ++x) {
                out[x] = static_cast<std::uint8_t>(255 - u[x] * scale);
            }
            break;
        case TiffRows::TableEntries: {
            const auto e = static_cast<std::size_t>(model.tableEntryBytes);
            for (std::size_t x = 0; x < width; ++x) {
                // Indices are not checked here, so the table needs an entry for every sample
                // value; with 3-byte entries, index 5 copies table bytes 15 to 17.
                std::copy_n(&table[u[x] * e], e, &out[x * e]);
            }
            // Adjusts the copied entries in place, after the copy, because the table itself must
            // stay unchanged for later rows.
            if (model.model == ImageModel::IndexedLab) {
                for (std::size_t x = 0; x < width; ++x) {
                    out[3 * x + 1] = static_cast<std::uint8_t>(out[3 * x + 1] - 128);
                    out[3 * x + 2] = static_cast<std::uint8_t>(out[3 * x + 2] - 128);
                }
            } else if (model.model == ImageModel::IndexedSeparation) {
                for (std::size_t x = 0; x < width; ++x) {
                    out[x] = static_cast<std::uint8_t>(255 - out[x]);  // full tint is black
                }
            }
            break;
        }
        // writeImageData handles these rows from the packed data before it would call this.
        case TiffRows::AsStored:
            break;
    }
}
