#include "plugin/render/ThumbnailRenderer.h"

#include <algorithm>
#include <cstring>

#include "plugin/render/ColorConvert.h"
#include "plugin/render/Thumbnail.h"

namespace {

// Uniform fills of images that cannot be shown: averaging gives a light gray, replication a
// mid gray (also used for ICCBased and Indexed spaces of an unsupported component count).
constexpr std::uint8_t kAveragedFill = 200;
constexpr std::uint8_t kReplicatedFill = 128;

using Palette = std::array<std::uint8_t, 256 * 4>;

// The most samples of a row that are summed per image column (4 MiB of sums); wider images
// add each row to the thumbnail's columns directly.
constexpr std::size_t kMaxColumnSums = std::size_t{1} << 20;

// Colour-table entries, four bytes each, for every possible sample value. Indices beyond
// hival take the last entry (PDF clamps out-of-range indices); a missing table reads as 0.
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

// Splits `source` items into `parts` runs with the accumulator rule: every run gets
// source div parts items, and one more each time the running remainder reaches parts.
std::vector<int> runLengths(int source, int parts) {
    std::vector<int> runs(static_cast<std::size_t>(parts));
    const int base = source / parts;
    const int remainder = source % parts;
    int accumulator = 0;
    for (int& run : runs) {
        accumulator += remainder;
        run = base;
        if (accumulator >= parts) {
            accumulator -= parts;
            ++run;
        }
    }
    return runs;
}

// floor(n / d), exactly. One reciprocal serves every component of a pixel: an integer
// division per component cost more than all the summing of a small image. Below 2^32 the
// product is off by at most one, which the multiplications settle.
class Divider {
  public:
    explicit Divider(std::uint64_t d) : d_(d), inverse_(1.0 / static_cast<double>(d)) {}
    std::uint64_t operator()(std::uint64_t n) const {
        if (n >= (std::uint64_t{1} << 32)) {
            return n / d_;
        }
        // Signed conversions: n and the quotient fit, and they need no range test.
        auto q = static_cast<std::uint64_t>(static_cast<std::int64_t>(
            static_cast<double>(static_cast<std::int64_t>(n)) * inverse_));
        if (q * d_ > n) {
            --q;
        } else if ((q + 1) * d_ <= n) {
            ++q;
        }
        return q;
    }

  private:
    std::uint64_t d_;
    double inverse_;
};

// `divide` divides by the number of image pixels the thumbnail pixel covers.
Rgb averagedColour(RenderPath path, const std::uint64_t* sums, const Divider& divide,
                   std::uint64_t scale) {
    const bool fromTable = tableComponents(path) > 0;
    auto average = [&](int c) {
        return static_cast<std::uint8_t>(divide(fromTable ? sums[c] : scale * sums[c]));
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

// Adds each column's run of pixels of a row to the column's sums (four per column): their
// samples, or their colour-table entries. The family is chosen once a row, not once a column.
template <int Components>
void addSampleColumns(const std::uint8_t* samples, const std::vector<int>& columns,
                      std::uint64_t* sums) {
    for (const int pixels : columns) {
        std::uint64_t column[Components] = {};
        for (int p = 0; p < pixels; ++p) {
            for (int c = 0; c < Components; ++c) {
                column[c] += samples[c];
            }
            samples += Components;
        }
        for (int c = 0; c < Components; ++c) {
            sums[c] += column[c];
        }
        sums += 4;
    }
}

template <int TableBytes>
void addEntryColumns(const std::uint8_t* samples, const std::vector<int>& columns,
                     std::uint64_t* sums, const Palette& palette) {
    for (const int pixels : columns) {
        for (int p = 0; p < pixels; ++p) {
            const std::uint8_t* entry = palette.data() + static_cast<std::size_t>(*samples++) * 4;
            for (int c = 0; c < TableBytes; ++c) {
                sums[c] += entry[c];
            }
        }
        sums += 4;
    }
}

void addSampleRow(RenderPath path, const std::uint8_t* samples, const std::vector<int>& columns,
                  std::vector<std::uint64_t>& sums, const Palette& palette) {
    switch (path) {
        case RenderPath::Gray:
        case RenderPath::InvertedGray:
            addSampleColumns<1>(samples, columns, sums.data());
            break;
        case RenderPath::Rgb:
        case RenderPath::Lab:
            addSampleColumns<3>(samples, columns, sums.data());
            break;
        case RenderPath::Cmyk:
            addSampleColumns<4>(samples, columns, sums.data());
            break;
        case RenderPath::IndexedRgb:
        case RenderPath::IndexedLab:
            addEntryColumns<3>(samples, columns, sums.data(), palette);
            break;
        case RenderPath::IndexedCmyk:
            addEntryColumns<4>(samples, columns, sums.data(), palette);
            break;
        case RenderPath::Unrenderable:
            break;
    }
}

// Adds each column's run of summed image columns to the column's sums (four per column).
template <int Components>
void addColumnSumsOf(const std::uint32_t* from, const std::vector<int>& columns,
                     std::uint64_t* sum) {
    for (const int pixels : columns) {
        std::uint64_t column[Components] = {};
        for (int p = 0; p < pixels; ++p) {
            for (int c = 0; c < Components; ++c) {
                column[c] += from[c];
            }
            from += Components;
        }
        for (int c = 0; c < Components; ++c) {
            sum[c] += column[c];
        }
        sum += 4;
    }
}

void addColumnSums(int components, const std::vector<std::uint32_t>& columnSums,
                   const std::vector<int>& columns, std::vector<std::uint64_t>& sums) {
    switch (components) {
        case 1:
            addColumnSumsOf<1>(columnSums.data(), columns, sums.data());
            break;
        case 3:
            addColumnSumsOf<3>(columnSums.data(), columns, sums.data());
            break;
        case 4:
            addColumnSumsOf<4>(columnSums.data(), columns, sums.data());
            break;
        default:
            break;  // no sample path has another count
    }
}

// A 1-bit sample is 0 or 1, so a column's sum is the count of its 1 bits: the difference of
// the counts before its end and before its start, walking the row once, eight bytes at a time.
// Built twice, and chosen when the library loads: with the processor's popcount instruction
// where it has one, and for the baseline the build targets, where the count is a library call.
__attribute__((target_clones("popcnt", "default"))) void addBitCounts(
    const std::uint8_t* packed, const std::vector<int>& columns, std::vector<std::uint64_t>& sums) {
    std::size_t byte = 0;
    std::uint64_t wholeBytes = 0;  // the 1 bits of packed[0, byte)
    std::size_t bit = 0;
    std::uint64_t before = 0;
    std::uint64_t* sum = sums.data();
    for (const int pixels : columns) {
        bit += static_cast<std::size_t>(pixels);
        const std::size_t target = bit >> 3;
        for (; target - byte >= 8; byte += 8) {
            std::uint64_t word;
            std::memcpy(&word, packed + byte, sizeof word);
            wholeBytes += static_cast<std::uint64_t>(__builtin_popcountll(word));
        }
        for (; byte < target; ++byte) {
            wholeBytes += static_cast<std::uint64_t>(__builtin_popcount(packed[byte]));
        }
        std::uint64_t through = wholeBytes;
        if (const unsigned partial = bit & 7; partial != 0) {
            // The leading bits of the byte holding the column's end.
            through +=
                static_cast<std::uint64_t>(__builtin_popcount(packed[target] >> (8 - partial)));
        }
        *sum += through - before;
        before = through;
        sum += 4;
    }
}

// Whether a pass over the image's rows fits the row buffer limit: its packed rows (as the
// image's size and depth give them, and as the host's data length does) and its unpacked rows.
bool rowsFit(const PageImage& image) {
    if (image.bitsPerComponent <= 0 || image.packedRowBytes() > kMaxThumbnailRowBytes ||
        image.unpackedRowBytes() > kMaxThumbnailRowBytes) {
        return false;
    }
    return image.rowByteCount() <= kMaxThumbnailRowBytes;
}

}  // namespace

RenderPath thumbnailReadingPath(const PageImage& image) {
    RenderPath path = renderPathFor(image.colorSpaceInfo);
    if (image.width <= 0 || image.height <= 0 || path == RenderPath::Unrenderable) {
        return RenderPath::Unrenderable;
    }
    if (image.componentCount() != sampleComponents(path) || !rowsFit(image)) {
        return RenderPath::Unrenderable;
    }
    return path;
}

ThumbnailRenderer::ThumbnailRenderer(const PageImage& image, int width, int height)
    : image_(image),
      path_(thumbnailReadingPath(image)),
      width_(width),
      enlarge_(width > image.width || height > image.height) {
    const std::size_t bytes = static_cast<std::size_t>(width) * height * 3;
    if (path_ == RenderPath::Unrenderable) {
        const bool noPixels = image.width <= 0 || image.height <= 0;
        result_.assign(bytes, enlarge_ && !noPixels ? kReplicatedFill : kAveragedFill);
        return;
    }
    result_.resize(bytes);
    rowsLeft_ = image.height;
    if (const int tableBytes = tableComponents(path_); tableBytes > 0) {
        palette_ = normalisedPalette(image.colorSpaceInfo.readColorTable(), tableBytes);
    }
    scale_ = image.sampleScale();
    if (enlarge_) {
        rowBase_ = height / image.height;
        rowRemainder_ = height % image.height;
        return;
    }
    rowRuns_ = runLengths(image.height, height);
    columnRuns_ = runLengths(image.width, width);
    sums_.assign(static_cast<std::size_t>(width) * 4, 0);
    countsBits_ = (path_ == RenderPath::Gray || path_ == RenderPath::InvertedGray) &&
                  image.bitsPerComponent == 1;
    // A sample is at most 255, so a run of fewer than 2^24 rows fits 32-bit column sums.
    const auto rowSamples = static_cast<std::size_t>(image.width) * sampleComponents(path_);
    if (!countsBits_ && tableComponents(path_) == 0 && rowSamples <= kMaxColumnSums &&
        image.height / height < (1 << 24) - 1) {
        columnSums_.assign(rowSamples, 0);
    }
}

const std::uint8_t* ThumbnailRenderer::samplesOf(const std::uint8_t* packed,
                                                 const std::uint8_t* unpacked) {
    if (unpacked != nullptr) {
        return unpacked;
    }
    if (unpacked_.empty()) {
        unpacked_.resize(static_cast<std::size_t>(image_.unpackedRowBytes()));
    }
    image_.unpackRow(packed, unpacked_.data());
    return unpacked_.data();
}

void ThumbnailRenderer::addRow(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    if (path_ == RenderPath::Unrenderable || rowsLeft_ <= 0) {
        return;
    }
    --rowsLeft_;
    if (enlarge_) {
        addReplicated(packed, unpacked);
    } else {
        addAveraged(packed, unpacked);
    }
}

void ThumbnailRenderer::addAveraged(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    if (countsBits_) {
        addBitCounts(packed, columnRuns_, sums_);
    } else if (!columnSums_.empty()) {
        const std::uint8_t* samples = samplesOf(packed, unpacked);
        std::uint32_t* sums = columnSums_.data();
        const std::size_t n = columnSums_.size();
        for (std::size_t i = 0; i < n; ++i) {
            sums[i] += samples[i];
        }
    } else {
        addSampleRow(path_, samplesOf(packed, unpacked), columnRuns_, sums_, palette_);
    }
    const int rowCount = rowRuns_[rowRun_];
    if (++rowsInRun_ < rowCount) {
        return;
    }
    if (!columnSums_.empty()) {
        addColumnSums(sampleComponents(path_), columnSums_, columnRuns_, sums_);
        std::fill(columnSums_.begin(), columnSums_.end(), 0);
    }
    // A row's columns cover one of two pixel counts, so the divider changes rarely.
    std::uint64_t dividing = 1;
    Divider divide(dividing);
    for (int x = 0; x < width_; ++x) {
        const std::uint64_t count =
            static_cast<std::uint64_t>(columnRuns_[static_cast<std::size_t>(x)]) * rowCount;
        if (count != dividing) {
            dividing = count;
            divide = Divider(count);
        }
        put(&result_[out_],
            averagedColour(path_, &sums_[static_cast<std::size_t>(x) * 4], divide, scale_));
        out_ += 3;
    }
    std::fill(sums_.begin(), sums_.end(), 0);
    rowsInRun_ = 0;
    ++rowRun_;
}

void ThumbnailRenderer::addReplicated(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    int rowCount = rowBase_;
    rowAccumulator_ += rowRemainder_;
    if (rowAccumulator_ >= image_.height) {
        rowAccumulator_ -= image_.height;
        ++rowCount;
    }
    if (rowCount == 0) {
        return;
    }
    const std::uint8_t* samples = samplesOf(packed, unpacked);
    const int components = sampleComponents(path_);
    const std::size_t rowBytes = static_cast<std::size_t>(width_) * 3;
    const std::size_t first = out_;
    // The columns follow the image's width, so they are counted out as the pixels go by.
    const int columnBase = width_ / image_.width;
    const int columnRemainder = width_ % image_.width;
    int columnAccumulator = 0;
    for (int x = 0; x < image_.width; ++x) {
        int columnCount = columnBase;
        columnAccumulator += columnRemainder;
        if (columnAccumulator >= image_.width) {
            columnAccumulator -= image_.width;
            ++columnCount;
        }
        if (columnCount > 0) {
            const Rgb colour = replicatedColour(path_, samples, scale_, palette_);
            for (int c = 0; c < columnCount; ++c) {
                put(&result_[out_], colour);
                out_ += 3;
            }
        }
        samples += components;
    }
    for (int r = 1; r < rowCount; ++r) {
        std::memcpy(&result_[out_], &result_[first], rowBytes);
        out_ += rowBytes;
    }
}
