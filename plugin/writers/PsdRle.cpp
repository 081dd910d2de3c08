/*
 * Codes image rows with PackBits as they arrive and leaves them in channel order with no gaps. The
 * constructor reserves worst-case room per channel, addRow appends one coded row to each channel,
 * and finish packs the channels together. The same layout serves both paths, in memory or in the
 * file, with planeStarts_ and planeLengths_ recording what each channel holds. addRow must run
 * once for each of the height rows before finish, or part of the count table stays unset.
 */
#include "plugin/writers/PsdRle.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plugin/writers/PackBits.h"

namespace {

// Pieces in which a channel's coded data are moved down to close a gap.
constexpr std::uint32_t kMoveBytes = 64 * 1024;

void putCount(std::uint8_t* at, std::size_t n) {
    // A channel row is at most 30000 pixels of 2 bytes: its coded length fits 16 bits.
    at[0] = static_cast<std::uint8_t>(n >> 8);
    at[1] = static_cast<std::uint8_t>(n);
}

}  // namespace

// Covers the two count bytes and the worst coded size of every channel row, but not the head.
std::uint64_t psdRleBound(std::uint32_t channels, std::uint32_t height, std::size_t rowBytes) {
    return std::uint64_t{channels} * height * (2 + packBitsBound(rowBytes));
}

PsdRleData::PsdRleData(CFile& file, std::vector<std::uint8_t> head, std::uint32_t channels,
                       std::uint32_t height, std::size_t rowBytes, std::size_t budget)
    : file_(file),
      head_(std::move(head)),
      channels_(channels),
      height_(height),
      rowBytes_(rowBytes),
      planeRoom_(std::size_t{height} * packBitsBound(rowBytes)),
      inMemory_(psdRleBound(channels, height, rowBytes) <= budget) {
    // With a 100-byte head, 3 channels and 10 rows, the counts take bytes 100 to 159 and the first
    // channel's room starts at 160.
    const std::uint64_t countsStart = head_.size();
    const std::uint64_t planesStart = countsStart + std::uint64_t{2} * channels * height;
    for (std::uint32_t c = 0; c < channels; ++c) {
        planeStarts_.push_back(planesStart + c * std::uint64_t{planeRoom_});
    }
    planeLengths_.assign(channels, 0);
    if (inMemory_) {
        memory_ = std::make_unique_for_overwrite<std::uint8_t[]>(
            static_cast<std::size_t>(planesStart + channels * std::uint64_t{planeRoom_}));
        std::copy(head_.begin(), head_.end(), memory_.get());
        return;
    }
    file.Write(head_.data(), static_cast<std::uint32_t>(head_.size()));
    coded_.resize(packBitsBound(rowBytes));
    // Each channel has two buffers, hence the division: 262144 bytes over 3 channels gives 43690
    // each. The lower limit lets a buffer hold any coded row whole.
    const std::size_t capacity =
        std::max<std::size_t>(packBitsBound(rowBytes), budget / (2 * std::size_t{channels}));
    countWriters_.reserve(channels);
    planeWriters_.reserve(channels);
    for (std::uint32_t c = 0; c < channels; ++c) {
        countWriters_.emplace_back(file, capacity, countsStart + std::uint64_t{2} * c * height);
        planeWriters_.emplace_back(file, capacity, planeStarts_[c]);
    }
}

void PsdRleData::addRow(const std::uint8_t* channelRows) {
    for (std::uint32_t c = 0; c < channels_; ++c) {
        const std::uint8_t* row = channelRows + c * rowBytes_;
        if (inMemory_) {
            // Rows are coded straight into the channel's reserved room, right behind its earlier
            // rows, so no extra copy is needed.
            std::uint8_t* to = &memory_[planeStarts_[c] + planeLengths_[c]];
            const std::size_t n = packBits(row, rowBytes_, to);
            // The counts go channel after channel, like the data.
            putCount(&memory_[head_.size() + 2 * (std::size_t{c} * height_ + row_)], n);
            planeLengths_[c] += n;
        } else {
            const std::size_t n = packBits(row, rowBytes_, coded_.data());
            std::uint8_t count[2];
            putCount(count, n);
            countWriters_[c].write(count, 2);
            planeWriters_[c].write(coded_.data(), n);
            planeLengths_[c] += n;
        }
    }
    // Advanced only after all channels are done, since they share this row number when placing
    // their counts in memory.
    ++row_;
}

void PsdRleData::finish(const std::function<void(std::uint8_t* head)>& completeHead) {
    if (inMemory_) {
        // The head is completed first because it goes out in the same single write as the data.
        completeHead(memory_.get());
        std::uint64_t to = planeStarts_[0] + planeLengths_[0];
        for (std::uint32_t c = 1; c < channels_; ++c) {
            // Source and destination can overlap when the gap is smaller than the channel, so
            // memcpy would not do. Starts 160, 1160, 2160 with lengths 300, 400, 500 move to 160,
            // 460, 860 and end at 1360.
            std::memmove(&memory_[to], &memory_[planeStarts_[c]], planeLengths_[c]);
            to += planeLengths_[c];
        }
        file_.Write(memory_.get(), static_cast<std::uint32_t>(to));
        return;
    }
    // Everything buffered must reach the file before closeGaps, which reads the coded rows back
    // from it.
    for (std::uint32_t c = 0; c < channels_; ++c) {
        countWriters_[c].flush();
        planeWriters_[c].flush();
    }
    closeGaps();
    completeHead(head_.data());
    // The head keeps its length, so rewriting it leaves the counts behind it untouched.
    file_.Seek(0, CFile::begin);
    file_.Write(head_.data(), static_cast<std::uint32_t>(head_.size()));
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
            // Reading and writing share one file position, so each needs its own seek.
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
    // Cuts off the leftover tail of the last channel's old place.
    file_.SetLength(to);
}
