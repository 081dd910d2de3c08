// The thumbnail a writer embeds, built during the writer's own pass over the image: the
// resource block is laid out before the first row with its pixels still 0, the renderer takes
// every row the writer reads, and the pixels are put in once the last row is in, or rendered
// straight into the block's place in the file's buffer when the writer has it before the rows.
#pragma once

#include <cstdint>

#include "plugin/images/PageImage.h"
#include "plugin/render/ThumbnailRenderer.h"
#include "plugin/writers/ResourceBlock.h"

class EmbeddedThumbnail {
  public:
    // Reads the image's colour table when it has one; nothing of its samples.
    explicit EmbeddedThumbnail(const PageImage& image);

    ThumbnailRenderer& renderer() { return renderer_; }

    // Before the first row: the block's pixels are rendered at `pixels` (the place of the
    // block's pixels in a copy of it, pixelBytes() long), which stays valid until the last.
    void renderInto(std::uint8_t* pixels);
    // After the image's last row: the block's pixels, stored at `pixels` (the place of the
    // block's pixels in a copy of it, or a buffer of pixelBytes()); nothing to do when that is
    // where they were rendered.
    void putPixels(std::uint8_t* pixels);
    std::size_t pixelBytes() const { return pixelBytes_; }

  private:
    std::size_t pixelBytes_;
    ThumbnailRenderer renderer_;
    std::uint8_t* renderedAt_ = nullptr;
};
