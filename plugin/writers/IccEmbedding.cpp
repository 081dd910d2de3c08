/*
 * Builds the two containers that carry an ICC profile: a TIFF directory entry and a Photoshop
 * resource block.
 */
#include "plugin/writers/IccEmbedding.h"

#include <algorithm>

#include "plugin/writers/ByteOrder.h"

void addIccProfileEntry(std::vector<TiffEntry>& entries, std::vector<std::uint8_t> profile) {
    if (profile.empty()) {
        return;
    }
    // Taken before the profile is moved into the entry, which needs the length twice.
    const auto length = static_cast<std::uint32_t>(profile.size());
    TiffEntry entry{kTagIccProfile, kTiffUndefined, length, 0, std::move(profile), length};
    // Readers expect the entries of a directory in ascending tag order.
    const auto at =
        std::upper_bound(entries.begin(), entries.end(), entry.tag,
                         [](std::uint16_t tag, const TiffEntry& other) { return tag < other.tag; });
    // The search relies on entries already being sorted; a new entry goes after any with the same
    // tag.
    entries.insert(at, std::move(entry));
}

ResourceBlock buildIccProfileResource(const std::vector<std::uint8_t>& profile) {
    ResourceBlock block;
    block.bytes = {'8', 'B', 'I', 'M'};
    append16(block.bytes, kIccProfileResourceId);
    append16(block.bytes, 0);  // empty name, padded to even length
    append32(block.bytes, static_cast<std::uint32_t>(profile.size()));
    block.bytes.insert(block.bytes.end(), profile.begin(), profile.end());
    // The pad byte is not counted in the length written above: a 5-byte profile states 5 and
    // occupies 6.
    if (profile.size() % 2 != 0) {
        block.bytes.push_back(0);
    }
    return block;
}
