// Gathers a writer's small sequential writes into larger file writes. The file class writes
// through at once, so a file of many short rows would otherwise cost one system call a row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/mfc/File.h"

class FileWriteBuffer {
  public:
    // Writes at the file's current position or, given an offset, from that offset on, seeking
    // before each file write, so that several buffers can fill different regions of one file.
    explicit FileWriteBuffer(CFile& file, std::size_t capacity = 64 * 1024,
                             std::optional<std::uint64_t> offset = std::nullopt);
    // Both may throw the file's CFileException; what was written before stays in the file.
    void write(const void* data, std::size_t length);
    void flush();

  private:
    void writeThrough(const std::uint8_t* bytes, std::size_t length);

    CFile& file_;
    std::optional<std::uint64_t> offset_;
    // Not value-initialised: a small file would otherwise pay for clearing all of it.
    std::unique_ptr<std::uint8_t[]> buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};
