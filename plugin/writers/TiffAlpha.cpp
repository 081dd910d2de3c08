#include "plugin/writers/TiffAlpha.h"

#include <algorithm>

#include "plugin/writers/TiffRowConversion.h"

namespace {

// Rows that are converted or looked up in a table come out as bytes, so only samples stored as
// they are can stay at 16 bits.
bool sixteenBits(const TiffModel& stored) {
    return stored.rows == TiffRows::AsStored && stored.bitsPerSample == 16;
}

// The matte is given in the colour space's own components, which these models store as they
// are (scaled to the depth); the others' stored values are not the components.
bool mattable(const TiffModel& stored) {
    return stored.rows == TiffRows::AsStored && stored.photometric != kTiffPalette;
}

// The colour of each pixel of an unpacked row as 8-bit values, as the file without alpha
// stores it (or, for a palette image, its entries).
void colourRow(const std::uint8_t* u, const PageImage& image, const TiffModel& stored,
               const std::vector<std::uint8_t>& table, std::uint32_t colours, std::uint8_t* out) {
    const auto width = static_cast<std::size_t>(image.width);
    if (stored.rows != TiffRows::AsStored) {
        convertTiffRow(u, image, stored, table, out);
    } else if (stored.photometric == kTiffPalette) {
        for (std::size_t x = 0; x < width; ++x) {
            std::copy_n(&table[u[x] * 3u], 3, &out[x * 3]);
        }
    } else {
        const std::uint8_t scale = image.sampleScale();
        for (std::size_t i = 0; i < width * colours; ++i) {
            out[i] = static_cast<std::uint8_t>(u[i] * scale);
        }
    }
}

}  // namespace

bool tiffTakesAlpha(const PageImage& image, const TiffModel& stored) {
    // The writer's limits: every offset of the file is a LONG, and no row it reads may pass
    // the row buffers' bound.
    constexpr std::uint64_t kMaxFileLength = 0xFFFFFFFFull;
    // The strict comparison leaves room for one more sample. Data length and row buffers are
    // tested without the alpha, so they rule out just the images that would be refused anyway; the
    // growth caused by the alpha is not judged here.
    return !stored.inks && stored.samplesPerPixel < kMaxTiffSamplesPerPixel &&
           stored.dataLength <= kMaxFileLength &&
           checkRowBuffers(image, ImageRows::Samples::Packed, 0) == kSaveWritten;
}

TiffModel tiffModelWithAlpha(const PageImage& image, const TiffModel& stored) {
    TiffModel m = stored;
    if (m.photometric == kTiffPalette) {
        m.photometric = kTiffRGB;
        m.samplesPerPixel = 3;
    }
    m.bitsPerSample = sixteenBits(stored) ? 16 : 8;
    m.samplesPerPixel += 1;
    measureTiffRows(image, m);
    return m;
}

ImageRows::Samples tiffAlphaSamples(const TiffModel& stored) {
    return sixteenBits(stored) ? ImageRows::Samples::Packed : ImageRows::Samples::Unpacked;
}

void addExtraSamplesEntry(std::vector<TiffEntry>& entries) {
    TiffEntry entry{kTagExtraSamples, kTiffShort, 1, kExtraSampleUnassociatedAlpha, {}, 0};
    // Readers expect ascending tags. The entries must already be sorted: 338 then lands after
    // ColorMap (320) and before the Photoshop resources (34377).
    const auto at =
        std::upper_bound(entries.begin(), entries.end(), entry.tag,
                         [](std::uint16_t tag, const TiffEntry& other) { return tag < other.tag; });
    entries.insert(at, std::move(entry));
}

void writeImageDataWithAlpha(RowSink& file, ImageRows& rows, AlphaMask& alpha,
                             const PageImage& image, const TiffModel& stored,
                             const TiffModel& withAlpha, bool littleEndian) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::uint32_t colours = withAlpha.samplesPerPixel - 1;
    const bool wide = withAlpha.bitsPerSample == 16;
    // A matte short of the components would undo some of a pixel's colour and not the rest.
    const bool unblend = mattable(stored) && alpha.matte().size() >= colours;
    std::vector<std::uint8_t> table;
    // The table is read once, ahead of the row loop. A palette image needs it although its rows
    // are AsStored, because here its indices are replaced by colours.
    if (stored.photometric == kTiffPalette) {
        table = readPaddedColorTable(image, 3);
    } else if (stored.rows == TiffRows::TableEntries) {
        table = readPaddedColorTable(image, stored.tableEntryBytes);
    }
    std::vector<std::uint8_t> colour(width * colours * (wide ? 2 : 1));
    std::vector<std::uint8_t> out(static_cast<std::size_t>(withAlpha.rowBytes));

    // The image and the mask are each read forward one row per pass, so neither read may be
    // skipped or repeated, or colour and alpha would drift apart.
    for (std::int32_t y = 0; y < image.height; ++y) {
        if (wide) {
            std::copy_n(rows.readPacked(), colour.size(), colour.begin());
        } else {
            colourRow(rows.readUnpacked(), image, stored, table, colours, colour.data());
        }
        const std::uint8_t* a = alpha.nextRow();
        // The matte is undone while the colours are still packed together without alpha and, at 16
        // bits, still big-endian.
        if (unblend) {
            wide ? alpha.unblend16(colour.data(), width, static_cast<int>(colours))
                 : alpha.unblend(colour.data(), width, static_cast<int>(colours));
        }
        if (wide) {
            // The host gives 16-bit samples big-endian; the alpha is widened to 16 bits.
            const std::size_t pixel = 2 * (colours + 1);
            for (std::size_t x = 0; x < width; ++x) {
                std::uint8_t* p = &out[x * pixel];
                std::copy_n(&colour[x * 2 * colours], 2 * colours, p);
                // The same byte twice multiplies the alpha by 257, so 255 becomes 65535 and full
                // opacity stays full.
                p[2 * colours] = a[x];
                p[2 * colours + 1] = a[x];
                if (littleEndian) {
                    // Swapping goes sample by sample, and comes last because the matte step has to
                    // see the host's byte order.
                    for (std::size_t i = 0; i < pixel; i += 2) {
                        std::swap(p[i], p[i + 1]);
                    }
                }
            }
        } else {
            for (std::size_t x = 0; x < width; ++x) {
                // With three colours a pixel takes four bytes: pixel 2 starts at byte 8 and its
                // alpha is byte 11.
                std::copy_n(&colour[x * colours], colours, &out[x * (colours + 1)]);
                out[x * (colours + 1) + colours] = a[x];
            }
        }
        file.write(out.data(), static_cast<std::uint32_t>(out.size()));
    }
}
