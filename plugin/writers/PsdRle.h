// A Photoshop document's RLE image data (compression 1): first the byte count of every
// channel row (2 bytes each, channel after channel), then each channel's PackBits-coded rows.
// Rows arrive one image row at a time, all channels together, while the file wants whole
// channels one after another; the writer streams anyway: a small image is built in memory,
// a large one writes each channel into room reserved for its largest possible size and closes
// the gaps once all rows are in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/mfc/File.h"
#include "plugin/writers/FileWriteBuffer.h"

class PsdRleData {
  public:
    // The data start at dataStart in file, which is positioned there. At most `budget` bytes
    // are held for a large image, whatever its size.
    PsdRleData(CFile& file, std::uint64_t dataStart, std::uint32_t channels, std::uint32_t height,
               std::size_t rowBytes, std::size_t budget);
    // One image row: channel c at channelRows[c * rowBytes, ...).
    void addRow(const std::uint8_t* channelRows);
    // Writes what is still held and gives the file its final length. May throw CFileException.
    void finish();

  private:
    void closeGaps();

    CFile& file_;
    std::uint64_t dataStart_;
    std::uint32_t channels_;
    std::uint32_t height_;
    std::size_t rowBytes_;
    bool inMemory_;
    std::uint32_t row_ = 0;            // rows added so far
    std::vector<std::uint8_t> coded_;  // one coded channel row
    // In memory: the byte counts and each channel's coded rows.
    std::vector<std::uint8_t> counts_;
    std::vector<std::vector<std::uint8_t>> planes_;
    // Large: a buffer per channel for its byte counts and one for its data, and where each
    // channel's data start and how long they have grown.
    std::vector<FileWriteBuffer> countWriters_;
    std::vector<FileWriteBuffer> planeWriters_;
    std::vector<std::uint64_t> planeStarts_;
    std::vector<std::uint64_t> planeLengths_;
};

// The most bytes the RLE data of such an image can take.
std::uint64_t psdRleBound(std::uint32_t channels, std::uint32_t height, std::size_t rowBytes);
