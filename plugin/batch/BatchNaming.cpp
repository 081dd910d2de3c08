/*
 * Builds the folder and file names for a batch's output and turns the settings into save flags and
 * a compression. A document's path is reduced to a plain name, joined to the output folder, and
 * numbered to give candidate folders; image names are then put together from page and image
 * numbers. The functions keep no state, so each result depends only on its arguments.
 */
#include "plugin/batch/BatchNaming.h"

#include <algorithm>

// Starts at one so that 0 counts as one digit; 250 is divided to 25, then 2, giving 3. A minus
// sign is not counted.
int digitCount(std::int64_t n) {
    int digits = 1;
    for (n = n < 0 ? -n : n; n >= 10; n /= 10) {
        ++digits;
    }
    return digits;
}

// The width is a minimum: pad(7, 4) gives "0007", but pad(12345, 4) stays "12345".
std::string pad(std::int64_t n, int width) {
    std::string text = std::to_string(n);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, width - text.size(), '0');
    }
    return text;
}

std::string documentName(const std::string& diPath) {
    auto slash = diPath.rfind('/');
    std::string name = slash == std::string::npos ? diPath : diPath.substr(slash + 1);
    // The name becomes one folder inside the output folder, whatever it holds: the file layer
    // reads "\" as a separator, and "." or ".." would name a folder that is already there.
    std::replace(name.begin(), name.end(), '\\', '_');
    // Reached with an empty path or one ending in '/'.
    if (name.empty()) {
        return "Untitled";
    }
    if (name == "." || name == "..") {
        return "_" + name;
    }
    return name;
}

std::string documentFolderBase(const std::string& outputFolder, const std::string& docName) {
    std::string base = outputFolder;
    // The empty test must come first, as back() needs at least one character.
    if (base.empty() || base.back() != '\\') {
        base += '\\';
    }
    return base + docName;
}

std::string documentFolderCandidate(const std::string& base, int k) {
    return base + pad(k, 4);
}

std::string pagePrefix(int pageNumber, int pageWidth) {
    return "Page-" + pad(pageNumber, pageWidth);
}

// The folder is joined as it stands, so it must already end in a separator. Page 3 of width 2 and
// image 7 of width 3 give "Page-03_Image-007".
std::string imageFileName(const std::string& folder, int pageNumber, int pageWidth, int imageNumber,
                          int imageWidth, std::int32_t outputFormat) {
    return folder + pagePrefix(pageNumber, pageWidth) + "_Image-" + pad(imageNumber, imageWidth) +
           (outputFormat == 0 ? ".psd" : ".tif");
}

SaveFlags batchSaveFlags(const Settings& s) {
    return (s.tiffByteOrder == 0 ? kSaveLittleEndian : 0) |
           (s.embedThumbnail == 1 ? kSaveThumbnail : 0) | contentSaveFlags(s, s.outputFormat);
}

// The compression follows the format passed in, which need not be the settings' own output format.
SaveFlags contentSaveFlags(const Settings& s, std::int32_t format) {
    return compressionFlags(preferredCompression(s, format)) |
           (s.embedIccProfile == 1 ? kSaveIccProfile : 0) | (s.writeAlpha == 1 ? kSaveAlpha : 0);
}

Compression batchCompression(const Settings& s) {
    return preferredCompression(s, s.outputFormat);
}

Compression preferredCompression(const Settings& s, std::int32_t format) {
    if (format == 0) {
        return s.psdCompression == 1 ? Compression::PackBits : Compression::None;
    }
    switch (s.tiffCompression) {
        case 1:
            return Compression::Deflate;
        case 2:
            return Compression::Lzw;
        case 3:
            return Compression::PackBits;
        // Any unlisted value saves uncompressed.
        default:
            return Compression::None;
    }
}
