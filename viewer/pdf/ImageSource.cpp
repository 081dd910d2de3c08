#include "viewer/pdf/ImageSource.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/pdf/PdfObjects.h"

namespace viewer::pdf {

namespace {

// Reads a MuPDF stream up to a fixed length. Data that end early, or that stop decoding
// because they are damaged, are followed by zeros; data beyond the length are not read. Data
// of which nothing decodes are refused when the stream is primed.
class PaddedSampleStream final : public SampleStream {
  public:
    PaddedSampleStream(fz_stream* stream, std::uint64_t length, DocumentRef doc, fz_image* image)
        : stream_(stream), remaining_(length), doc_(std::move(doc)), image_(image) {}

    ~PaddedSampleStream() override {
        fz_drop_stream(muContext(), stream_);
        fz_drop_image(muContext(), image_);
    }

    PaddedSampleStream(const PaddedSampleStream&) = delete;
    PaddedSampleStream& operator=(const PaddedSampleStream&) = delete;

    // Decodes the first bytes now, so that data that do not decode at all are refused when
    // the stream is opened rather than delivered as an image of zeros.
    void prime() {
        if (remaining_ == 0) {
            return;
        }
        pending_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kPrimeBytes)));
        std::string problem;
        std::size_t got = pull(pending_.data(), pending_.size(), &problem);
        pending_.resize(got);
        if (got == 0) {
            throw PdfError("the image data cannot be decoded" +
                           (problem.empty() ? std::string() : ": " + problem));
        }
    }

    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_));
        std::size_t got = std::min(wanted, pending_.size() - pendingUsed_);
        if (got > 0) {
            std::memcpy(buffer, pending_.data() + pendingUsed_, got);
            pendingUsed_ += got;
        }
        got += pull(buffer + got, wanted - got, nullptr);
        if (wanted > got) {
            std::memset(buffer + got, 0, wanted - got);
        }
        remaining_ -= wanted;
        return wanted;
    }

  private:
    static constexpr std::size_t kPrimeBytes = 64 * 1024;

    // Decodes up to n bytes; fewer at the end of the data or where the data stop decoding.
    std::size_t pull(std::uint8_t* buffer, std::size_t n, std::string* problem) {
        std::size_t got = 0;
        while (got < n && stream_ != nullptr) {
            std::size_t chunk = 0;
            try {
                guarded(
                    [&](fz_context* ctx) { chunk = fz_read(ctx, stream_, buffer + got, n - got); });
            } catch (const PdfError& e) {
                chunk = 0;  // damaged data: what decoded so far stands, the rest is zeros
                if (problem != nullptr) {
                    *problem = e.what();
                }
            }
            if (chunk == 0) {
                fz_drop_stream(muContext(), stream_);
                stream_ = nullptr;
                break;
            }
            got += chunk;
        }
        return got;
    }

    fz_stream* stream_;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingUsed_ = 0;
    std::uint64_t remaining_;
    DocumentRef doc_;  // keeps the document open under the stream
    fz_image* image_;
};

// Delivers a decoded pixmap as packed 8-bit samples of `components` colour channels per
// pixel, dropping alpha and any extra channel, zero where the pixmap is smaller than claimed.
class PixmapSampleStream final : public SampleStream {
  public:
    PixmapSampleStream(fz_pixmap* pixmap, const ImageElement& image)
        : pixmap_(pixmap),
          width_(static_cast<std::uint64_t>(image.width)),
          components_(image.colorSpace ? image.colorSpace->components : 1),
          remaining_(image.dataLength) {
        ctx_ = muContext();
        pixWidth_ = fz_pixmap_width(ctx_, pixmap_);
        pixHeight_ = fz_pixmap_height(ctx_, pixmap_);
        pixChannels_ = fz_pixmap_components(ctx_, pixmap_);
        pixColors_ = pixChannels_ - fz_pixmap_alpha(ctx_, pixmap_);
        stride_ = static_cast<std::size_t>(fz_pixmap_stride(ctx_, pixmap_));
        samples_ = fz_pixmap_samples(ctx_, pixmap_);
    }

    ~PixmapSampleStream() override { fz_drop_pixmap(ctx_, pixmap_); }

    PixmapSampleStream(const PixmapSampleStream&) = delete;
    PixmapSampleStream& operator=(const PixmapSampleStream&) = delete;

    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_));
        const std::uint64_t rowBytes = width_ * static_cast<std::uint64_t>(components_);
        for (std::size_t i = 0; i < wanted; ++i, ++position_) {
            std::uint64_t row = position_ / rowBytes;
            std::uint64_t inRow = position_ % rowBytes;
            std::uint64_t pixel = inRow / components_;
            int channel = static_cast<int>(inRow % components_);
            bool inside = row < static_cast<std::uint64_t>(pixHeight_) &&
                          pixel < static_cast<std::uint64_t>(pixWidth_) && channel < pixColors_;
            buffer[i] = inside ? samples_[row * stride_ + pixel * pixChannels_ + channel] : 0;
        }
        remaining_ -= wanted;
        return wanted;
    }

  private:
    fz_context* ctx_ = nullptr;
    fz_pixmap* pixmap_;
    std::uint64_t width_;
    int components_;
    std::uint64_t remaining_;
    std::uint64_t position_ = 0;
    int pixWidth_ = 0, pixHeight_ = 0, pixChannels_ = 0, pixColors_ = 0;
    std::size_t stride_ = 0;
    const unsigned char* samples_ = nullptr;
};

class StreamObjectSource final : public ImageSource {
  public:
    StreamObjectSource(DocumentRef doc, int num) : doc_(std::move(doc)), num_(num) {}

    std::unique_ptr<SampleStream> open(const ImageElement& image) const override {
        fz_stream* stream = nullptr;
        guarded([&](fz_context* ctx) { stream = pdf_open_stream_number(ctx, doc_.get(), num_); });
        auto samples =
            std::make_unique<PaddedSampleStream>(stream, image.dataLength, doc_, nullptr);
        samples->prime();
        return samples;
    }

  private:
    DocumentRef doc_;
    int num_;
};

class JpxSource final : public ImageSource {
  public:
    JpxSource(DocumentRef doc, int num) : doc_(std::move(doc)), num_(num) {}

    std::unique_ptr<SampleStream> open(const ImageElement& image) const override {
        // MuPDF passes JPXDecode through as a stream filter; the buffer is the codestream.
        fz_buffer* codestream = nullptr;
        fz_pixmap* pixmap = nullptr;
        guarded([&](fz_context* ctx) {
            codestream = pdf_load_stream_number(ctx, doc_.get(), num_);
            fz_try(ctx) {
                unsigned char* data = nullptr;
                size_t size = fz_buffer_storage(ctx, codestream, &data);
                pixmap = fz_load_jpx(ctx, data, size, nullptr);
            }
            fz_always(ctx) {
                fz_drop_buffer(ctx, codestream);
            }
            fz_catch(ctx) {
                fz_rethrow(ctx);
            }
        });
        return std::make_unique<PixmapSampleStream>(pixmap, image);
    }

  private:
    DocumentRef doc_;
    int num_;
};

class InlineSource final : public ImageSource {
  public:
    explicit InlineSource(fz_image* image) : image_(fz_keep_image(muContext(), image)) {}
    ~InlineSource() override { fz_drop_image(muContext(), image_); }
    InlineSource(const InlineSource&) = delete;
    InlineSource& operator=(const InlineSource&) = delete;

    std::unique_ptr<SampleStream> open(const ImageElement& image) const override {
        fz_stream* stream = nullptr;
        guarded([&](fz_context* ctx) {
            fz_compressed_buffer* buffer = fz_compressed_image_buffer(ctx, image_);
            if (buffer == nullptr) {
                fz_throw(ctx, FZ_ERROR_GENERIC, "inline image has no data");
            }
            stream = fz_open_image_decomp_stream_from_buffer(ctx, buffer, nullptr);
        });
        auto samples = std::make_unique<PaddedSampleStream>(stream, image.dataLength, nullptr,
                                                            fz_keep_image(muContext(), image_));
        samples->prime();
        return samples;
    }

  private:
    fz_image* image_;
};

}  // namespace

std::shared_ptr<const ImageSource> makeStreamObjectSource(DocumentRef doc, int objectNumber) {
    return std::make_shared<StreamObjectSource>(std::move(doc), objectNumber);
}

std::shared_ptr<const ImageSource> makeJpxSource(DocumentRef doc, int objectNumber) {
    return std::make_shared<JpxSource>(std::move(doc), objectNumber);
}

std::shared_ptr<const ImageSource> makeInlineSource(fz_image* image) {
    return std::make_shared<InlineSource>(image);
}

std::unique_ptr<SampleStream> makeZeroStream(std::uint64_t length) {
    return std::make_unique<PaddedSampleStream>(nullptr, length, nullptr, nullptr);
}

std::unique_ptr<SampleStream> ImageElement::openSamples() const {
    if (!refusal.empty()) {
        throw PdfLimitError(refusal);
    }
    if (source == nullptr || dataLength == 0) {
        return makeZeroStream(dataLength);
    }
    return withinMemoryBudget([&] { return source->open(*this); });
}

}  // namespace viewer::pdf
