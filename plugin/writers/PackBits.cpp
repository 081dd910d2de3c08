#include "plugin/writers/PackBits.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr std::size_t kMaxRun = 128;

std::uint64_t load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Where the literals from `from` on should end: at the first k where four equal bytes start,
// or at three equal bytes that end the row (n when neither). Inside literals a run of three
// costs as much repeated as literal (it ends the block, and the literals after it need a new
// header): only four or more are worth a repeat, three only at the end of the row. Most bytes
// of an image row start no run: sixteen or eight positions are tested at a time.
std::size_t nextRun(const std::uint8_t* in, std::size_t from, std::size_t n) {
    constexpr std::uint64_t kLow = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::size_t k = from;
#if defined(__SSE2__)
    for (; k + 19 <= n; k += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 1));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 2));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k + 3));
        const __m128i same = _mm_and_si128(
            _mm_and_si128(_mm_cmpeq_epi8(a, b), _mm_cmpeq_epi8(b, c)), _mm_cmpeq_epi8(c, d));
        const auto starts = static_cast<unsigned>(_mm_movemask_epi8(same));
        if (starts != 0) {
            return k + static_cast<std::size_t>(std::countr_zero(starts));
        }
    }
#endif
    // On a little-endian machine byte j of a word is position k + j, and a borrow only flags
    // bytes above a zero one: the lowest flagged byte is exact.
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 11 <= n; k += 8) {
            const std::uint64_t a = load64(in + k);
            const std::uint64_t b = load64(in + k + 1);
            const std::uint64_t c = load64(in + k + 2);
            const std::uint64_t d = load64(in + k + 3);
            // A zero byte j: bytes k + j to k + j + 3 are equal.
            const std::uint64_t v = (a ^ b) | (b ^ c) | (c ^ d);
            const std::uint64_t zero = (v - kLow) & ~v & kHigh;
            if (zero != 0) {
                return k + static_cast<std::size_t>(std::countr_zero(zero) / 8);
            }
        }
    }
    for (; k + 3 < n; ++k) {
        if (in[k] == in[k + 1] && in[k] == in[k + 2] && in[k] == in[k + 3]) {
            return k;
        }
    }
    if (n >= from + 3 && in[n - 3] == in[n - 2] && in[n - 3] == in[n - 1]) {
        return n - 3;
    }
    return n;
}

// Literal blocks are at most 128 bytes: copied in fixed-size pieces, which cost less than the
// start of a general copy.
void copyLiterals(std::uint8_t* to, const std::uint8_t* from, std::size_t length) {
    for (; length >= 16; length -= 16, to += 16, from += 16) {
        std::memcpy(to, from, 16);
    }
    for (; length >= 4; length -= 4, to += 4, from += 4) {
        std::memcpy(to, from, 4);
    }
    for (; length > 0; --length) {
        *to++ = *from++;
    }
}

// The length of the run of in[i] from i on, at most kMaxRun; smooth rows have many long runs.
std::size_t runLength(const std::uint8_t* in, std::size_t i, std::size_t n) {
    const std::size_t limit = n - i < kMaxRun ? n - i : kMaxRun;
    std::size_t run = 1;
#if defined(__SSE2__)
    const __m128i value = _mm_set1_epi8(static_cast<char>(in[i]));
    while (run + 16 <= limit) {
        const auto equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + run)), value)));
        if (equal != 0xFFFF) {
            return run + static_cast<std::size_t>(std::countr_zero(~equal));
        }
        run += 16;
    }
#endif
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint64_t same = in[i] * 0x0101010101010101ull;
        while (run + 8 <= limit) {
            const std::uint64_t differ = load64(in + i + run) ^ same;
            if (differ != 0) {
                return run + static_cast<std::size_t>(std::countr_zero(differ) / 8);
            }
            run += 8;
        }
    }
    while (run < limit && in[i + run] == in[i]) {
        ++run;
    }
    return run;
}

}  // namespace

std::size_t packBits(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < n) {
        // Where no literals are pending, a repeat pays from three equal bytes on.
        if (i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2]) {
            const std::size_t run = runLength(in, i, n);
            *o++ = static_cast<std::uint8_t>(257 - run);
            *o++ = in[i];
            i += run;
            continue;
        }
        // Literals up to the next run, in blocks of at most 128.
        const std::size_t end = nextRun(in, i + 1, n);
        while (i < end) {
            const std::size_t length = end - i < kMaxRun ? end - i : kMaxRun;
            *o++ = static_cast<std::uint8_t>(length - 1);
            copyLiterals(o, in + i, length);
            o += length;
            i += length;
        }
    }
    return static_cast<std::size_t>(o - out);
}
