// The byte length of an image row from its width, samples per pixel and bits per sample: one
// computation for the rows the host delivers, the rows a writer buffers and the renderer's.
#pragma once

#include <cstdint>

// Bytes of a packed row, width × components samples of `bits` bits each, the last byte
// padded. 0 when any number is not positive; the largest value the type holds when they
// overflow it, a length that no limit lets through.
std::uint64_t packedRowLength(std::int64_t width, std::int64_t components, std::int64_t bits);

// Bytes of an unpacked row, one a sample, and the up to 7 that a row of sub-byte samples is
// unpacked past its last sample, a whole packed byte at a time. 0 for a width or component
// count that is not positive.
std::uint64_t unpackedRowLength(std::int32_t width, std::int32_t components);
