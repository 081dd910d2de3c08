/*
 * Supplies the decoded and checked ICC profile of a colour space, or the reason it is refused. On
 * a source's first call, profile() looks in a process-wide map for a result another source still
 * holds; failing that, it picks the document handle, decodes the stream in bounded chunks and
 * passes the bytes to checkIccProfile. A PdfError on the way becomes a refusal, kept and shared
 * like a good profile. The map holds weak pointers, so the sources alone keep a profile alive.
 */
#include "viewer/pdf/IccProfileSource.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "viewer/pdf/PdfDocument.h"
#include "viewer/pdf/SecondHandle.h"

namespace viewer::pdf {

namespace {

// The fixed header and the tag count that follows it.
constexpr std::size_t kIccHeaderBytes = 128;
constexpr std::size_t kIccMinimumBytes = kIccHeaderBytes + 4;
constexpr std::size_t kReadChunk = 64 * 1024;

// ICC numbers are big-endian: bytes 00 00 0C 48 give 3144. Each byte is widened before its shift,
// since it would otherwise promote to int and could overflow at << 24.
std::uint32_t bigEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
           std::uint32_t{p[3]};
}

// The bytes come from the file and go into a message, so unprintable ones become "?" and the
// padding is cut: "RGB " gives "RGB".
std::string signature(const std::uint8_t* p) {
    std::string s(reinterpret_cast<const char*>(p), 4);
    for (char& c : s) {
        if (c < 0x20 || c > 0x7E) {
            c = '?';
        }
    }
    while (!s.empty() && s.back() == ' ') {
        s.pop_back();
    }
    return s;
}

// The decoded stream, at most limit + 1 bytes: one more than the limit tells that it is past
// it. Grows as the data come, so a small profile costs a small buffer.
std::vector<std::uint8_t> readStream(pdf_document* doc, int objectNumber, std::size_t limit) {
    fz_stream* stream = nullptr;
    guarded([&](fz_context* ctx) { stream = pdf_open_stream_number(ctx, doc, objectNumber); });
    // Takes ownership before the first read, so a read that throws still drops the stream.
    std::unique_ptr<fz_stream, void (*)(fz_stream*)> owner(
        stream, [](fz_stream* s) { fz_drop_stream(muContext(), s); });
    std::vector<std::uint8_t> bytes;
    while (bytes.size() <= limit) {
        const std::size_t at = bytes.size();
        // At least 1, since the loop runs only while at <= limit.
        const std::size_t want = std::min(kReadChunk, limit + 1 - at);
        bytes.resize(at + want);
        // Taken after the resize, which may move the buffer.
        std::uint8_t* data = bytes.data() + at;
        std::size_t got = 0;
        guarded([&](fz_context* ctx) { got = fz_read(ctx, stream, data, want); });
        bytes.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return bytes;
}

}  // namespace

std::string checkIccProfile(std::vector<std::uint8_t>& bytes, int components) {
    // Must come first: the reads at offsets 0, 16 and 36 below rely on this length.
    if (bytes.size() < kIccMinimumBytes) {
        return "its ICC profile holds only " + std::to_string(bytes.size()) + " bytes";
    }
    if (std::memcmp(&bytes[36], "acsp", 4) != 0) {
        return "its ICC profile has no ICC header";
    }
    const std::uint32_t declared = bigEndian32(bytes.data());
    // With 3200 bytes held, a declared 3144 passes and the last 56 are cut below; a declared 4000
    // is refused.
    if (declared < kIccMinimumBytes || declared > bytes.size()) {
        return "its ICC profile declares " + std::to_string(declared) + " bytes but holds " +
               std::to_string(bytes.size());
    }
    bytes.resize(declared);  // what follows the profile is not part of it
    // Another count, such as 2, has no expected signature and skips the comparison.
    const char* expected = components == 1   ? "GRAY"
                           : components == 3 ? "RGB "
                           : components == 4 ? "CMYK"
                                             : nullptr;
    if (expected != nullptr && std::memcmp(&bytes[16], expected, 4) != 0) {
        return "its ICC profile describes " + signature(&bytes[16]) +
               " data, but its colour space has " + std::to_string(components) +
               (components == 1 ? " component" : " components");
    }
    return {};
}

// The table's state is taken from doc_, as doc has been moved from by then; this relies on doc_
// being declared before fromRebuiltTable_.
IccProfileSource::IccProfileSource(DocumentRef doc, std::shared_ptr<UnrepairedHandle> unrepaired,
                                   int objectNumber, int components)
    : doc_(std::move(doc)),
      unrepaired_(std::move(unrepaired)),
      fromRebuiltTable_(tableRebuilt(doc_.get())),
      objectNumber_(objectNumber),
      components_(components) {}

const IccProfile& IccProfileSource::profile() const {
    // An exception other than PdfError leaves the flag unset, so the next call tries again.
    std::call_once(once_, [this] {
        // The same stream read as another component count is checked again, and read again
        // through the other table: the two may give the number other meanings.
        using Key = std::tuple<const pdf_document*, int, int, bool>;
        static std::mutex mutex;
        static std::map<Key, std::weak_ptr<const IccProfile>> shared;
        // The raw pointer is enough: each source holding a profile also holds its document, so a
        // reused address can meet only expired entries.
        const Key key{doc_.get(), objectNumber_, components_, fromRebuiltTable_};
        {
            // Released before decoding, so a slow profile does not hold up the others; two sources
            // that miss together each decode.
            std::lock_guard<std::mutex> lock(mutex);
            if (auto found = shared.find(key); found != shared.end()) {
                // Null when the last holder is gone, which leads to a new decode.
                profile_ = found->second.lock();
            }
        }
        if (profile_) {
            return;
        }
        auto p = std::make_shared<IccProfile>();
        try {
            const DocumentRef doc = handleFor(doc_, unrepaired_.get(), fromRebuiltTable_);
            p->bytes = readStream(doc.get(), objectNumber_, kMaxIccProfileBytes);
            if (p->bytes.size() > kMaxIccProfileBytes) {
                p->refusal = "its ICC profile is larger than " +
                             std::to_string(kMaxIccProfileBytes >> 20) + " MiB";
            } else {
                p->refusal = checkIccProfile(p->bytes, components_);
            }
        } catch (const PdfError& e) {
            p->refusal = std::string("its ICC profile cannot be decoded: ") + e.what();
        }
        if (!p->refusal.empty()) {
            p->bytes.clear();
            p->bytes.shrink_to_fit();
        }
        profile_ = p;
        std::lock_guard<std::mutex> lock(mutex);
        // Entries of profiles no image holds any more go whenever the map has doubled.
        static std::size_t sweepAt = 64;
        if (shared.size() >= sweepAt) {
            for (auto it = shared.begin(); it != shared.end();) {
                it = it->second.expired() ? shared.erase(it) : std::next(it);
            }
            // With 50 entries left the next sweep comes at 100; with 10 left, at 64.
            sweepAt = std::max<std::size_t>(64, 2 * shared.size());
        }
        shared[key] = profile_;
    });
    return *profile_;
}

}  // namespace viewer::pdf
