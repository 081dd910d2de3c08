#include "plugin/writers/TiffWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/mfc/TemporaryFile.h"
#include "plugin/images/HostProgress.h"
#include "plugin/images/IccProfile.h"
#include "plugin/writers/ByteOrder.h"
#include "plugin/writers/EmbeddedThumbnail.h"
#include "plugin/writers/FileModel.h"
#include "plugin/writers/FileWriteBuffer.h"
#include "plugin/writers/IccEmbedding.h"
#include "plugin/writers/ImageRows.h"
#include "plugin/writers/RowSink.h"
#include "plugin/writers/TiffAlpha.h"
#include "plugin/writers/TiffDirectory.h"
#include "plugin/writers/TiffRowConversion.h"
#include "plugin/writers/TiffStrips.h"

namespace {

// Every offset and byte count of a TIFF file is a 32-bit LONG.
constexpr std::uint64_t kMaxTiffFileLength = 0xFFFFFFFFull;

// Header, entry count, the entries with their offsets assigned, and the 0 that ends the
// directory list. Returns the file length the layout adds up to.
std::uint64_t layOutHead(const std::vector<TiffEntry>& entries, ByteOrder order,
                         std::vector<std::uint8_t>& head) {
    // Out-of-line data starts after the 8-byte header, 2-byte count, 12 bytes per entry and 4-byte
    // end marker. With 12 entries that is 14 + 144 = 158.
    const auto n = static_cast<std::uint16_t>(entries.size());
    appendBytes(head, order == ByteOrder::LittleEndian ? "II" : "MM", 2);
    append16(head, 42, order);
    append32(head, 8, order);
    append16(head, n, order);
    std::uint64_t offset = 14 + 12 * std::uint64_t{n};
    for (const TiffEntry& entry : entries) {
        append16(head, entry.tag, order);
        append16(head, entry.type, order);
        if (entry.outOfLine()) {
            append32(head, entry.count, order);
            // This may cut off a large offset. The 64-bit sum is returned so that the caller can
            // refuse such a layout before the head is written.
            append32(head, static_cast<std::uint32_t>(offset), order);
            offset += entry.dataLength;
        } else if (!entry.data.empty()) {
            // Values of up to four bytes sit in the entry itself, at the front of the field and
            // padded with zeros.
            append32(head, entry.count, order);
            head.insert(head.end(), entry.data.begin(), entry.data.end());
            head.insert(head.end(), 4 - entry.data.size(), 0);
        } else if (entry.type == kTiffShort) {
            append32(head, 1, order);
            // A SHORT fills the first two bytes of the four-byte field in either byte order, so it
            // cannot be appended as a 32-bit value: big-endian readers would find 0.
            append16(head, static_cast<std::uint16_t>(entry.value), order);
            append16(head, 0, order);
        } else {
            append32(head, 1, order);
            append32(head, entry.value, order);
        }
    }
    append32(head, 0, order);
    return offset;
}

// 16-bit samples go to a little-endian file with their bytes exchanged.
bool swapsSamples(const TiffModel& model, ByteOrder order) {
    return model.rows == TiffRows::AsStored && model.bitsPerSample == 16 &&
           order == ByteOrder::LittleEndian;
}

// Whether rows are built in a row of their own rather than written as the stream gives them.
bool buildsRows(const TiffModel& model, ByteOrder order) {
    return model.rows != TiffRows::AsStored || swapsSamples(model, order);
}

// Rows go to a file buffer, or to the strips of a compressed image; each write is one row.
template <class Sink>
void writeImageData(Sink& file, ImageRows& rows, const PageImage& image, const TiffModel& model,
                    ByteOrder order, const std::vector<std::uint8_t>& table) {
    const auto rowBytes = static_cast<std::uint32_t>(model.rowBytes);
    const bool swap16 = swapsSamples(model, order);
    std::vector<std::uint8_t> out(buildsRows(model, order) ? rowBytes : 0);

    for (std::int32_t y = 0; y < image.height; ++y) {
        if (model.rows == TiffRows::AsStored) {
            const std::uint8_t* packed = rows.readPacked();
            if (!swap16) {
                file.write(packed, rowBytes);
                continue;
            }
            // The host delivers 16-bit samples big-endian, as a PDF stores them.
            for (std::uint32_t i = 0; i + 1 < rowBytes; i += 2) {
                out[i] = packed[i + 1];
                out[i + 1] = packed[i];
            }
            file.write(out.data(), rowBytes);
            continue;
        }

        convertTiffRow(rows.readUnpacked(), image, model, table, out.data());
        file.write(out.data(), rowBytes);
    }
}

// The image data, with each pixel's alpha sample when there is a mask.
template <class Sink>
void writeRows(Sink& file, ImageRows& rows, const PageImage& image, const TiffModel& stored,
               const TiffModel& model, ByteOrder order, const std::vector<std::uint8_t>& table,
               AlphaMask* alpha) {
    if (alpha != nullptr) {
        RowSinkOf<Sink> sink(file);
        writeImageDataWithAlpha(sink, rows, *alpha, image, stored, model,
                                order == ByteOrder::LittleEndian);
    } else {
        writeImageData(file, rows, image, model, order, table);
    }
}

// The file offset of each entry's out-of-line data (0 for the others), as layOutHead hands them.
std::vector<std::uint64_t> dataOffsets(const std::vector<TiffEntry>& entries) {
    std::vector<std::uint64_t> offsets(entries.size(), 0);
    // Must start and advance exactly as layOutHead does, or the patches would land on other data.
    std::uint64_t offset = 14 + 12 * std::uint64_t{entries.size()};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].outOfLine()) {
            offsets[i] = offset;
            offset += entries[i].dataLength;
        }
    }
    return offsets;
}

void writeAt(CFile& file, std::uint64_t offset, const std::vector<std::uint8_t>& bytes) {
    file.Seek(static_cast<std::int64_t>(offset), CFile::begin);
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// Compressed: the out-of-line values first (the thumbnail with its pixels 0), then the strips
// from dataEnd on (with an alpha mask, each pixel's alpha sample among them); then the strip
// offsets, byte counts and thumbnail pixels are put in place.
void writeCompressed(CFile& file, FileWriteBuffer& out, const std::vector<TiffEntry>& entries,
                     std::uint64_t dataEnd, ImageRows& rows, const PageImage& image,
                     const TiffModel& model, ByteOrder order, Compression compression,
                     const std::vector<std::uint8_t>& table, EmbeddedThumbnail* thumbnail,
                     AlphaMask* alpha, const TiffModel& stored) {
    for (const TiffEntry& entry : entries) {
        if (entry.outOfLine()) {
            out.write(entry.data.data(), entry.dataLength);
        }
    }
    TiffPredictor predictor;
    predictor.on = tiffUsesPredictor(model, compression);
    predictor.bitsPerSample = model.bitsPerSample;
    predictor.samplesPerPixel = model.samplesPerPixel;
    predictor.order = order;
    TiffStripSink strips(out, dataEnd, compression,
                         tiffStripLayout(model.rowBytes, static_cast<std::uint32_t>(image.height)),
                         predictor);
    writeRows(strips, rows, image, stored, model, order, table, alpha);
    strips.finish();
    out.flush();

    const std::vector<std::uint64_t> offsets = dataOffsets(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const TiffEntry& entry = entries[i];
        if (entry.tag == kTagStripOffsets || entry.tag == kTagStripByteCounts) {
            const std::vector<std::uint32_t>& values =
                entry.tag == kTagStripOffsets ? strips.offsets() : strips.byteCounts();
            std::vector<std::uint8_t> bytes;
            for (std::uint32_t v : values) {
                append32(bytes, v, order);
            }
            // One strip's value sits in the entry's own last field.
            writeAt(file, entry.outOfLine() ? offsets[i] : 8 + 2 + 12 * i + 8, bytes);
        } else if (entry.tag == kTagPhotoshopResources && thumbnail != nullptr) {
            // Rendered into the entry's own copy of the block, written with pixels 0 above.
            file.Seek(static_cast<std::int64_t>(offsets[i] + kThumbnailPixelsOffset), CFile::begin);
            file.Write(entry.data.data() + kThumbnailPixelsOffset,
                       static_cast<std::uint32_t>(thumbnail->pixelBytes()));
        }
    }
}

}  // namespace

SaveResult saveAsTiff(PageImage& image, std::string path, SaveFlags flags) {
    const auto [refused, stored, alpha, model] = chooseFileModel(
        image, flags, FormatModels<TiffModel>{tiffModel, tiffTakesAlpha, tiffModelWithAlpha});
    if (refused != kSaveWritten) {
        return refused;
    }
    if (model.samplesPerPixel > kMaxTiffSamplesPerPixel || model.dataLength > kMaxTiffFileLength) {
        return kSaveImageTooLarge;
    }
    const ByteOrder order =
        (flags & kSaveLittleEndian) ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
    const ImageRows::Samples samples = alpha ? tiffAlphaSamples(stored)
                                       : model.rows == TiffRows::AsStored
                                           ? ImageRows::Samples::Packed
                                           : ImageRows::Samples::Unpacked;
    if (const SaveResult refused =
            checkRowBuffers(image, samples, alpha || buildsRows(model, order) ? model.rowBytes : 0);
        refused != kSaveWritten) {
        return refused;
    }

    hostProgress().start(rowsToRead(image));
    std::vector<TiffEntry> entries = buildTiffDirectory(image, model, flags);
    if (flags & kSaveIccProfile) {
        addIccProfileEntry(entries, readIccProfile(image));
    }
    if (alpha) {
        addExtraSamplesEntry(entries);
    }
    std::vector<std::uint8_t> head;
    const std::uint64_t dataEnd = layOutHead(entries, order, head);
    if (dataEnd > kMaxTiffFileLength) {
        return kSaveImageTooLarge;
    }
    const Compression compression = saveCompression(flags);
    std::vector<std::uint8_t> table;
    if (model.rows == TiffRows::TableEntries && !alpha) {
        table = readPaddedColorTable(image, model.tableEntryBytes);
    }

    std::optional<EmbeddedThumbnail> thumbnail;
    if (flags & kSaveThumbnail) {
        thumbnail.emplace(image);
        for (TiffEntry& entry : entries) {
            if (entry.tag == kTagPhotoshopResources) {
                thumbnail->renderInto(entry.data.data() + kThumbnailPixelsOffset);
            }
        }
    }
    ImageRows rows(image, samples, thumbnail ? &thumbnail->renderer() : nullptr);
    // Named only when complete (CTemporaryFile); a failure, or a host error while reading,
    // removes it. A file that cannot be created is reported by the first write, as an invalid
    // handle.
    CTemporaryFile file;
    file.Create(path);
    try {
        FileWriteBuffer out(file);
        out.write(head.data(), head.size());
        if (compression != Compression::None) {
            writeCompressed(file, out, entries, dataEnd, rows, image, model, order, compression,
                            table, thumbnail ? &*thumbnail : nullptr, alpha.get(), stored);
        } else {
            // The thumbnail's block follows the image data (entries go in tag order), so its
            // pixels, rendered into the entry, are complete by the time it is written.
            for (TiffEntry& entry : entries) {
                if (entry.outOfLine() && !entry.data.empty()) {
                    out.write(entry.data.data(), entry.dataLength);
                } else if (entry.tag == kTagStripOffsets) {
                    writeRows(out, rows, image, stored, model, order, table, alpha.get());
                }
            }
        }
        out.flush();
        rows.close();
        if (alpha) {
            alpha->close();
        }
        file.CloseIntoPlace();
    } catch (const CFileException& error) {
        file.Discard();
        return saveResultFromCause(error.m_cause);
    } catch (const TiffFileTooLarge&) {
        file.Discard();
        return kSaveImageTooLarge;
    }
    return kSaveWritten;
}
