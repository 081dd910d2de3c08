// The names a batch run gives its folders and files.
#pragma once

#include <cstdint>
#include <string>

#include "plugin/settings/Settings.h"
#include "plugin/writers/SaveTypes.h"

// Decimal digits of n (1 for 0).
int digitCount(std::int64_t n);
// n in decimal, zero-padded to width digits; wider numbers are not cut.
std::string pad(std::int64_t n, int width);

// The document's file name: what follows the last "/" of its device-independent path, made
// one harmless path component: every "\" becomes "_", "." and ".." become "_." and "_..",
// and an empty name becomes "Untitled".
std::string documentName(const std::string& diPath);
// The output folder with a "\" appended when it has none, followed by the document name.
std::string documentFolderBase(const std::string& outputFolder, const std::string& docName);
// The k-th alternative when base exists: base followed by k padded to four digits.
std::string documentFolderCandidate(const std::string& base, int k);

// "Page-" + pad(page, pageWidth), the name of a page's subfolder and the start of its files.
std::string pagePrefix(int pageNumber, int pageWidth);
// folder + "Page-03_Image-1.tif" (or ".psd" for outputFormat 0).
std::string imageFileName(const std::string& folder, int pageNumber, int pageWidth, int imageNumber,
                          int imageWidth, std::int32_t outputFormat);

// The writers' flags for a batch: bit 0 for the IBM PC byte order, bit 1 for a thumbnail, and
// contentSaveFlags for the batch's format.
SaveFlags batchSaveFlags(const Settings& s);
// What the preferences ask of every file of format (0 PSD, 1 TIFF), a batch's or a single
// save's: its compression, ICC profiles and masks as alpha.
SaveFlags contentSaveFlags(const Settings& s, std::int32_t format);
// The compression the preferences ask of the batch's format (PSD: only RLE, as PackBits).
Compression batchCompression(const Settings& s);
// The same for a file of format.
Compression preferredCompression(const Settings& s, std::int32_t format);
