// The option bits both writers take and the one-byte result they return.
#pragma once

#include <cstdint>

// Bit 0: little-endian TIFF ("II"), else big-endian ("MM"). Bit 1: embed the thumbnail
// resource. Bit 16: embed the ICC profile of an ICC-based image. Bit 17: write the image's
// soft or stencil mask as an alpha channel. Other bits are ignored.
using SaveFlags = std::uint32_t;
constexpr SaveFlags kSaveLittleEndian = 1;
constexpr SaveFlags kSaveThumbnail = 2;
constexpr SaveFlags kSaveIccProfile = SaveFlags{1} << 16;
constexpr SaveFlags kSaveAlpha = SaveFlags{1} << 17;

// Bits 8-9: how the image data are compressed. A TIFF file takes every value; a PSD file knows
// only run-length rows (PackBits) and writes the others raw.
enum class Compression : std::uint8_t { None = 0, Deflate = 1, Lzw = 2, PackBits = 3 };
constexpr unsigned kSaveCompressionShift = 8;
constexpr SaveFlags kSaveCompressionMask = SaveFlags{3} << kSaveCompressionShift;

constexpr SaveFlags compressionFlags(Compression c) {
    return SaveFlags{static_cast<std::uint8_t>(c)} << kSaveCompressionShift;
}
constexpr Compression saveCompression(SaveFlags flags) {
    return static_cast<Compression>((flags & kSaveCompressionMask) >> kSaveCompressionShift);
}

// 0 written; 1-14 the file-error cause of CFileException; 15 any other file error. The image
// was not written at all for 16 (too large for the chosen format) and 17 (depth, component
// count or data length the writers cannot make a valid file of).
using SaveResult = std::uint8_t;
constexpr SaveResult kSaveWritten = 0;
constexpr SaveResult kSaveOtherFileError = 15;
constexpr SaveResult kSaveImageTooLarge = 16;
constexpr SaveResult kSaveImageUnreadable = 17;

// The result for a CFileException cause.
SaveResult saveResultFromCause(int cause);
