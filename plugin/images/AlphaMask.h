// The transparency of an image, row by row at the image's own size: its soft mask, or its
// stencil mask, read as the host's decoded samples and sampled to the image's size by nearest
// neighbour when the mask's size differs. Only one mask row and one alpha row are held.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/images/PageImage.h"

class AlphaMask {
  public:
    // The mask of image, its samples open for reading, when it has one a writer can use: a
    // soft mask of 1, 2, 4, 8 or 16 bits or a stencil mask, of a positive size, with rows the
    // host can deliver. Null for an image without one, for a mask whose data the host cannot
    // open (it reports why), and from a host that offers no masks.
    static std::unique_ptr<AlphaMask> of(const PageImage& image);

    ~AlphaMask();
    AlphaMask(const AlphaMask&) = delete;
    AlphaMask& operator=(const AlphaMask&) = delete;

    // The alpha of the image's next row, top to bottom: width bytes, 255 opaque, 0 clear.
    const std::uint8_t* nextRow();
    void close();

    // A soft mask's /Matte, one value (0..1) per colour component; empty when there is none.
    const std::vector<double>& matte() const { return matte_; }
    // Undoes the pre-blending with the matte on count pixels of components 8-bit values each,
    // with the alpha of the row nextRow gave last: c = (c' - m) / alpha + m, clamped; a clear
    // pixel keeps its value, which says nothing of its colour.
    void unblend(std::uint8_t* pixels, std::size_t count, int components) const;
    // The same on one component's values of count pixels, stored one after the other.
    void unblendChannel(std::uint8_t* values, std::size_t count, std::size_t component) const;
    // The same as unblend on big-endian 16-bit values.
    void unblend16(std::uint8_t* pixels, std::size_t count, int components) const;

  private:
    AlphaMask() = default;
    static std::unique_ptr<AlphaMask> describe(const PageImage& image, PDEImage mask);
    std::uint8_t maskSample(std::uint32_t x) const;

    PDEImage mask_ = nullptr;
    ASStm stream_ = nullptr;
    std::uint32_t width_ = 0, height_ = 0;          // the image's
    std::uint32_t maskWidth_ = 0, maskHeight_ = 0;  // the mask's
    int bits_ = 0;
    std::uint32_t rowBytes_ = 0;
    std::uint8_t alphaOf_[256] = {};  // alpha of each (high byte of a) sample value
    std::vector<double> matte_;
    std::vector<std::uint8_t> maskRow_;
    std::vector<std::uint8_t> alpha_;
    std::uint32_t imageRow_ = 0;  // rows given so far
    std::uint32_t maskRowsRead_ = 0;
};
