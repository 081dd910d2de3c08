#include "plugin/writers/LzwEncoder.h"

#include <algorithm>

namespace {

constexpr std::uint32_t kClear = 256;
constexpr std::uint32_t kEnd = 257;
constexpr std::uint32_t kFirstCode = 258;
// The table holds codes up to 4093; entry 4094 is never made, the table starts again instead.
constexpr std::uint32_t kTableFull = 4094;
constexpr unsigned kMinWidth = 9;
constexpr std::size_t kSlots = 1 << 14;  // under half full with 3836 strings

std::size_t slotOf(std::int32_t key) {
    return (static_cast<std::uint32_t>(key) * 2654435761u >> 18) & (kSlots - 1);
}

}  // namespace

LzwEncoder::LzwEncoder() : keys_(kSlots, -1), codes_(kSlots, 0) {}

void LzwEncoder::clearTable() {
    std::fill(keys_.begin(), keys_.end(), -1);
    nextCode_ = kFirstCode;
    width_ = kMinWidth;
}

void LzwEncoder::begin() {
    bits_ = 0;
    bitCount_ = 0;
    prefix_ = -1;
    clearTable();
}

void LzwEncoder::put(std::uint32_t code, std::vector<std::uint8_t>& out) {
    bits_ = bits_ << width_ | code;
    bitCount_ += width_;
    while (bitCount_ >= 8) {
        bitCount_ -= 8;
        out.push_back(static_cast<std::uint8_t>(bits_ >> bitCount_));
    }
    bits_ &= (std::uint64_t{1} << bitCount_) - 1;
}

void LzwEncoder::grow(std::vector<std::uint8_t>& out) {
    ++nextCode_;
    if (nextCode_ == kTableFull) {
        put(kClear, out);
        clearTable();
    } else if (nextCode_ > (1u << width_) - 1) {
        ++width_;
    }
}

void LzwEncoder::add(const std::uint8_t* data, std::size_t n, std::vector<std::uint8_t>& out) {
    if (n == 0) {
        return;
    }
    std::size_t i = 0;
    if (prefix_ < 0) {
        put(kClear, out);  // every stream starts from an empty table
        prefix_ = data[0];
        i = 1;
    }
    std::int32_t prefix = prefix_;
    for (; i < n; ++i) {
        const std::int32_t key = prefix << 8 | data[i];
        std::size_t slot = slotOf(key);
        bool found = false;
        while (keys_[slot] >= 0) {
            if (keys_[slot] == key) {
                prefix = codes_[slot];
                found = true;
                break;
            }
            slot = (slot + 1) & (kSlots - 1);
        }
        if (found) {
            continue;
        }
        put(static_cast<std::uint32_t>(prefix), out);
        keys_[slot] = key;
        codes_[slot] = static_cast<std::uint16_t>(nextCode_);
        grow(out);
        prefix = data[i];
    }
    prefix_ = prefix;
}

void LzwEncoder::finish(std::vector<std::uint8_t>& out) {
    if (prefix_ < 0) {
        put(kClear, out);  // an empty strip is a Clear and the end code
    } else {
        put(static_cast<std::uint32_t>(prefix_), out);
        // The reader makes an entry for this code too, and reads the end code at the width
        // that entry calls for.
        ++nextCode_;
        if (nextCode_ == kTableFull) {
            put(kClear, out);
            width_ = kMinWidth;
        } else if (nextCode_ > (1u << width_) - 1) {
            ++width_;
        }
    }
    put(kEnd, out);
    if (bitCount_ > 0) {
        out.push_back(static_cast<std::uint8_t>(bits_ << (8 - bitCount_)));
        bitCount_ = 0;
        bits_ = 0;
    }
    prefix_ = -1;
}
