#include "plugin/writers/PackBits.h"

#include <cstring>

namespace {

constexpr std::size_t kMaxRun = 128;

}  // namespace

std::size_t packBits(const std::uint8_t* in, std::size_t n, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < n) {
        std::size_t run = 1;
        while (i + run < n && run < kMaxRun && in[i + run] == in[i]) {
            ++run;
        }
        // Two equal bytes cost as much repeated as literal; a repeat pays from three on.
        if (run >= 3) {
            *o++ = static_cast<std::uint8_t>(257 - run);
            *o++ = in[i];
            i += run;
            continue;
        }
        const std::size_t start = i;
        while (i < n && i - start < kMaxRun &&
               !(i + 2 < n && in[i] == in[i + 1] && in[i] == in[i + 2])) {
            ++i;
        }
        const std::size_t length = i - start;
        *o++ = static_cast<std::uint8_t>(length - 1);
        std::memcpy(o, in + start, length);
        o += length;
    }
    return static_cast<std::size_t>(o - out);
}
