/*
 * Turns sample values into the packed bytes and hex text that PDF image fixtures embed.
 */
#include "tests/support/SampleRows.h"

namespace testsupport {

std::vector<std::uint8_t> packSampleRows(int width, int height, int components, int bits,
                                         const std::function<int(int, int)>& value) {
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        std::uint32_t acc = 0;
        int accBits = 0;
        for (int x = 0; x < width; ++x) {
            for (int k = 0; k < components; ++k) {
                // Samples enter at the low end and full bytes leave from the top: a row of 4-bit
                // values 1, 2, 3 gives 0x12, then 0x30 with padding. Each value must fit in bits,
                // as nothing masks it and any excess would be ORed into the sample before.
                acc = acc << bits | static_cast<std::uint32_t>(value(y * width + x, k));
                accBits += bits;
                while (accBits >= 8) {
                    out.push_back(static_cast<std::uint8_t>(acc >> (accBits - 8)));
                    accBits -= 8;
                }
            }
        }
        if (accBits > 0) {
            out.push_back(static_cast<std::uint8_t>(acc << (8 - accBits)));
        }
    }
    return out;
}

std::string pdfHexString(const std::vector<std::vector<int>>& table) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string s = "<";
    for (const auto& entry : table) {
        for (int v : entry) {
            // Two digits per value, from its low eight bits: 10 gives 0A.
            s += kDigits[(v >> 4) & 15];
            s += kDigits[v & 15];
        }
    }
    return s + ">";
}

}  // namespace testsupport
