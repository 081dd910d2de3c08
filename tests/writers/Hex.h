// Byte blocks written as hex text in the tests: "4D 4D 00 2A".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writertest {

// Collects hex digits in pairs, high nibble first, into bytes. Other characters are skipped
// without ending a pair, so "4 D" gives 0x4D just as "4D" does.
inline std::vector<std::uint8_t> hex(const std::string& text) {
    std::vector<std::uint8_t> bytes;
    int nibbles = 0;
    unsigned value = 0;
    for (char ch : text) {
        int digit;
        if (ch >= '0' && ch <= '9') {
            digit = ch - '0';
        } else if (ch >= 'A' && ch <= 'F') {
            digit = ch - 'A' + 10;
        } else if (ch >= 'a' && ch <= 'f') {
            digit = ch - 'a' + 10;
        } else {
            continue;
        }
        value = value << 4 | static_cast<unsigned>(digit);
        if (++nibbles == 2) {
            bytes.push_back(static_cast<std::uint8_t>(value));
            nibbles = 0;
            value = 0;
        }
    }
    // An unpaired last digit is dropped: "4D 2" gives the single byte 0x4D.
    return bytes;
}

}  // namespace writertest
