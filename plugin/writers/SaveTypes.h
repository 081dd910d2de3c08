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
