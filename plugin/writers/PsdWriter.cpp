#include "plugin/writers/PsdWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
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
#include "plugin/writers/PsdAlpha.h"
#include "plugin/writers/PsdDepth.h"
#include "plugin/writers/PsdModel.h"
#include "plugin/writers/PsdRle.h"
#include "plugin/writers/ResourceBlock.h"

namespace {

// A version 1 document holds at most 30000 pixels a side and 56 channels.
constexpr std::int32_t kMaxPsdSide = 30000;
constexpr std::uint32_t kMaxPsdChannels = 56;

std::vector<std::uint8_t> layOutHead(const PageImage& image, const PsdModel& model,
                                     const std::vector<std::uint8_t>& table,
                                     const std::vector<const ResourceBlock*>& resources, bool rle,
                                     std::size_t room) {
    std::uint32_t resourcesLength = 0;
    for (const ResourceBlock* block : resources) {
        resourcesLength += block->length();
    }
    // The fixed fields, the colour table, the resources, and the room asked for after them.
    std::vector<std::uint8_t> head;
    head.reserve(64 + 768 + std::size_t{resourcesLength} + room);
    appendBytes(head, "8BPS", 4);
    append16(head, 1);
    head.insert(head.end(), 6, 0);
    append16(head, static_cast<std::uint16_t>(model.channels));
    append32(head, static_cast<std::uint32_t>(image.height));
    append32(head, static_cast<std::uint32_t>(image.width));
    append16(head, model.depth);
    append16(head, model.mode);
    if (model.mode == kPsdIndexed) {
        append32(head, 768);
        for (int component = 0; component < 3; ++component) {
            for (int i = 0; i < 256; ++i) {
                head.push_back(table[3 * i + component]);
            }
        }
    } else {
        append32(head, 0);
    }
    append32(head, resourcesLength);
    for (const ResourceBlock* block : resources) {
        head.insert(head.end(), block->bytes.begin(), block->bytes.end());
        head.resize(head.size() + block->zerosAfter, 0);
    }
    append32(head, 0);            // no layer and mask information
    append16(head, rle ? 1 : 0);  // run-length coded or raw image data
    return head;
}

// Fills the channel rows of one image row: channel c occupies out[c * width, (c + 1) * width).
void channelRows(const std::uint8_t* u, const PageImage& image, const PsdModel& model,
                 const std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& out) {
    const auto width = static_cast<std::size_t>(image.width);
    const std::size_t channels = model.channels;
    const std::uint8_t scale = image.sampleScale();
    const std::uint8_t flip = model.inverted ? 255 : 0;
    switch (model.rows) {
        case PsdRows::Samples: {
            // The usual channel counts fixed at compile time, so that the compiler turns the
            // split into vector shuffles: on many small images the split is most of what a
            // PSD costs beyond decoding.
            auto split = [&](auto fixed) {
                constexpr std::size_t n = decltype(fixed)::value;
                const std::size_t count = n != 0 ? n : channels;
                std::uint8_t* const planes = out.data();
                if (scale == 1 && flip == 0) {
                    // 8-bit samples as stored: a plain split, one pass over the row.
                    for (std::size_t x = 0; x < width; ++x) {
#pragma GCC unroll 4
                        for (std::size_t c = 0; c < count; ++c) {
                            planes[c * width + x] = u[x * count + c];
                        }
                    }
                    return;
                }
                for (std::size_t c = 0; c < count; ++c) {
                    std::uint8_t* channel = planes + c * width;
                    for (std::size_t x = 0; x < width; ++x) {
                        channel[x] = static_cast<std::uint8_t>((u[x * count + c] * scale) ^ flip);
                    }
                }
            };
            switch (channels) {
                case 1:
                    split(std::integral_constant<std::size_t, 1>{});
                    break;
                case 3:
                    split(std::integral_constant<std::size_t, 3>{});
                    break;
                case 4:
                    split(std::integral_constant<std::size_t, 4>{});
                    break;
                default:
                    split(std::integral_constant<std::size_t, 0>{});
                    break;
            }
            break;
        }
        case PsdRows::Indices:
            std::copy_n(u, width, out.begin());
            break;
        case PsdRows::TableEntries: {
            const auto e = static_cast<std::size_t>(model.tableEntryBytes);
            for (std::size_t c = 0; c < channels; ++c) {
                std::uint8_t* channel = &out[c * width];
                for (std::size_t x = 0; x < width; ++x) {
                    channel[x] = static_cast<std::uint8_t>(table[u[x] * e + c] ^ flip);
                }
            }
            break;
        }
        case PsdRows::Bitmap:
            break;
    }
}

// A file whose head and image data together are at most this long is built in memory and
// written at once; a larger one is written plane by plane through buffers of this size in all.
constexpr std::size_t kBufferedBytes = 256 * 1024;

// The channel rows of the image's next row: channel c occupies out[c * rowBytes, ...); with an
// alpha mask, the last channel is its alpha.
void nextRow(ImageRows& rows, const PageImage& image, const PsdModel& file,
             const std::vector<std::uint8_t>& table, std::vector<std::uint8_t>& out,
             AlphaMask* alpha) {
    const PsdModel model = alpha != nullptr ? psdColourChannels(file) : file;
    if (model.depth == 16) {
        sixteenBitChannelRows(rows.readPacked(), image, model, out);
    } else if (model.rows == PsdRows::Bitmap) {
        // The mode stores 1 for black, the opposite of a gray sample.
        const std::uint8_t* packed = rows.readPacked();
        const auto rowBytes = static_cast<std::uint32_t>(model.rowBytes);
        for (std::uint32_t i = 0; i < rowBytes; ++i) {
            out[i] = static_cast<std::uint8_t>(255 - packed[i]);
        }
    } else {
        channelRows(rows.readUnpacked(), image, model, table, out);
    }
    if (alpha != nullptr) {
        putAlphaRow(*alpha, model, out.data());
    }
}

// The head and the planes in one buffer: a small image costs one file write, no seek. The head
// was laid out with room for the planes after it.
void writeWholeFile(CFile& file, ImageRows& rows, const PageImage& image, const PsdModel& model,
                    std::vector<std::uint8_t> bytes, const std::vector<std::uint8_t>& table,
                    EmbeddedThumbnail* thumbnail, std::size_t thumbnailPixelsAt, AlphaMask* alpha) {
    const auto rowBytes = static_cast<std::size_t>(model.rowBytes);
    const auto height = static_cast<std::size_t>(image.height);
    const std::size_t headBytes = bytes.size();
    bytes.resize(headBytes + model.dataLength);
    if (thumbnail != nullptr) {
        thumbnail->renderInto(&bytes[thumbnailPixelsAt]);
    }
    std::vector<std::uint8_t> out(rowBytes * model.channels);
    for (std::size_t y = 0; y < height; ++y) {
        nextRow(rows, image, model, table, out, alpha);
        for (std::size_t c = 0; c < model.channels; ++c) {
            std::memcpy(&bytes[headBytes + (c * height + y) * rowBytes], &out[c * rowBytes],
                        rowBytes);
        }
    }
    if (thumbnail != nullptr) {
        thumbnail->putPixels(&bytes[thumbnailPixelsAt]);
    }
    file.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

void writePlanes(CFile& file, ImageRows& rows, const PageImage& image, const PsdModel& model,
                 std::uint64_t dataStart, const std::vector<std::uint8_t>& table,
                 AlphaMask* alpha) {
    const auto rowBytes = static_cast<std::uint32_t>(model.rowBytes);
    const auto height = static_cast<std::uint64_t>(image.height);
    std::vector<std::uint8_t> out(std::size_t(rowBytes) * model.channels);

    // One buffer per channel plane: the rows of a plane follow each other in the file, so each
    // buffer fills its plane in order and seeks there only when it writes. Together they hold
    // a fixed amount, whatever the image's size.
    const std::size_t capacity = std::max<std::size_t>(rowBytes, kBufferedBytes / model.channels);
    std::vector<FileWriteBuffer> planes;
    planes.reserve(model.channels);
    for (std::uint64_t c = 0; c < model.channels; ++c) {
        planes.emplace_back(file, capacity, dataStart + c * height * rowBytes);
    }

    for (std::uint64_t y = 0; y < height; ++y) {
        nextRow(rows, image, model, table, out, alpha);
        for (std::uint64_t c = 0; c < model.channels; ++c) {
            planes[c].write(&out[c * rowBytes], rowBytes);
        }
    }
    for (FileWriteBuffer& plane : planes) {
        plane.flush();
    }
}

// Run-length coded rows after the head, streamed through the same fixed budget as the raw
// planes; the thumbnail's pixels go into the head once the last row is in.
void writeRle(CFile& file, ImageRows& rows, const PageImage& image, const PsdModel& model,
              const std::vector<std::uint8_t>& head, const std::vector<std::uint8_t>& table,
              EmbeddedThumbnail* thumbnail, std::size_t thumbnailPixelsAt, AlphaMask* alpha) {
    const auto rowBytes = static_cast<std::size_t>(model.rowBytes);
    const auto height = static_cast<std::uint32_t>(image.height);
    std::vector<std::uint8_t> out(rowBytes * model.channels);
    PsdRleData data(file, head, model.channels, height, rowBytes, kBufferedBytes);
    for (std::uint32_t y = 0; y < height; ++y) {
        nextRow(rows, image, model, table, out, alpha);
        data.addRow(out.data());
    }
    data.finish([&](std::uint8_t* bytes) {
        if (thumbnail != nullptr) {
            thumbnail->putPixels(bytes + thumbnailPixelsAt);
        }
    });
}

}  // namespace

SaveResult saveAsPsd(PageImage& image, std::string path, SaveFlags flags) {
    const auto [refused, stored, alpha, model] = chooseFileModel(
        image, flags, FormatModels<PsdModel>{psdModel, psdTakesAlpha, psdModelWithAlpha});
    if (refused != kSaveWritten) {
        return refused;
    }
    if (image.width > kMaxPsdSide || image.height > kMaxPsdSide ||
        model.channels > kMaxPsdChannels) {
        return kSaveImageTooLarge;
    }
    const ImageRows::Samples samples = model.rows == PsdRows::Bitmap || model.depth == 16
                                           ? ImageRows::Samples::Packed
                                           : ImageRows::Samples::Unpacked;
    if (const SaveResult refused =
            checkRowBuffers(image, samples, saturatingProduct(model.rowBytes, model.channels));
        refused != kSaveWritten) {
        return refused;
    }
    const bool thumbnail = (flags & kSaveThumbnail) && model.mode != kPsdIndexed;

    hostProgress().start(rowsToRead(image));
    std::vector<std::uint8_t> table;
    if (model.tableEntryBytes != 0) {
        table = readPaddedColorTable(image, model.tableEntryBytes);
    }
    const ResourceBlock resolution = buildResolutionResource(image);
    std::optional<EmbeddedThumbnail> embedded;
    std::vector<const ResourceBlock*> resources{&resolution};
    // Before the thumbnail, which stays the last resource: its pixels are found from the end.
    std::optional<ResourceBlock> profile;
    if (flags & kSaveIccProfile) {
        if (std::vector<std::uint8_t> bytes = readIccProfile(image); !bytes.empty()) {
            profile = buildIccProfileResource(bytes);
            resources.push_back(&*profile);
        }
    }
    std::optional<ResourceBlock> thumbnailBlock;
    if (thumbnail) {
        embedded.emplace(image);
        thumbnailBlock = thumbnailResourceHead(image);
        resources.push_back(&*thumbnailBlock);
    }
    const bool rle = saveCompression(flags) == Compression::PackBits;
    // A small raw file is written from one buffer: the head's, with room for the planes.
    const std::size_t room =
        !rle && model.dataLength <= kBufferedBytes ? static_cast<std::size_t>(model.dataLength) : 0;
    std::vector<std::uint8_t> head = layOutHead(image, model, table, resources, rle, room);
    // The thumbnail is the last resource; after it come only the empty layer information
    // (4 bytes) and the compression field (2).
    const std::size_t thumbnailPixelsAt =
        embedded ? head.size() - 6 - thumbnailBlock->length() + kThumbnailPixelsOffset : 0;

    ImageRows rows(image, samples, embedded ? &embedded->renderer() : nullptr);
    // Named only when complete (CTemporaryFile); a failure, or a host error while reading,
    // removes it. A file that cannot be created is reported by the first write, as an invalid
    // handle.
    CTemporaryFile file;
    file.Create(path);
    try {
        if (rle) {
            writeRle(file, rows, image, model, head, table, embedded ? &*embedded : nullptr,
                     thumbnailPixelsAt, alpha.get());
        } else if (head.size() + model.dataLength <= kBufferedBytes) {
            writeWholeFile(file, rows, image, model, std::move(head), table,
                           embedded ? &*embedded : nullptr, thumbnailPixelsAt, alpha.get());
        } else {
            file.Write(head.data(), static_cast<std::uint32_t>(head.size()));
            file.SetLength(head.size() + model.dataLength);
            writePlanes(file, rows, image, model, head.size(), table, alpha.get());
            if (embedded) {
                // Its place in the head was kept with pixels 0; they are known now.
                std::vector<std::uint8_t> pixels(embedded->pixelBytes());
                embedded->putPixels(pixels.data());
                file.Seek(static_cast<std::int64_t>(thumbnailPixelsAt), CFile::begin);
                file.Write(pixels.data(), static_cast<std::uint32_t>(pixels.size()));
            }
        }
        rows.close();
        if (alpha) {
            alpha->close();
        }
        file.CloseIntoPlace();
    } catch (const CFileException& error) {
        file.Discard();
        return saveResultFromCause(error.m_cause);
    }
    return kSaveWritten;
}
