#include "plugin/writers/PsdRle.h"

#include <algorithm>
#include <cerrno>

#include "plugin/writers/PackBits.h"

namespace {

// Pieces in which a channel's coded data are moved down to close a gap.
constexpr std::uint32_t kMoveBytes = 64 * 1024;

}  // namespace

std::uint64_t psdRleBound(std::uint32_t channels, std::uint32_t height, std::size_t rowBytes) {
    return std::uint64_t{channels} * height * (2 + packBitsBound(rowBytes));
}

PsdRleData::PsdRleData(CFile& file, std::uint64_t dataStart, std::uint32_t channels,
                       std::uint32_t height, std::size_t rowBytes, std::size_t budget)
    : file_(file),
      dataStart_(dataStart),
      channels_(channels),
      height_(height),
      rowBytes_(rowBytes),
      inMemory_(psdRleBound(channels, height, rowBytes) <= budget),
      coded_(packBitsBound(rowBytes)) {
    if (inMemory_) {
        counts_.assign(std::size_t{2} * channels * height, 0);
        planes_.resize(channels);
        return;
    }
    const std::uint64_t countsStart = dataStart;
    const std::uint64_t planesStart = countsStart + std::uint64_t{2} * channels * height;
    const std::uint64_t planeRoom = std::uint64_t{height} * packBitsBound(rowBytes);
    const std::size_t capacity =
        std::max<std::size_t>(packBitsBound(rowBytes), budget / (2 * std::size_t{channels}));
    countWriters_.reserve(channels);
    planeWriters_.reserve(channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        countWriters_.emplace_back(file, capacity, countsStart + std::uint64_t{2} * c * height);
        planeStarts_.push_back(planesStart + c * planeRoom);
        planeWriters_.emplace_back(file, capacity, planeStarts_.back());
    }
    planeLengths_.assign(channels, 0);
}

void PsdRleData::addRow(const std::uint8_t* channelRows) {
    for (std::uint32_t c = 0; c < channels_; ++c) {
        const std::size_t n = packBits(channelRows + c * rowBytes_, rowBytes_, coded_.data());
        // A channel row is at most 30000 pixels of 2 bytes: its coded length fits 16 bits.
        const std::uint8_t count[2] = {static_cast<std::uint8_t>(n >> 8),
                                       static_cast<std::uint8_t>(n)};
        if (inMemory_) {
            // The counts go channel after channel, like the data.
            const std::size_t at = 2 * (std::size_t{c} * height_ + row_);
            counts_[at] = count[0];
            counts_[at + 1] = count[1];
            planes_[c].insert(planes_[c].end(), coded_.begin(), coded_.begin() + n);
        } else {
            countWriters_[c].write(count, 2);
            planeWriters_[c].write(coded_.data(), n);
            planeLengths_[c] += n;
        }
    }
    ++row_;
}

void PsdRleData::finish() {
    if (inMemory_) {
        std::vector<std::uint8_t> bytes(std::move(counts_));
        for (const std::vector<std::uint8_t>& plane : planes_) {
            bytes.insert(bytes.end(), plane.begin(), plane.end());
        }
        file_.Seek(static_cast<std::int64_t>(dataStart_), CFile::begin);
        file_.Write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        return;
    }
    for (std::uint32_t c = 0; c < channels_; ++c) {
        countWriters_[c].flush();
        planeWriters_[c].flush();
    }
    closeGaps();
}

void PsdRleData::closeGaps() {
    // Each channel moves down to follow the one before; the destination always lies below the
    // source, so copying forwards never overwrites bytes still to be read.
    std::vector<std::uint8_t> piece(kMoveBytes);
    std::uint64_t to = planeStarts_[0] + planeLengths_[0];
    for (std::uint32_t c = 1; c < channels_; ++c) {
        std::uint64_t from = planeStarts_[c];
        std::uint64_t left = planeLengths_[c];
        while (left > 0) {
            const auto n = static_cast<std::uint32_t>(std::min<std::uint64_t>(left, kMoveBytes));
            file_.Seek(static_cast<std::int64_t>(from), CFile::begin);
            if (file_.Read(piece.data(), n) != n) {
                CFileException::ThrowOsError(EIO);
            }
            file_.Seek(static_cast<std::int64_t>(to), CFile::begin);
            file_.Write(piece.data(), n);
            from += n;
            to += n;
            left -= n;
        }
    }
    file_.SetLength(to);
}
