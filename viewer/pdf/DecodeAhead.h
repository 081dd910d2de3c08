// Decoding ahead of the reader. While the plug-in writes one image, worker threads decode the
// samples of the images that come after it into a pool of whole-image buffers, so that the
// reader's sequential reads find them ready. Each worker reads its own handle of the file in
// its own clone of the MuPDF context: a MuPDF document serves one thread at a time.
//
// The reader sees exactly what a direct decode would give: the same bytes, the same refusal
// when nothing decodes, the same damage() at the same position. Whatever a worker could not do
// as the reader's own thread would (its handle failed, the memory budget refused it) is done
// again on the reader's thread. Decoded samples stay within the pool's cap: a worker waits for
// room, and an image larger than the cap is never decoded ahead. What MuPDF holds for the
// workers counts against the memory budget of DecodeLimits; they end past half of it. When
// the budget refuses the reader itself in opening an image, decoding ahead gives back all it
// holds and stops for the rest of the document, and the reader tries again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "viewer/pdf/PageContent.h"

namespace viewer::pdf {

class PdfDocument;

struct DecodeAheadOptions {
    int workers = 0;  // 0: every image is decoded when it is read
    std::uint64_t poolBytes = std::uint64_t{256} << 20;  // decoded samples held at once
    // Smaller images are decoded when read: handing them over would cost more than decoding.
    std::uint64_t smallestBytes = 32 * 1024;
};

class DecodeAhead {
  public:
    // The document as the reader opened it, with its password. The workers read the file the
    // document is read from, through a descriptor of their own made here (none when the
    // document has no descriptor); each worker opens its own document on it.
    DecodeAhead(const PdfDocument& document, const std::string& password,
                DecodeAheadOptions options);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead&) = delete;
    DecodeAhead& operator=(const DecodeAhead&) = delete;

    // Queues the images of a page's tree in drawing order, entering marked content. The tree
    // must stay until cancel(page).
    void schedule(int page, const PageContent& content);
    // Drops what was queued or decoded for the page and not yet opened; before its tree goes.
    void cancel(int page);
    // Whether the queue has room for another page's images.
    bool wantsMore() const;

    // The image's samples: from the pool when they were decoded ahead, else opened directly.
    // Throws as ImageElement::openSamples does.
    std::unique_ptr<SampleStream> open(const ImageElement& image);

    // Waits until the workers can do no more without a read: for tests that read what was
    // decoded ahead rather than race the workers.
    void settle();

    struct Shared;  // the queue, the pool and the workers; also held by open streams

  private:
    std::shared_ptr<Shared> shared_;
};

}  // namespace viewer::pdf
