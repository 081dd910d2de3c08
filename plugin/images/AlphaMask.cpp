#include "plugin/images/AlphaMask.h"

#include <algorithm>
#include <cmath>

#include "plugin/images/RowLength.h"
#include "sdk/HostCalls.h"

namespace {

// The most one mask row may take; as for the writers' own rows, no real mask comes near it.
constexpr std::uint64_t kMaxMaskRowBytes = std::uint64_t{64} << 20;

std::uint8_t clampByte(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

}  // namespace

std::unique_ptr<AlphaMask> AlphaMask::of(const PageImage& image) {
    // An alpha row is as wide as the image: one the writers would refuse is not allocated.
    if (image.element == nullptr || image.width <= 0 || image.height <= 0 ||
        static_cast<std::uint64_t>(image.width) > kMaxMaskRowBytes) {
        return nullptr;
    }
    PDEImage mask = nullptr;
    try {
        mask = PDEImageGetAlphaMask(image.element);
    } catch (const ASException& e) {
        if (e.code() == kASErrNoSuchEntry) {
            return nullptr;  // an older host: no masks, the files are as before
        }
        throw;
    }
    if (mask == nullptr) {
        return nullptr;
    }
    // A mask the host cannot describe costs the image its alpha, not the image (the host
    // reports why).
    try {
        return describe(image, mask);
    } catch (const ASException&) {
        return nullptr;
    }
}

std::unique_ptr<AlphaMask> AlphaMask::describe(const PageImage& image, PDEImage mask) {
    PDEImageAttrs attrs{};
    PDEImageGetAttrs(mask, &attrs, sizeof attrs);
    const int bits = attrs.bitsPerComponent;
    const bool stencil = (attrs.flags & kPDEImageIsMask) != 0;
    if (attrs.width <= 0 || attrs.height <= 0 ||
        !(bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16) ||
        (stencil && bits != 1)) {
        return nullptr;
    }
    const std::uint64_t needed = packedRowLength(attrs.width, 1, bits);
    const std::uint64_t rowBytes =
        PDEImageGetDataLen(mask) / static_cast<std::uint32_t>(attrs.height);
    if (rowBytes < needed || rowBytes > kMaxMaskRowBytes) {
        return nullptr;  // samples the host cannot deliver
    }

    std::unique_ptr<AlphaMask> m(new AlphaMask);
    m->mask_ = mask;
    m->width_ = static_cast<std::uint32_t>(image.width);
    m->height_ = static_cast<std::uint32_t>(image.height);
    m->maskWidth_ = static_cast<std::uint32_t>(attrs.width);
    m->maskHeight_ = static_cast<std::uint32_t>(attrs.height);
    m->bits_ = bits;
    m->rowBytes_ = static_cast<std::uint32_t>(rowBytes);
    // The decode array maps a sample to its value: a soft mask's value is the alpha; a stencil
    // mask paints (the image shows) where its value is 0.
    double low = 0, high = 1;
    if (attrs.flags & kPDEImageHasDecode) {
        low = fixedToDouble(attrs.decode[0]);
        high = fixedToDouble(attrs.decode[1]);
    }
    const int levels = bits >= 8 ? 256 : 1 << bits;
    for (int v = 0; v < levels; ++v) {
        const double value = low + (high - low) * v / (levels - 1);
        m->alphaOf_[v] = stencil ? (value < 0.5 ? 255 : 0) : clampByte(value * 255.0);
    }
    if (!stencil) {
        ASFixed matte[32];
        const ASInt32 n = std::clamp(PDEImageGetMatte(mask, matte, 32), 0, 32);
        for (ASInt32 i = 0; i < n; ++i) {
            m->matte_.push_back(std::clamp(fixedToDouble(matte[i]), 0.0, 1.0));
        }
    }
    m->maskRow_.assign(m->rowBytes_, 0);
    m->alpha_.assign(m->width_, 255);
    // Opened now, before any file is made: a mask whose data cannot be decoded at all leaves
    // the image without alpha rather than unwritten.
    m->stream_ = PDEImageGetDataStm(mask, 0);
    return m;
}

AlphaMask::~AlphaMask() {
    try {
        close();
    } catch (...) {
        // Already leaving with an error; the stream's own failure adds nothing to it.
    }
}

void AlphaMask::close() {
    if (stream_ != nullptr) {
        ASStm s = stream_;
        stream_ = nullptr;
        ASStmClose(s);
    }
}

std::uint8_t AlphaMask::maskSample(std::uint32_t x) const {
    const std::uint8_t* p = maskRow_.data();
    switch (bits_) {
        case 1:
            return (p[x >> 3] >> (7 - (x & 7))) & 1;
        case 2:
            return (p[x >> 2] >> (6 - 2 * (x & 3))) & 3;
        case 4:
            return (p[x >> 1] >> (4 - 4 * (x & 1))) & 15;
        case 8:
            return p[x];
        default:
            return p[2 * std::size_t{x}];  // the high byte of a 16-bit sample
    }
}

const std::uint8_t* AlphaMask::nextRow() {
    // The mask row under the centre of the image row, and the mask column under each pixel's.
    const auto wanted = static_cast<std::uint32_t>((2 * std::uint64_t{imageRow_} + 1) *
                                                   maskHeight_ / (2 * std::uint64_t{height_}));
    while (maskRowsRead_ <= wanted && maskRowsRead_ < maskHeight_) {
        ASStmRead(reinterpret_cast<char*>(maskRow_.data()), 1, rowBytes_, stream_);
        ++maskRowsRead_;
    }
    ++imageRow_;
    for (std::uint32_t x = 0; x < width_; ++x) {
        const auto mx = static_cast<std::uint32_t>((2 * std::uint64_t{x} + 1) * maskWidth_ /
                                                   (2 * std::uint64_t{width_}));
        alpha_[x] = alphaOf_[maskSample(mx)];
    }
    return alpha_.data();
}

void AlphaMask::unblend(std::uint8_t* pixels, std::size_t count, int components) const {
    const auto n =
        static_cast<std::size_t>(std::min<int>(components, static_cast<int>(matte_.size())));
    for (std::size_t x = 0; x < count; ++x) {
        const double a = alpha_[x] / 255.0;
        if (alpha_[x] == 0) {
            continue;
        }
        for (std::size_t c = 0; c < n; ++c) {
            std::uint8_t& v = pixels[x * components + c];
            const double m = matte_[c] * 255.0;
            v = clampByte((v - m) / a + m);
        }
    }
}

void AlphaMask::unblendChannel(std::uint8_t* values, std::size_t count,
                               std::size_t component) const {
    if (component >= matte_.size()) {
        return;
    }
    const double m = matte_[component] * 255.0;
    for (std::size_t x = 0; x < count; ++x) {
        if (alpha_[x] != 0) {
            values[x] = clampByte((values[x] - m) * 255.0 / alpha_[x] + m);
        }
    }
}

void AlphaMask::unblend16(std::uint8_t* pixels, std::size_t count, int components) const {
    const auto n =
        static_cast<std::size_t>(std::min<int>(components, static_cast<int>(matte_.size())));
    for (std::size_t x = 0; x < count; ++x) {
        if (alpha_[x] == 0) {
            continue;
        }
        const double a = alpha_[x] / 255.0;
        for (std::size_t c = 0; c < n; ++c) {
            std::uint8_t* p = &pixels[2 * (x * components + c)];
            const double m = matte_[c] * 65535.0;
            const double v = (p[0] << 8 | p[1]);
            const auto out =
                static_cast<std::uint16_t>(std::clamp(std::lround((v - m) / a + m), 0L, 65535L));
            p[0] = static_cast<std::uint8_t>(out >> 8);
            p[1] = static_cast<std::uint8_t>(out);
        }
    }
}
