// Appending 16- and 32-bit numbers to a byte block in a chosen byte order. Every Photoshop
// structure is big-endian; a TIFF file uses the order its header names.
#pragma once

#include <cstdint>
#include <vector>

enum class ByteOrder { BigEndian, LittleEndian };

inline void append16(std::vector<std::uint8_t>& out, std::uint16_t value,
                     ByteOrder order = ByteOrder::BigEndian) {
    const std::uint8_t hi = static_cast<std::uint8_t>(value >> 8);
    const std::uint8_t lo = static_cast<std::uint8_t>(value);
    if (order == ByteOrder::BigEndian) {
        out.push_back(hi);
        out.push_back(lo);
    } else {
        out.push_back(lo);
        out.push_back(hi);
    }
}

inline void append32(std::vector<std::uint8_t>& out, std::uint32_t value,
                     ByteOrder order = ByteOrder::BigEndian) {
    if (order == ByteOrder::BigEndian) {
        append16(out, static_cast<std::uint16_t>(value >> 16), order);
        append16(out, static_cast<std::uint16_t>(value), order);
    } else {
        append16(out, static_cast<std::uint16_t>(value), order);
        append16(out, static_cast<std::uint16_t>(value >> 16), order);
    }
}

inline void appendBytes(std::vector<std::uint8_t>& out, const char* ascii, int count) {
    out.insert(out.end(), ascii, ascii + count);
}
