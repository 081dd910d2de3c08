// Sample data for image fixtures: rows packed as PDF stores them, and palettes as PDF hex strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// width × height pixels of components samples of bits each, packed row by row, every row padded
// to a whole byte; value(pixel, component) gives each sample, pixel counted across the rows.
std::vector<std::uint8_t> packSampleRows(int width, int height, int components, int bits,
                                         const std::function<int(int, int)>& value);

// "<0A1B...>": the entries of a palette, each a list of component bytes, as one PDF hex string.
std::string pdfHexString(const std::vector<std::vector<int>>& table);

}  // namespace testsupport
