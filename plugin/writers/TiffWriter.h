// Writes one page image as an uncompressed single-strip TIFF 6.0 file in its own colour model.
#pragma once

#include <string>

#include "plugin/images/PageImage.h"
#include "plugin/writers/SaveTypes.h"

// Replaces any file at path, which appears only when complete (written unnamed or under a
// temporary name beside it, then named). The caller has begun the host progress operation; the
// writer sets its duration. File errors come back as their cause, host errors while reading the
// image pass through; neither leaves a file behind.
SaveResult saveAsTiff(PageImage& image, std::string path, SaveFlags flags);
