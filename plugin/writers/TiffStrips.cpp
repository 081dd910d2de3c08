/*
 * Cuts an image into strips, codes them row by row and records where each one landed. A row goes
 * through write, which differences a copy when the predictor is on, then through the compressor
 * into coded_, which drain empties into the file. offset_ advances with each drain, and endStrip
 * derives a strip's offset and length from it. finish must follow the last row before offsets or
 * byteCounts are read.
 */
#include "plugin/writers/TiffStrips.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kMaxOffset = 0xFFFFFFFFull;
// Coded bytes are handed to the file in pieces of about this size.
constexpr std::size_t kDrainBytes = 32 * 1024;

std::uint16_t get16(const std::uint8_t* p, ByteOrder order) {
    return order == ByteOrder::BigEndian ? static_cast<std::uint16_t>(p[0] << 8 | p[1])
                                         : static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

void put16(std::uint8_t* p, std::uint16_t v, ByteOrder order) {
    const auto hi = static_cast<std::uint8_t>(v >> 8);
    const auto lo = static_cast<std::uint8_t>(v);
    p[0] = order == ByteOrder::BigEndian ? hi : lo;
    p[1] = order == ByteOrder::BigEndian ? lo : hi;
}

}  // namespace

// height must be at least 1, as it bounds the divisor below. Rows of 3000 bytes and height 100
// give 65536 / 3000 = 21 rows per strip and (100 + 20) / 21 = 5 strips, the last with 16 rows.
TiffStripLayout tiffStripLayout(std::uint64_t rowBytes, std::uint32_t height) {
    const std::uint64_t rows =
        std::max<std::uint64_t>(1, kStripBytes / std::max<std::uint64_t>(rowBytes, 1));
    const auto perStrip = static_cast<std::uint32_t>(std::min<std::uint64_t>(rows, height));
    return {perStrip,
            static_cast<std::uint32_t>((std::uint64_t{height} + perStrip - 1) / perStrip)};
}

void applyHorizontalPredictor(std::uint8_t* row, std::size_t n, const TiffPredictor& p) {
    const std::size_t s = p.samplesPerPixel;
    if (p.bitsPerSample == 8) {
        // From the end backwards, so that each difference is taken from an original sample.
        for (std::size_t i = n; i-- > s;) {
            // Differences wrap modulo 256: a 5 that follows a 10 is stored as 251.
            row[i] = static_cast<std::uint8_t>(row[i] - row[i - s]);
        }
        return;
    }
    const std::size_t count = n / 2;
    for (std::size_t i = count; i-- > s;) {
        const std::uint16_t v = get16(row + 2 * i, p.order);
        const std::uint16_t before = get16(row + 2 * (i - s), p.order);
        put16(row + 2 * i, static_cast<std::uint16_t>(v - before), p.order);
    }
}

TiffStripSink::TiffStripSink(FileWriteBuffer& out, std::uint64_t start, Compression compression,
                             TiffStripLayout layout, TiffPredictor predictor)
    : out_(out),
      compressor_(makeStripCompressor(compression, predictor.on)),
      layout_(layout),
      predictor_(predictor),
      offset_(start) {
    offsets_.reserve(layout.strips);
    byteCounts_.reserve(layout.strips);
    coded_.reserve(2 * kDrainBytes);
}

void TiffStripSink::write(const void* row, std::size_t n) {
    if (rowsInStrip_ == 0) {
        // coded_ is empty between strips, so offset_ is exactly where this strip's first byte will
        // land.
        stripStart_ = offset_;
        compressor_->beginStrip();
    }
    const auto* bytes = static_cast<const std::uint8_t*>(row);
    if (predictor_.on) {
        row_.assign(bytes, bytes + n);
        applyHorizontalPredictor(row_.data(), n, predictor_);
        bytes = row_.data();
    }
    compressor_->addRow(bytes, n, coded_);
    if (coded_.size() >= kDrainBytes) {
        drain();
    }
    if (++rowsInStrip_ == layout_.rowsPerStrip) {
        endStrip();
    }
}

void TiffStripSink::drain() {
    if (offset_ + coded_.size() > kMaxOffset) {
        throw TiffFileTooLarge{};
    }
    out_.write(coded_.data(), coded_.size());
    offset_ += coded_.size();
    coded_.clear();
}

void TiffStripSink::endStrip() {
    compressor_->endStrip(coded_);
    // Must come before the count is taken: bytes still in coded_ are not yet part of offset_.
    drain();
    offsets_.push_back(static_cast<std::uint32_t>(stripStart_));
    byteCounts_.push_back(static_cast<std::uint32_t>(offset_ - stripStart_));
    rowsInStrip_ = 0;
}

void TiffStripSink::finish() {
    // A last strip that was exactly full has already been ended by write; ending it again would
    // record one strip too many.
    if (rowsInStrip_ > 0) {
        endStrip();
    }
}
