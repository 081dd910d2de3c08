#include "viewer/pdf/ImageSource.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/pdf/DecodeLimits.h"
#include "viewer/pdf/JpxDecoder.h"
#include "viewer/pdf/MuMessages.h"
#include "viewer/pdf/ParsedObjects.h"
#include "viewer/pdf/PdfObjects.h"
#include "viewer/pdf/SecondHandle.h"

namespace viewer::pdf {

namespace {

// Reads a MuPDF stream up to a fixed length. Data that end early, or that stop decoding
// because they are damaged, are followed by zeros; data beyond the length are not read. Data
// of which nothing decodes are refused when the stream is primed.
class PaddedSampleStream final : public SampleStream, public ZeroFillPosition {
  public:
    PaddedSampleStream(fz_stream* stream, std::uint64_t length, DocumentRef doc, fz_image* image)
        : stream_(stream),
          hadData_(stream != nullptr),
          remaining_(length),
          length_(length),
          doc_(std::move(doc)),
          image_(image) {}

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
        std::size_t got = pull(pending_.data(), pending_.size());
        pending_.resize(got);
        if (got == 0) {
            throw PdfError("the image data cannot be decoded" +
                           (problem_.empty() ? std::string() : ": " + problem_));
        }
    }

    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_));
        std::size_t got = std::min(wanted, pending_.size() - pendingUsed_);
        if (got > 0) {
            std::memcpy(buffer, pending_.data() + pendingUsed_, got);
            pendingUsed_ += got;
        }
        got += pull(buffer + got, wanted - got);
        if (wanted > got) {
            std::memset(buffer + got, 0, wanted - got);
            if (!padded_) {
                firstZero_ = length_ - remaining_ + got;
            }
            padded_ = true;
        }
        remaining_ -= wanted;
        return wanted;
    }

    std::string damage() const override {
        if (!padded_) {
            return {};
        }
        if (!hadData_) {
            return "it has no data; every sample is zero";
        }
        if (!problem_.empty()) {
            return "its data stop decoding (" + problem_ + "); the rest is zeros";
        }
        return "its data end early; the rest is zeros";
    }

    std::uint64_t firstZeroFill() const override { return firstZero_; }

  private:
    static constexpr std::size_t kPrimeBytes = 64 * 1024;

    // Decodes up to n bytes; fewer at the end of the data or where the data stop decoding.
    std::size_t pull(std::uint8_t* buffer, std::size_t n) {
        if (n == 0 || stream_ == nullptr) {
            return 0;
        }
        MuMessageCapture messages;
        std::size_t got = 0;
        while (got < n && stream_ != nullptr) {
            std::size_t chunk = 0;
            try {
                guarded(
                    [&](fz_context* ctx) { chunk = fz_read(ctx, stream_, buffer + got, n - got); });
            } catch (const PdfError& e) {
                chunk = 0;  // damaged data: what decoded so far stands, the rest is zeros
                problem_ = e.what();
            }
            if (chunk == 0) {
                if (problem_.empty()) {
                    problem_ = messages.message();  // MuPDF ended the data after a fault
                }
                fz_drop_stream(muContext(), stream_);
                stream_ = nullptr;
                break;
            }
            got += chunk;
        }
        return got;
    }

    fz_stream* stream_;
    const bool hadData_;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingUsed_ = 0;
    std::uint64_t remaining_;
    const std::uint64_t length_;
    bool padded_ = false;  // zeros were delivered in place of data
    std::uint64_t firstZero_ = 0;
    std::string problem_;  // MuPDF's reason when the data stopped decoding
    DocumentRef doc_;      // keeps the document open under the stream
    fz_image* image_;
};

// Delivers decoded pixels as packed 8-bit samples of `components` colour channels per pixel
// at the image's declared size, zero where the decoded image is smaller than claimed or has
// fewer channels.
class DecodedSampleStream final : public SampleStream, public ZeroFillPosition {
  public:
    DecodedSampleStream(JpxPixels pixels, const ImageElement& image)
        : pixels_(std::move(pixels)),
          width_(static_cast<std::uint64_t>(image.width)),
          height_(static_cast<std::uint64_t>(image.height)),
          components_(image.colorSpace ? std::max(image.colorSpace->components, 1) : 1),
          remaining_(image.dataLength),
          rowBytes_(width_ * static_cast<std::uint64_t>(components_)),
          stride_(static_cast<std::size_t>(pixels_.width) *
                  static_cast<std::size_t>(pixels_.channels)) {
        // Whole rows and channels copy straight through; anything else goes byte by byte.
        direct_ =
            pixels_.channels == components_ && static_cast<std::uint64_t>(pixels_.width) >= width_;
    }

    std::size_t read(std::uint8_t* buffer, std::size_t n) override {
        const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_));
        std::size_t done = 0;
        while (done < wanted) {
            const std::uint64_t row = position_ / rowBytes_;
            const std::uint64_t inRow = position_ % rowBytes_;
            const std::size_t span =
                static_cast<std::size_t>(std::min<std::uint64_t>(rowBytes_ - inRow, wanted - done));
            copySpan(row, inRow, buffer + done, span);
            done += span;
            position_ += span;
        }
        remaining_ -= wanted;
        return wanted;
    }

    std::string damage() const override {
        if (!padded_) {
            return {};
        }
        return "its data decode to " + std::to_string(pixels_.width) + " x " +
               std::to_string(pixels_.height) + " pixels of " + std::to_string(pixels_.channels) +
               " colour channel(s), less than the " + std::to_string(width_) + " x " +
               std::to_string(height_) + " of " + std::to_string(components_) +
               " it claims; the rest is zeros";
    }

    std::uint64_t firstZeroFill() const override { return firstZero_; }

  private:
    // Bytes [inRow, inRow + span) of one delivered row.
    void copySpan(std::uint64_t row, std::uint64_t inRow, std::uint8_t* out, std::size_t span) {
        const bool rowInside = row < static_cast<std::uint64_t>(pixels_.height);
        if (rowInside && direct_) {
            std::memcpy(out, pixels_.samples.data() + row * stride_ + inRow, span);
            return;
        }
        for (std::size_t i = 0; i < span; ++i) {
            const std::uint64_t at = inRow + i;
            const std::uint64_t pixel = at / static_cast<std::uint64_t>(components_);
            const int channel = static_cast<int>(at % static_cast<std::uint64_t>(components_));
            const bool inside = rowInside && pixel < static_cast<std::uint64_t>(pixels_.width) &&
                                channel < pixels_.channels;
            out[i] =
                inside ? pixels_.samples[row * stride_ + pixel * pixels_.channels + channel] : 0;
            if (!inside && !padded_) {
                firstZero_ = position_ + i;
                padded_ = true;
            }
        }
    }

    JpxPixels pixels_;
    std::uint64_t width_;
    std::uint64_t height_;
    int components_;
    std::uint64_t remaining_;
    std::uint64_t rowBytes_;
    std::size_t stride_;
    std::uint64_t position_ = 0;
    bool direct_ = false;
    bool padded_ = false;  // zeros were delivered in place of pixels
    std::uint64_t firstZero_ = 0;
};

// The objects of image XObjects, each read through a handle whose table is in the state its
// element was made from: the document's own, or its unrepaired handle for an element made
// before the document's table was rebuilt.
class ObjectHandles {
  public:
    ObjectHandles(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired)
        : doc_(std::move(doc)), unrepaired_(std::move(unrepaired)) {}

    DocumentRef handleFor(const ImageElement& image) const {
        return pdf::handleFor(doc_, unrepaired_.get(), image.fromRebuiltTable);
    }

  private:
    DocumentRef doc_;
    std::shared_ptr<UnrepairedHandle> unrepaired_;
};

// The image's dictionary is parsed to open its data and dropped again once the data are
// open: a page of many images would otherwise hold every one of them until it is done.
class StreamObjectSource final : public ImageSource {
  public:
    explicit StreamObjectSource(ObjectHandles handles) : handles_(std::move(handles)) {}

    std::unique_ptr<SampleStream> open(const ImageElement& image) const override {
        fz_stream* stream = nullptr;
        const int num = image.objectNumber;
        const DocumentRef doc = handles_.handleFor(image);
        ParsedForUse parsed(doc.get(), num);
        guarded([&](fz_context* ctx) { stream = pdf_open_stream_number(ctx, doc.get(), num); });
        parsed.done();
        auto samples = std::make_unique<PaddedSampleStream>(stream, image.dataLength, doc, nullptr);
        samples->prime();
        return samples;
    }

    std::shared_ptr<const ImageSource> rebound(DocumentRef doc) const override {
        return std::make_shared<StreamObjectSource>(ObjectHandles(std::move(doc), nullptr));
    }

  private:
    ObjectHandles handles_;
};

class JpxSource final : public ImageSource {
  public:
    explicit JpxSource(ObjectHandles handles) : handles_(std::move(handles)) {}

    // Decoded through openjpeg rather than MuPDF: MuPDF applies the file's own palette to an
    // Indexed image and premultiplies colour by alpha, and both would change the samples.
    std::unique_ptr<SampleStream> open(const ImageElement& image) const override {
        // MuPDF passes JPXDecode through as a stream filter; the buffer is the codestream.
        fz_buffer* codestream = nullptr;
        const int num = image.objectNumber;
        const DocumentRef doc = handles_.handleFor(image);
        ParsedForUse parsed(doc.get(), num);
        guarded([&](fz_context* ctx) { codestream = pdf_load_stream_number(ctx, doc.get(), num); });
        parsed.done();
        std::unique_ptr<fz_buffer, void (*)(fz_buffer*)> owner(
            codestream, [](fz_buffer* b) { fz_drop_buffer(muContext(), b); });
        unsigned char* data = nullptr;
        const std::size_t size = fz_buffer_storage(muContext(), codestream, &data);
        JpxRequest request;
        request.indexed = image.colorSpace && image.colorSpace->family == "Indexed";
        request.components = image.colorSpace ? image.colorSpace->components : 0;
        request.maxWidth = image.width;
        request.maxHeight = image.height;
        return std::make_unique<DecodedSampleStream>(decodeJpx(data, size, request), image);
    }

    std::shared_ptr<const ImageSource> rebound(DocumentRef doc) const override {
        return std::make_shared<JpxSource>(ObjectHandles(std::move(doc), nullptr));
    }

  private:
    ObjectHandles handles_;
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

std::shared_ptr<const ImageSource> makeStreamObjectSource(
    DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired) {
    return std::make_shared<StreamObjectSource>(
        ObjectHandles(std::move(doc), std::move(unrepaired)));
}

std::shared_ptr<const ImageSource> makeJpxSource(DocumentRef doc,
                                                 std::shared_ptr<UnrepairedHandle> unrepaired) {
    return std::make_shared<JpxSource>(ObjectHandles(std::move(doc), std::move(unrepaired)));
}

std::shared_ptr<const ImageSource> makeInlineSource(fz_image* image) {
    return std::make_shared<InlineSource>(image);
}

std::unique_ptr<SampleStream> makeZeroStream(std::uint64_t length) {
    return std::make_unique<PaddedSampleStream>(nullptr, length, nullptr, nullptr);
}

std::unique_ptr<SampleStream> ImageElement::openSamples() const {
    if (!refusal().empty()) {
        if (refusedByLimit) {
            throw PdfLimitError(refusal());
        }
        throw PdfError(refusal());
    }
    if (source == nullptr || dataLength == 0) {
        return makeZeroStream(dataLength);
    }
    return withinMemoryBudget([&] { return source->open(*this); });
}

}  // namespace viewer::pdf
