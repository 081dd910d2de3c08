// Row-by-row access to an image's decoded samples.
#include <algorithm>
#include <cstring>
#include <limits>

#include "plugin/images/HostProgress.h"
#include "plugin/images/PageImage.h"
#include "plugin/images/RowLength.h"
#include "sdk/HostCalls.h"

std::uint64_t PageImage::packedRowBytes() const {
    return packedRowLength(width, componentCount(), bitsPerComponent);
}

std::uint64_t PageImage::unpackedRowBytes() const {
    return unpackedRowLength(width, componentCount());
}

void PageImage::openDataStream() {
    // Checked before the stream is opened, so that a refusal leaves no stream open.
    const std::uint64_t rowBytes = packedRowBytes();
    const int components = componentCount();
    if (invertedComponents != 0 && components > 0 &&
        rowBytes > std::numeric_limits<std::uint32_t>::max()) {
        throw ASException(kASErrTooLarge, "an image row is too large to read");
    }
    dataStream = PDEImageGetDataStm(element, 0);

    rowInvertMask_.clear();
    if (invertedComponents == 0 || components <= 0) {
        return;
    }
    // Inverting a sample flips all its bits; the mask covers exactly the samples of the
    // inverted components, so the row's padding bits stay as the stream delivered them.
    rowInvertMask_.assign(static_cast<std::size_t>(rowBytes), 0);
    const std::uint64_t samples = static_cast<std::uint64_t>(width) * components;
    const std::uint64_t depth = static_cast<std::uint64_t>(bitsPerComponent);
    for (std::uint64_t s = 0; s < samples; ++s) {
        const unsigned component = static_cast<unsigned>(s % components);
        if (component >= 32 || (invertedComponents & (1u << component)) == 0) {
            continue;
        }
        for (std::uint64_t bit = s * depth; bit < (s + 1) * depth; ++bit) {
            rowInvertMask_[bit / 8] |= static_cast<std::uint8_t>(0x80u >> (bit % 8));
        }
    }
}

std::uint32_t PageImage::rowByteCount() const {
    const std::uint64_t rowBytes = packedRowBytes();
    if (rowBytes > std::numeric_limits<std::uint32_t>::max()) {
        throw ASException(kASErrTooLarge, "an image row is too large to read");
    }
    if (height <= 0) {
        return static_cast<std::uint32_t>(rowBytes);
    }
    // A stream shorter than the image's size would otherwise give rows too short to hold
    // their samples; readRow completes such rows with zeros.
    const std::uint32_t fromLength = PDEImageGetDataLen(element) / static_cast<ASUns32>(height);
    return std::max(fromLength, static_cast<std::uint32_t>(rowBytes));
}

ASSize_t PageImage::readRow(std::uint8_t* buffer, std::uint32_t length) {
    hostProgress().step();
    ASSize_t read = ASStmRead(reinterpret_cast<char*>(buffer), 1, length, dataStream);
    read = std::min<ASSize_t>(read, length);
    // The end of a short stream reads as zero samples, as the host pads short image data.
    std::memset(buffer + read, 0, length - read);
    const std::size_t masked = std::min<std::size_t>(length, rowInvertMask_.size());
    for (std::size_t i = 0; i < masked; ++i) {
        buffer[i] ^= rowInvertMask_[i];
    }
    return read;
}

void PageImage::unpackRow(const std::uint8_t* packed, std::uint8_t* unpacked) const {
    if (width <= 0) {
        return;
    }
    const int components = componentCount();
    if (components <= 0) {
        return;
    }
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    switch (bitsPerComponent) {
        case 8:
            std::memcpy(unpacked, packed, n);
            return;
        case 16:
            for (std::size_t i = 0; i < n; ++i) {
                unpacked[i] = packed[2 * i];
            }
            return;
        case 4:
            for (std::size_t i = 0, byte = 0; i < n; ++byte) {
                unpacked[i++] = packed[byte] >> 4;
                unpacked[i++] = packed[byte] & 0x0F;
            }
            return;
        case 2:
            for (std::size_t i = 0, byte = 0; i < n; ++byte) {
                for (int shift = 6; shift >= 0; shift -= 2) {
                    unpacked[i++] = (packed[byte] >> shift) & 0x03;
                }
            }
            return;
        case 1:
            for (std::size_t i = 0, byte = 0; i < n; ++byte) {
                for (int shift = 7; shift >= 0; --shift) {
                    unpacked[i++] = (packed[byte] >> shift) & 0x01;
                }
            }
            return;
        default:
            // Depths a PDF cannot have: a defined (black) row instead of stale bytes.
            std::memset(unpacked, 0, n);
            return;
    }
}

std::uint8_t PageImage::sampleScale() const {
    switch (bitsPerComponent) {
        case 1:
            return 255;
        case 2:
            return 85;
        case 4:
            return 17;
        default:
            return 1;
    }
}

void PageImage::closeDataStream() {
    ASStmClose(dataStream);
    dataStream = nullptr;
}
