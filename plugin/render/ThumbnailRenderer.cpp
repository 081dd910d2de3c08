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

// The longest run of rows whose 8-bit samples 16-bit sums hold: 257 × 255 = 65535.
constexpr int kMost16BitRows = 257;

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

void put(std::uint8_t* out, Rgb colour, PixelOrder order) {
    out[0] = order == PixelOrder::Rgb ? colour.r : colour.b;
    out[1] = colour.g;
    out[2] = order == PixelOrder::Rgb ? colour.b : colour.r;
}

// Adds each column's run of pixels of a row to the column's sums (one per summed component):
// their samples, or their colour-table entries. The family is chosen once a row, not once a
// column. For rows too wide to sum per image column.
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
        sums += Components;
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
        sums += TableBytes;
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

ThumbnailRenderer::ThumbnailRenderer(const PageImage& image, int width, int height,
                                     PixelOrder order)
    : image_(image),
      path_(thumbnailReadingPath(image)),
      width_(width),
      enlarge_(width > image.width || height > image.height),
      order_(order) {
    bytes_ = static_cast<std::size_t>(width) * height * 3;
    if (path_ == RenderPath::Unrenderable) {
        const bool noPixels = image.width <= 0 || image.height <= 0;
        result_.assign(bytes_, enlarge_ && !noPixels ? kReplicatedFill : kAveragedFill);
        pixels_ = result_.data();
        return;
    }
    rowsLeft_ = image.height;
    if (const int tableBytes = tableComponents(path_); tableBytes > 0) {
        palette_ = normalisedPalette(image.colorSpaceInfo.readColorTable(), tableBytes);
    }
    scale_ = image.sampleScale();
    rowBase_ = height / image.height;
    if (enlarge_) {
        rowRemainder_ = height % image.height;
        return;
    }
    setUpAveraging(height);
}

void ThumbnailRenderer::setUpAveraging(int height) {
    rowRuns_ = runLengths(image_.height, height);
    columnRuns_ = runLengths(image_.width, width_);
    rowBase_ = image_.height / height;
    const auto width = static_cast<std::size_t>(width_);
    columns_.base = image_.width / width_;
    columns_.starts.resize(width);
    columns_.extra.resize(width);
    std::uint32_t start = 0;
    for (std::size_t x = 0; x < width; ++x) {
        columns_.starts[x] = start;
        columns_.extra[x] = columnRuns_[x] > columns_.base ? ~std::uint32_t{0} : 0;
        start += static_cast<std::uint32_t>(columnRuns_[x]);
    }

    const int tableBytes = tableComponents(path_);
    sumComponents_ = tableBytes > 0 ? tableBytes : sampleComponents(path_);
    switch (path_) {
        case RenderPath::Gray:
        case RenderPath::InvertedGray:
            layout_ = TotalsLayout::Tripled;
            break;
        case RenderPath::Rgb:
        case RenderPath::IndexedRgb:
            layout_ = order_ == PixelOrder::Bgr ? TotalsLayout::Reversed : TotalsLayout::InOrder;
            break;
        default:
            layout_ = TotalsLayout::InOrder;
            break;
    }
    slots_ = layout_ == TotalsLayout::Tripled ? 3 : sumComponents_;
    totalCount_ = width * static_cast<std::size_t>(slots_);
    const bool cmykOrLab =
        sumComponents_ == 4 || path_ == RenderPath::Lab || path_ == RenderPath::IndexedLab;
    if (cmykOrLab) {
        averages_.resize(totalCount_);  // converted to RGB a pixel at a time
    }

    countsBits_ = (path_ == RenderPath::Gray || path_ == RenderPath::InvertedGray) &&
                  image_.bitsPerComponent == 1;
    const int longestRows = rowBase_ + (image_.height % height == 0 ? 0 : 1);
    paired_ = tableBytes == 0 && !cmykOrLab && image_.bitsPerComponent == 8 &&
              pairedColumnsServe(image_.width, width_, longestRows);
    if (paired_) {
        pairs_ = sharedPairedColumns(columnRuns_, rowBase_, sumComponents_, layout_);
        pairAverages_.assign(pairedAveragesBytes(*pairs_), 0);
        // Runs of one or two rows are averaged from the rows themselves (the first of two kept
        // until the second comes); longer ones are summed first.
        if (rowBase_ <= 2) {
            firstRow_.resize(pairs_->lanes);
        }
        if (longestRows >= 3) {
            columnSums16_.assign(pairs_->paddedLanes + static_cast<std::size_t>(sumComponents_), 0);
        }
        return;
    }
    // A sample is at most 255, so a run of fewer than 2^24 rows fits 32-bit column sums, and
    // one of at most 257 rows 16-bit ones (8-bit samples, added as they come: half the width,
    // twice the lanes, where the sums are most of the work).
    const auto rowSums = static_cast<std::size_t>(image_.width) * sumComponents_;
    const std::size_t sumsPastEnd = rowSums + static_cast<std::size_t>(sumComponents_);
    if (!countsBits_ && rowSums <= kMaxColumnSums && tableBytes == 0 &&
        image_.bitsPerComponent == 8 && longestRows <= kMost16BitRows) {
        columnSums16_.assign(sumsPastEnd, 0);
    } else if (!countsBits_ && rowSums <= kMaxColumnSums &&
               image_.height / height < (1 << 24) - 1) {
        columnSums_.assign(sumsPastEnd, 0);
    } else {
        natural_.assign(width * static_cast<std::size_t>(sumComponents_), 0);
    }
    if (countsBits_) {
        bitEnds_ = bitColumnEnds(columnRuns_);
    }

    // The run of columns and the run of rows of a thumbnail pixel take one of two lengths each:
    // two sets of divisors serve the whole image.
    const auto longestColumns = static_cast<std::uint64_t>(columns_.base) + 1;
    const std::uint64_t most = longestColumns * static_cast<std::uint64_t>(rowBase_ + 1);
    for (int longer = 0; longer < 2; ++longer) {
        const auto rows = static_cast<std::uint64_t>(rowBase_ + longer);
        std::vector<std::uint64_t> divisors(totalCount_);
        for (std::size_t x = 0; x < width; ++x) {
            for (int s = 0; s < slots_; ++s) {
                divisors[x * static_cast<std::size_t>(slots_) + static_cast<std::size_t>(s)] =
                    static_cast<std::uint64_t>(columnRuns_[x]) * rows;
            }
        }
        divisors_[longer] =
            exactDivisors(std::move(divisors), most, tableComponents(path_) > 0 ? 1 : scale_);
    }
    if (!divisors_[0].multipliers.empty() && !divisors_[1].multipliers.empty()) {
        totals_.resize(totalCount_);
    } else {
        wideTotals_.resize(totalCount_);
    }
}

const std::uint8_t* ThumbnailRenderer::samplesOf(const std::uint8_t* packed,
                                                 const std::uint8_t* unpacked) {
    if (unpacked != nullptr) {
        return unpacked;
    }
    if (image_.bitsPerComponent == 8) {
        return packed;  // one byte a sample already
    }
    if (unpacked_.empty()) {
        unpacked_.resize(static_cast<std::size_t>(image_.unpackedRowBytes()));
    }
    image_.unpackRow(packed, unpacked_.data());
    return unpacked_.data();
}

void ThumbnailRenderer::renderInto(std::uint8_t* pixels) {
    if (path_ == RenderPath::Unrenderable) {
        std::memcpy(pixels, result_.data(), bytes_);
        result_.clear();
    }
    pixels_ = pixels;
}

std::vector<std::uint8_t> ThumbnailRenderer::finish() {
    if (pixels_ == nullptr) {
        result_.resize(bytes_);  // no row came: what the rows would have filled stays 0
    }
    return std::move(result_);
}

void ThumbnailRenderer::addRow(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    if (path_ == RenderPath::Unrenderable || rowsLeft_ <= 0) {
        return;
    }
    if (pixels_ == nullptr) {
        // Every byte is written once the rows are in, so the vector's own zeros are all the
        // fill it needs.
        result_.resize(bytes_);
        pixels_ = result_.data();
    }
    --rowsLeft_;
    if (enlarge_) {
        addReplicated(packed, unpacked);
    } else {
        addAveraged(packed, unpacked);
    }
}

void ThumbnailRenderer::addToColumnSums(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    const auto pixels = static_cast<std::size_t>(image_.width);
    const bool first = rowsInRun_ == 0;  // sets the sums: nothing to clear between runs
    switch (tableComponents(path_)) {
        case 3:
            addEntries<3>(samplesOf(packed, unpacked), palette_.data(), columnSums_.data(), pixels,
                          first);
            return;
        case 4:
            addEntries<4>(samplesOf(packed, unpacked), palette_.data(), columnSums_.data(), pixels,
                          first);
            return;
        default:
            break;
    }
    const std::size_t n = pixels * static_cast<std::size_t>(sumComponents_);
    if (unpacked == nullptr && image_.bitsPerComponent == 16) {
        addHighBytes(packed, columnSums_.data(), n, first);
    } else {
        addSamples(samplesOf(packed, unpacked), columnSums_.data(), n, first);
    }
}

void ThumbnailRenderer::addToRuns(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    if (countsBits_) {
        countColumnBits(packed, image_.rowByteCount(), bitEnds_, natural_.data());
        return;
    }
    const std::uint8_t* samples = samplesOf(packed, unpacked);
    std::uint64_t* sums = natural_.data();
    switch (path_) {
        case RenderPath::Gray:
        case RenderPath::InvertedGray:
            addSampleColumns<1>(samples, columnRuns_, sums);
            break;
        case RenderPath::Rgb:
        case RenderPath::Lab:
            addSampleColumns<3>(samples, columnRuns_, sums);
            break;
        case RenderPath::Cmyk:
            addSampleColumns<4>(samples, columnRuns_, sums);
            break;
        case RenderPath::IndexedRgb:
        case RenderPath::IndexedLab:
            addEntryColumns<3>(samples, columnRuns_, sums, palette_);
            break;
        case RenderPath::IndexedCmyk:
            addEntryColumns<4>(samples, columnRuns_, sums, palette_);
            break;
        case RenderPath::Unrenderable:
            break;
    }
}

template <typename Total>
void ThumbnailRenderer::placeNaturalSums(Total* totals) {
    const auto components = static_cast<std::size_t>(sumComponents_);
    const auto slots = static_cast<std::size_t>(slots_);
    for (std::size_t x = 0; x < static_cast<std::size_t>(width_); ++x) {
        const std::uint64_t* from = &natural_[x * components];
        Total* to = totals + x * slots;
        for (std::size_t s = 0; s < slots; ++s) {
            const std::uint64_t sum = layout_ == TotalsLayout::Tripled    ? from[0]
                                      : layout_ == TotalsLayout::Reversed ? from[components - 1 - s]
                                                                          : from[s];
            to[s] = static_cast<Total>(sum);  // fits: narrow only when every total does
        }
    }
    std::fill(natural_.begin(), natural_.end(), 0);
}

void ThumbnailRenderer::addAveraged(const std::uint8_t* packed, const std::uint8_t* unpacked) {
    if (paired_) {
        addPaired(samplesOf(packed, unpacked));
        return;
    }
    if (!columnSums16_.empty()) {
        addSamples16(samplesOf(packed, unpacked), columnSums16_.data(),
                     columnSums16_.size() - static_cast<std::size_t>(sumComponents_),
                     rowsInRun_ == 0);
    } else if (!columnSums_.empty()) {
        addToColumnSums(packed, unpacked);
    } else {
        addToRuns(packed, unpacked);
    }
    const int rowCount = rowRuns_[rowRun_];
    if (++rowsInRun_ < rowCount) {
        return;
    }
    const bool narrow = !totals_.empty();
    if (!columnSums16_.empty()) {
        if (narrow) {
            sumColumnRuns(sumComponents_, layout_, columnSums16_.data(), columns_, totals_.data());
        } else {
            sumColumnRuns(sumComponents_, layout_, columnSums16_.data(), columns_,
                          wideTotals_.data());
        }
    } else if (!columnSums_.empty()) {
        if (narrow) {
            sumColumnRuns(sumComponents_, layout_, columnSums_.data(), columns_, totals_.data());
        } else {
            sumColumnRuns(sumComponents_, layout_, columnSums_.data(), columns_,
                          wideTotals_.data());
        }
    } else if (narrow) {
        placeNaturalSums(totals_.data());
    } else {
        placeNaturalSums(wideTotals_.data());
    }
    putAveragedRow(rowCount);
    rowsInRun_ = 0;
    ++rowRun_;
}

void ThumbnailRenderer::addPaired(const std::uint8_t* samples) {
    const int rowCount = rowRuns_[rowRun_];
    RunOfRows run;
    if (rowCount == 1) {
        run.first = samples;
    } else if (rowCount == 2) {
        if (rowsInRun_ == 0) {
            std::memcpy(firstRow_.data(), samples, pairs_->lanes);
            rowsInRun_ = 1;
            return;
        }
        run.first = firstRow_.data();
        run.second = samples;
    } else {
        addSamples16(samples, columnSums16_.data(), pairs_->lanes, rowsInRun_ == 0);
        if (++rowsInRun_ < rowCount) {
            return;
        }
        run.sums = columnSums16_.data();
    }
    std::uint8_t* out = pixels_ + out_;
    out_ += static_cast<std::size_t>(width_) * 3;
    putPairedRow(*pairs_, run, rowCount > rowBase_, pairAverages_.data(), out);
    invertGrayRow(out);
    rowsInRun_ = 0;
    ++rowRun_;
}

// Divides the thumbnail row's totals into its pixels: gray and RGB straight into the result,
// the others through their averages and the colour conversion of each pixel.
void ThumbnailRenderer::putAveragedRow(int rowCount) {
    const ExactDivisors& divisors = divisors_[rowCount > rowBase_ ? 1 : 0];
    auto divide = [&](std::uint8_t* to) {
        if (!totals_.empty()) {
            divideTotals(totals_.data(), divisors, to, totalCount_);
        } else {
            divideTotals(wideTotals_.data(), divisors, to, totalCount_);
        }
    };
    std::uint8_t* out = pixels_ + out_;
    const auto pixels = static_cast<std::size_t>(width_);
    out_ += pixels * 3;
    if (averages_.empty()) {
        divide(out);
        invertGrayRow(out);
        return;
    }
    divide(averages_.data());
    const std::uint8_t* a = averages_.data();
    const bool cmyk = sumComponents_ == 4;
    for (std::size_t x = 0; x < pixels; ++x, out += 3) {
        if (cmyk) {
            put(out, cmykToRgb(a[0], a[1], a[2], a[3]), order_);
            a += 4;
        } else {
            put(out, labToRgb(a[0], a[1], a[2]), order_);
            a += 3;
        }
    }
}

// Separation tints are amounts of ink (0 is none): shown as their complement.
void ThumbnailRenderer::invertGrayRow(std::uint8_t* out) const {
    if (path_ != RenderPath::InvertedGray) {
        return;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(width_) * 3; ++i) {
        out[i] = static_cast<std::uint8_t>(255 - out[i]);
    }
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
                put(pixels_ + out_, colour, order_);
                out_ += 3;
            }
        }
        samples += components;
    }
    for (int r = 1; r < rowCount; ++r) {
        std::memcpy(pixels_ + out_, pixels_ + first, rowBytes);
        out_ += rowBytes;
    }
}
