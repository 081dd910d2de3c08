// The thumbnail a writer embeds, built during the writer's own pass over the image: the
// resource block is laid out before the first row with its pixels still 0, the renderer takes
// every row the writer reads, and the pixels are put in once the last row is in.
#pragma once

#include <cstdint>

#include "plugin/images/PageImage.h"
#include "plugin/render/ThumbnailRenderer.h"
#include "plugin/writers/ResourceBlock.h"

class EmbeddedThumbnail {
  public:
    // Reads the image's colour table when it has one; nothing of its samples.
    explicit EmbeddedThumbnail(const PageImage& image);

    // The complete block, its pixels 0 until putPixels.
    const ResourceBlock& placeholder() const { return block_; }
    ThumbnailRenderer& renderer() { return renderer_; }

    // After the image's last row: the block's pixels, stored at `pixels` (the place of the
    // block's pixels in a copy of it, or a buffer of pixelBytes()).
    void putPixels(std::uint8_t* pixels);
    std::size_t pixelBytes() const { return block_.bytes.size() - kThumbnailPixelsOffset; }

  private:
    ResourceBlock block_;
    ThumbnailRenderer renderer_;
};
