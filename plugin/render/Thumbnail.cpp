#include "plugin/render/Thumbnail.h"

#include "plugin/render/ThumbnailRenderer.h"
#include "sdk/HostException.h"

namespace {

// One open reading pass over an image: the packed row, handed to the renderer as it comes.
class RowReader {
  public:
    // Sized first: the stream is opened last, once nothing else can fail.
    explicit RowReader(PageImage& image) : image_(image), packed_(image.rowByteCount()) {
        image_.openDataStream();
    }
    const std::uint8_t* next() {
        image_.readRow(packed_.data(), static_cast<std::uint32_t>(packed_.size()));
        return packed_.data();
    }
    // Closes the stream on every way out, an error passing through included.
    ~RowReader() {
        if (image_.dataStream != nullptr) {
            image_.closeDataStream();
        }
    }
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;
    void close() { image_.closeDataStream(); }

  private:
    PageImage& image_;
    std::vector<std::uint8_t> packed_;
};

}  // namespace

std::vector<std::uint8_t> renderThumbnail(PageImage& image, int width, int height) {
    if (width < 1 || height < 1) {
        return {};
    }
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > (1u << 26)) {
        throw ASException(kASErrTooLarge, "the thumbnail size is too large");
    }
    if (thumbnailReadingPath(image) == RenderPath::Unrenderable) {
        return ThumbnailRenderer(image, width, height).finish();
    }
    RowReader reader(image);
    ThumbnailRenderer renderer(image, width, height);
    for (int y = 0; y < image.height; ++y) {
        renderer.addRow(reader.next(), nullptr);
    }
    reader.close();
    return renderer.finish();
}

bool thumbnailReadsImage(const PageImage& image, int width, int height) {
    return width >= 1 && height >= 1 && thumbnailReadingPath(image) != RenderPath::Unrenderable;
}
