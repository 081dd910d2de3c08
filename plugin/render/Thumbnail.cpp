#include "plugin/render/Thumbnail.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "plugin/render/ColorConvert.h"
#include "plugin/render/RenderPath.h"
#include "sdk/HostException.h"

namespace {

// Uniform fills of images that cannot be shown: averaging gives a light gray, replication a
// mid gray (also used for ICCBased and Indexed spaces of an unsupported component count).
constexpr std::uint8_t kAveragedFill = 200;
constexpr std::uint8_t kReplicatedFill = 128;

// Colour-table entries, four bytes each, for every possible sample value. Indices beyond
// hival take the last entry (PDF clamps out-of-range indices); a missing table reads as 0.
using Palette = std::array<std::uint8_t, 256 * 4>;

Palette normalisedPalette(const ColorTable& table, int bytesPerEntry) {
    Palette palette{};
    if (table.entryCount <= 0 || table.baseComponents <= 0) {
        return palette;
    }
    const int copied = std::min(bytesPerEntry, table.baseComponents);
    for (int index = 0; index < 256; ++index) {
        const int entry = std::min(index, table.entryCount - 1);
        const std::size_t from = static_cast<std::size_t>(entry) * table.baseComponents;
        for (int c = 0; c < copied; ++c) {
            palette[static_cast<std::size_t>(index) * 4 + c] = table.bytes[from + c];
        }
    }
    return palette;
}

// One open reading pass over an image: the packed and the unpacked row.
class RowReader {
  public:
    explicit RowReader(PageImage& image) : image_(image) {
        image_.openDataStream();
        packed_.resize(image_.rowByteCount());
        const std::size_t components = static_cast<std::size_t>(image_.componentCount());
        unpacked_.resize(components * (static_cast<std::size_t>(image_.width) + 8));
    }
    const std::uint8_t* next() {
        image_.readRow(packed_.data(), static_cast<std::uint32_t>(packed_.size()));
        image_.unpackRow(packed_.data(), unpacked_.data());
        return unpacked_.data();
    }
    void close() { image_.closeDataStream(); }

  private:
    PageImage& image_;
    std::vector<std::uint8_t> packed_;
    std::vector<std::uint8_t> unpacked_;
};

// Splits `source` items into `parts` runs with the accumulator rule: every run gets
// source div parts items, and one more each time the running remainder reaches parts. The runs
// are handed out one by one, so that a count from the image's numbers sizes no storage.
class Runs {
  public:
    Runs(int source, int parts)
        : parts_(parts), base_(source / parts), remainder_(source % parts) {}
    int next() {
        accumulator_ += remainder_;
        if (accumulator_ >= parts_) {
            accumulator_ -= parts_;
            return base_ + 1;
        }
        return base_;
    }

  private:
    int parts_;
    int base_;
    int remainder_;
    int accumulator_ = 0;
};

// The runs of a thumbnail-sized split, kept since every source row walks them again.
std::vector<int> runLengths(int source, int parts) {
    std::vector<int> runs(static_cast<std::size_t>(parts));
    Runs split(source, parts);
    for (int& run : runs) {
        run = split.next();
    }
    return runs;
}

Rgb averagedColour(RenderPath path, const std::uint64_t* sums, std::uint64_t count,
                   std::uint64_t scale) {
    const bool fromTable = tableComponents(path) > 0;
    auto average = [&](int c) {
        return static_cast<std::uint8_t>((fromTable ? sums[c] : scale * sums[c]) / count);
    };
    switch (path) {
        case RenderPath::Gray: {
            const std::uint8_t v = average(0);
            return Rgb{v, v, v};
        }
        case RenderPath::InvertedGray: {
            const std::uint8_t v = 255 - average(0);
            return Rgb{v, v, v};
        }
        case RenderPath::Rgb:
        case RenderPath::IndexedRgb:
            return Rgb{average(0), average(1), average(2)};
        case RenderPath::Cmyk:
        case RenderPath::IndexedCmyk:
            return cmykToRgb(average(0), average(1), average(2), average(3));
        case RenderPath::Lab:
        case RenderPath::IndexedLab:
            return labToRgb(average(0), average(1), average(2));
        case RenderPath::Unrenderable:
            break;
    }
    return Rgb{kAveragedFill, kAveragedFill, kAveragedFill};
}

Rgb replicatedColour(RenderPath path, const std::uint8_t* samples, int scale,
                     const Palette& palette) {
    auto v = [&](int c) { return static_cast<double>(samples[c] * scale); };
    const std::uint8_t* entry = palette.data() + static_cast<std::size_t>(samples[0]) * 4;
    switch (path) {
        case RenderPath::Gray: {
            const auto g = static_cast<std::uint8_t>(samples[0] * scale);
            return Rgb{g, g, g};
        }
        case RenderPath::InvertedGray: {
            const auto g = static_cast<std::uint8_t>(255 - samples[0] * scale);
            return Rgb{g, g, g};
        }
        case RenderPath::Rgb:
            return Rgb{static_cast<std::uint8_t>(v(0)), static_cast<std::uint8_t>(v(1)),
                       static_cast<std::uint8_t>(v(2))};
        case RenderPath::Cmyk:
            return cmykToRgb(v(0), v(1), v(2), v(3));
        case RenderPath::Lab:
            return labToRgb(v(0), v(1), v(2));
        case RenderPath::IndexedRgb:
            return Rgb{entry[0], entry[1], entry[2]};
        case RenderPath::IndexedCmyk:
            return cmykToRgb(entry[0], entry[1], entry[2], entry[3]);
        case RenderPath::IndexedLab:
            return labToRgb(entry[0], entry[1], entry[2]);
        case RenderPath::Unrenderable:
            break;
    }
    return Rgb{kReplicatedFill, kReplicatedFill, kReplicatedFill};
}

void put(std::uint8_t* out, Rgb colour) {
    out[0] = colour.r;
    out[1] = colour.g;
    out[2] = colour.b;
}

// Adds `pixels` pixels of `components` samples, or of their colour-table entries, to sums.
template <int Components>
const std::uint8_t* addSamples(const std::uint8_t* samples, int pixels, std::uint64_t* sums) {
    for (int p = 0; p < pixels; ++p) {
        for (int c = 0; c < Components; ++c) {
            sums[c] += samples[c];
        }
        samples += Components;
    }
    return samples;
}

template <int TableBytes>
const std::uint8_t* addEntries(const std::uint8_t* samples, int pixels, std::uint64_t* sums,
                               const Palette& palette) {
    for (int p = 0; p < pixels; ++p) {
        const std::uint8_t* entry = palette.data() + static_cast<std::size_t>(*samples++) * 4;
        for (int c = 0; c < TableBytes; ++c) {
            sums[c] += entry[c];
        }
    }
    return samples;
}

void addRow(RenderPath path, const std::uint8_t* samples, const std::vector<int>& columns,
            std::vector<std::uint64_t>& sums, const Palette& palette) {
    std::uint64_t* sum = sums.data();
    for (const int pixels : columns) {
        switch (path) {
            case RenderPath::Gray:
            case RenderPath::InvertedGray:
                samples = addSamples<1>(samples, pixels, sum);
                break;
            case RenderPath::Rgb:
            case RenderPath::Lab:
                samples = addSamples<3>(samples, pixels, sum);
                break;
            case RenderPath::Cmyk:
                samples = addSamples<4>(samples, pixels, sum);
                break;
            case RenderPath::IndexedRgb:
            case RenderPath::IndexedLab:
                samples = addEntries<3>(samples, pixels, sum, palette);
                break;
            case RenderPath::IndexedCmyk:
                samples = addEntries<4>(samples, pixels, sum, palette);
                break;
            case RenderPath::Unrenderable:
                break;
        }
        sum += 4;
    }
}

Palette paletteFor(const PageImage& image, RenderPath path) {
    const int bytes = tableComponents(path);
    return bytes > 0 ? normalisedPalette(image.colorSpaceInfo.readColorTable(), bytes) : Palette{};
}

std::vector<std::uint8_t> averaged(PageImage& image, RenderPath path, int w, int h) {
    std::vector<std::uint8_t> result(static_cast<std::size_t>(w) * h * 3);
    const std::vector<int> rows = runLengths(image.height, h);
    const std::vector<int> columns = runLengths(image.width, w);
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(w) * 4);

    RowReader reader(image);
    const Palette palette = paletteFor(image, path);
    const std::uint64_t scale = image.sampleScale();
    std::uint8_t* out = result.data();
    for (const int rowCount : rows) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int r = 0; r < rowCount; ++r) {
            addRow(path, reader.next(), columns, sums, palette);
        }
        for (int x = 0; x < w; ++x) {
            const std::uint64_t count =
                static_cast<std::uint64_t>(columns[static_cast<std::size_t>(x)]) * rowCount;
            put(out, averagedColour(path, &sums[static_cast<std::size_t>(x) * 4], count, scale));
            out += 3;
        }
    }
    reader.close();
    return result;
}

std::vector<std::uint8_t> replicated(PageImage& image, RenderPath path, int w, int h) {
    std::vector<std::uint8_t> result(static_cast<std::size_t>(w) * h * 3);
    // One run per source row and column: these follow the image's size, so they are counted
    // out as the rows and pixels go by.
    Runs rows(h, image.height);
    const int components = sampleComponents(path);
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;

    RowReader reader(image);
    const Palette palette = paletteFor(image, path);
    const int scale = image.sampleScale();
    std::uint8_t* out = result.data();
    for (int y = 0; y < image.height; ++y) {
        const int rowCount = rows.next();
        const std::uint8_t* samples = reader.next();
        if (rowCount == 0) {
            continue;
        }
        std::uint8_t* first = out;
        Runs columns(w, image.width);
        for (int x = 0; x < image.width; ++x) {
            const int columnCount = columns.next();
            if (columnCount > 0) {
                const Rgb colour = replicatedColour(path, samples, scale, palette);
                for (int c = 0; c < columnCount; ++c) {
                    put(out, colour);
                    out += 3;
                }
            }
            samples += components;
        }
        for (int r = 1; r < rowCount; ++r) {
            std::memcpy(out, first, rowBytes);
            out += rowBytes;
        }
    }
    reader.close();
    return result;
}

// Whether a pass over the image's rows fits the row buffer limit: its packed rows (as the image's
// size and depth give them, and as the host's data length does) and its unpacked rows.
bool rowsFit(const PageImage& image, RenderPath path) {
    const auto components = static_cast<std::uint64_t>(sampleComponents(path));
    const auto samples = static_cast<std::uint64_t>(image.width) * components;
    const std::uint64_t unpacked = samples + 8 * components;  // as RowReader sizes it
    std::uint64_t bits = 0;
    if (image.bitsPerComponent <= 0 ||
        __builtin_mul_overflow(samples, static_cast<std::uint64_t>(image.bitsPerComponent),
                               &bits) ||
        bits / 8 + 1 > kMaxThumbnailRowBytes || unpacked > kMaxThumbnailRowBytes) {
        return false;
    }
    return image.rowByteCount() <= kMaxThumbnailRowBytes;
}

// The path a rendering takes; Unrenderable when it reads nothing and paints the fill: no
// pixels, a family it cannot show, samples that do not fit the family (a host reporting an RGB
// space with one component), or rows too large to hold.
RenderPath readingPath(const PageImage& image) {
    RenderPath path = renderPathFor(image.colorSpaceInfo);
    if (image.width <= 0 || image.height <= 0 || path == RenderPath::Unrenderable) {
        return RenderPath::Unrenderable;
    }
    if (image.componentCount() != sampleComponents(path) || !rowsFit(image, path)) {
        return RenderPath::Unrenderable;
    }
    return path;
}

}  // namespace

std::vector<std::uint8_t> renderThumbnail(PageImage& image, int width, int height) {
    if (width < 1 || height < 1) {
        return {};
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > (1u << 26)) {
        throw ASException(kASErrTooLarge, "the thumbnail size is too large");
    }
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    const bool enlarge = width > image.width || height > image.height;

    const RenderPath path = readingPath(image);
    if (path == RenderPath::Unrenderable) {
        const bool noPixels = image.width <= 0 || image.height <= 0;
        return std::vector<std::uint8_t>(bytes,
                                         enlarge && !noPixels ? kReplicatedFill : kAveragedFill);
    }
    return enlarge ? replicated(image, path, width, height) : averaged(image, path, width, height);
}

bool thumbnailReadsImage(const PageImage& image, int width, int height) {
    return width >= 1 && height >= 1 && readingPath(image) != RenderPath::Unrenderable;
}
