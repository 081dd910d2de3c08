// TIFF's LZW: codes of 9 to 12 bits, most significant bit first, a Clear code first and
// whenever the table is full, and the code width raised one code early (at 511, 1023 and 2047
// entries, not 512, 1024, 2048), as every TIFF reader expects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class LzwEncoder {
  public:
    LzwEncoder();
    // Starts a new coded stream: an empty table and a Clear code.
    void begin();
    void add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out);
    // The last string, the end code, and the bits up to a whole byte.
    void finish(std::vector<std::uint8_t>& out);

  private:
    void put(std::uint32_t code, std::vector<std::uint8_t>& out);
    void clearTable();
    // After a code is written: one more table entry, and the width or a reset it calls for.
    void grow(std::vector<std::uint8_t>& out);

    std::vector<std::int32_t> keys_;  // prefix << 8 | byte, -1 when the slot is empty
    std::vector<std::uint16_t> codes_;
    std::int32_t prefix_ = -1;  // the code of the string matched so far
    std::uint32_t nextCode_ = 0;
    unsigned width_ = 9;
    std::uint64_t bits_ = 0;
    unsigned bitCount_ = 0;
};
