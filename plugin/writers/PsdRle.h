// A Photoshop document's RLE image data (compression 1): first the byte count of every
// channel row (2 bytes each, channel after channel), then each channel's PackBits-coded rows.
// Rows arrive one image row at a time, all channels together, while the file wants whole
// channels one after another; the writer streams anyway: a small image is built in memory
// with its head and written at once, a large one writes each channel into room reserved for
// its largest possible size and closes the gaps once all rows are in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/mfc/File.h"
#include "plugin/writers/FileWriteBuffer.h"

class PsdRleData {
  public:
    // head: everything before the image data, written from the file's start. At most `budget`
    // bytes are held for the data of a large image, whatever its size. May throw
    // CFileException.
    PsdRleData(CFile& file, std::vector<std::uint8_t> head, std::uint32_t channels,
               std::uint32_t height, std::size_t rowBytes, std::size_t budget);
    // One image row: channel c at channelRows[c * rowBytes, ...).
    void addRow(const std::uint8_t* channelRows);
    // After the last row: completeHead may change the head's bytes (the thumbnail's pixels);
    // then everything still held is written and the file gets its final length.
    void finish(const std::function<void(std::uint8_t* head)>& completeHead);

  private:
    void closeGaps();

    CFile& file_;
    std::vector<std::uint8_t> head_;
    std::uint32_t channels_;
    std::uint32_t height_;
    std::size_t rowBytes_;
    std::size_t planeRoom_;  // the most bytes one channel's coded rows can take
    bool inMemory_;
    std::uint32_t row_ = 0;            // rows added so far
    std::vector<std::uint8_t> coded_;  // large: one coded channel row
    // Small: head, counts and each channel's rows in the room reserved for it (not cleared
    // first: every byte written out is set).
    std::unique_ptr<std::uint8_t[]> memory_;
    // Large: a buffer per channel for its byte counts and one for its data.
    std::vector<FileWriteBuffer> countWriters_;
    std::vector<FileWriteBuffer> planeWriters_;
    // Where each channel's coded rows start (in memory_ or the file) and how long they are.
    std::vector<std::uint64_t> planeStarts_;
    std::vector<std::uint64_t> planeLengths_;
};

// The most bytes the RLE data of such an image can take.
std::uint64_t psdRleBound(std::uint32_t channels, std::uint32_t height, std::size_t rowBytes);
