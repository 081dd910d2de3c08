#include "plugin/writers/StripCompressor.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

#include "plugin/writers/LzwEncoder.h"
#include "plugin/writers/PackBits.h"

namespace {

class PackBitsStrip final : public StripCompressor {
  public:
    void beginStrip() override {}
    void addRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) override {
        const std::size_t at = out.size();
        out.resize(at + packBitsBound(n));
        out.resize(at + packBits(row, n, out.data() + at));
    }
    void endStrip(std::vector<std::uint8_t>&) override {}
};

class LzwStrip final : public StripCompressor {
  public:
    void beginStrip() override { encoder_.begin(); }
    void addRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) override {
        encoder_.add(row, n, out);
    }
    void endStrip(std::vector<std::uint8_t>& out) override { encoder_.finish(out); }

  private:
    LzwEncoder encoder_;
};

// zlib at its default level; one zlib stream per strip. Rows differenced by the predictor are
// mostly small values with few long matches, on which zlib's default search spends many times
// longer for a larger result: they are coded with matches of runs only (Z_RLE), as for PNG's
// filtered rows.
class DeflateStrip final : public StripCompressor {
  public:
    explicit DeflateStrip(bool predicted) {
        const int strategy = predicted ? Z_RLE : Z_DEFAULT_STRATEGY;
        if (deflateInit2(&z_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, strategy) != Z_OK) {
            throw std::bad_alloc();
        }
    }
    ~DeflateStrip() override { deflateEnd(&z_); }
    DeflateStrip(const DeflateStrip&) = delete;
    DeflateStrip& operator=(const DeflateStrip&) = delete;

    void beginStrip() override { deflateReset(&z_); }
    void addRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) override {
        run(row, n, Z_NO_FLUSH, out);
    }
    void endStrip(std::vector<std::uint8_t>& out) override { run(nullptr, 0, Z_FINISH, out); }

  private:
    static constexpr std::size_t kChunk = 16 * 1024;

    void run(const std::uint8_t* in, std::size_t n, int flush, std::vector<std::uint8_t>& out) {
        // A row is at most 64 MiB (the writers' row buffer limit): it fits zlib's counters.
        z_.next_in = const_cast<Bytef*>(in);
        z_.avail_in = static_cast<uInt>(n);
        for (;;) {
            const std::size_t at = out.size();
            out.resize(at + kChunk);
            z_.next_out = out.data() + at;
            z_.avail_out = static_cast<uInt>(kChunk);
            const int status = deflate(&z_, flush);
            out.resize(at + kChunk - z_.avail_out);
            if (status == Z_STREAM_END) {
                return;
            }
            if (status != Z_OK && status != Z_BUF_ERROR) {
                throw std::runtime_error("deflate failed");
            }
            if (flush != Z_FINISH && z_.avail_in == 0 && z_.avail_out != 0) {
                return;
            }
        }
    }

    z_stream z_{};
};

}  // namespace

std::unique_ptr<StripCompressor> makeStripCompressor(Compression compression, bool predicted) {
    switch (compression) {
        case Compression::Deflate:
            return std::make_unique<DeflateStrip>(predicted);
        case Compression::Lzw:
            return std::make_unique<LzwStrip>();
        case Compression::PackBits:
        case Compression::None:
            break;
    }
    return std::make_unique<PackBitsStrip>();
}
