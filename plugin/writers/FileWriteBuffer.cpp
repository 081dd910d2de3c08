/*
 * Small writes collect in memory and reach the file when the next one does not fit or on flush().
 * Destruction does not flush, so a writer must end with flush() or lose the tail.
 */
#include "plugin/writers/FileWriteBuffer.h"

#include <cstring>
#include <limits>

FileWriteBuffer::FileWriteBuffer(CFile& file, std::size_t capacity,
                                 std::optional<std::uint64_t> offset)
    : file_(file), offset_(offset), buffer_(new std::uint8_t[capacity]), capacity_(capacity) {}

void FileWriteBuffer::write(const void* data, std::size_t length) {
    if (used_ + length > capacity_) {
        flush();
    }
    // Nothing is pending at this point, so a block written past the buffer still lands in order.
    if (length >= capacity_) {
        writeThrough(static_cast<const std::uint8_t*>(data), length);
        return;
    }
    std::memcpy(buffer_.get() + used_, data, length);
    used_ += length;
}

void FileWriteBuffer::flush() {
    if (used_ == 0) {
        return;
    }
    const std::size_t n = used_;
    used_ = 0;  // a failed write is not retried
    writeThrough(buffer_.get(), n);
}

void FileWriteBuffer::writeThrough(const std::uint8_t* bytes, std::size_t length) {
    if (offset_) {
        file_.Seek(static_cast<std::int64_t>(*offset_), CFile::begin);
        *offset_ += length;
    }
    // CFile::Write takes a 32-bit count, so a 5 GiB block goes out in two pieces.
    constexpr std::size_t kMaxWrite = std::numeric_limits<std::uint32_t>::max();
    while (length > 0) {
        const std::size_t n = length < kMaxWrite ? length : kMaxWrite;
        file_.Write(bytes, static_cast<std::uint32_t>(n));
        bytes += n;
        length -= n;
    }
}
