/*
 * Reads and changes single numbers in the plug-in's preferences file. The file is a 12-byte head
 * (magic, total length, entry count) followed by 12-byte entries (tag, type, count, value or
 * offset) and then a data region, with numbers stored high byte first. A change appends an entry
 * instead of editing the old one, and the reader lets the last match win, so the two functions
 * depend on each other.
 */
#include "viewer/cli/PreferenceEntries.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace viewer::cli {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'O', 'R', '7', '8'};
constexpr std::uint16_t kAscii = 2, kLong = 4;
constexpr std::size_t kHeadBytes = 12, kEntryBytes = 12;

// Widening each byte before the shift keeps a high byte of 0x80 or more out of the sign bit of an
// int. The caller makes sure that four bytes exist at this position.
std::uint32_t get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]};
}

void put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 24);
    b[at + 1] = static_cast<std::uint8_t>(v >> 16);
    b[at + 2] = static_cast<std::uint8_t>(v >> 8);
    b[at + 3] = static_cast<std::uint8_t>(v);
}

// Whether the file is one the plug-in accepts: the magic, a length field equal to the file's
// length and an entry table inside it (what the plug-in checks first).
bool acceptable(const std::vector<std::uint8_t>& file) {
    if (file.size() < kHeadBytes || std::memcmp(file.data(), kMagic, 4) != 0 ||
        get32(file, 4) != file.size()) {
        return false;
    }
    // The count is held in 64 bits so that a huge value cannot wrap the product and slip past the
    // size test.
    const std::uint64_t n = get32(file, 8);
    return kHeadBytes + kEntryBytes * n <= file.size();
}

std::vector<std::uint8_t> withEntry(const std::vector<std::uint8_t>& file, std::uint16_t tag,
                                    std::int32_t value) {
    // A file that is not acceptable counts as having no entries, so the result is a fresh file
    // with just the new one.
    const std::uint32_t n = acceptable(file) ? get32(file, 8) : 0;
    const std::size_t tableEnd = kHeadBytes + kEntryBytes * n;
    // With 2 old entries the table ended at byte 36 and now ends at 48, so data once at offset 40
    // is found at 52.
    std::vector<std::uint8_t> out(kHeadBytes + kEntryBytes * (n + 1), 0);
    std::memcpy(out.data(), kMagic, 4);
    put32(out, 8, n + 1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::size_t at = kHeadBytes + kEntryBytes * i;
        std::memcpy(&out[at], &file[at], kEntryBytes);
        const std::uint16_t type = static_cast<std::uint16_t>(file[at + 2] << 8 | file[at + 3]);
        // Values out of line move with the data region, one entry further on.
        if (type == kAscii || get32(file, at + 4) > 1) {
            put32(out, at + 8, get32(file, at + 8) + static_cast<std::uint32_t>(kEntryBytes));
        }
    }
    const std::size_t at = kHeadBytes + kEntryBytes * n;
    out[at] = static_cast<std::uint8_t>(tag >> 8);
    out[at + 1] = static_cast<std::uint8_t>(tag);
    // The high byte of the type stays 0 from the initial fill.
    out[at + 3] = kLong;
    put32(out, at + 4, 1);
    put32(out, at + 8, static_cast<std::uint32_t>(value));
    // For a refused file, which may be shorter than the head, this skips a copy that would start
    // past its end.
    if (n > 0) {
        out.insert(out.end(), file.begin() + static_cast<std::ptrdiff_t>(tableEnd), file.end());
    }
    // Written last because the total is known only after the data region has been added;
    // acceptable compares it with the file size.
    put32(out, 4, static_cast<std::uint32_t>(out.size()));
    return out;
}

std::vector<std::uint8_t> readFile(const std::string& configFolder) {
    const fs::path path = fs::path(configFolder) / "Orlenta" / "Orlenta.dat";
    std::vector<std::uint8_t> file;
    // A file that is missing or cannot be opened gives an empty vector, which acceptable then
    // refuses.
    if (std::ifstream in(path, std::ios::binary); in) {
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return file;
}

}  // namespace

std::optional<std::int32_t> preferenceValue(const std::string& configFolder, std::uint16_t tag) {
    const std::vector<std::uint8_t> file = readFile(configFolder);
    if (!acceptable(file)) {
        return std::nullopt;
    }
    std::optional<std::int32_t> value;
    // The loop does not stop at the first match: appended entries come later and override earlier
    // ones with the same tag.
    for (std::uint32_t i = 0, n = get32(file, 8); i < n; ++i) {
        const std::size_t at = kHeadBytes + kEntryBytes * i;
        const auto entryTag = static_cast<std::uint16_t>(file[at] << 8 | file[at + 1]);
        const auto type = static_cast<std::uint16_t>(file[at + 2] << 8 | file[at + 3]);
        // Only a single number is stored in the entry itself; with other types or counts these
        // bytes may be an offset.
        if (entryTag == tag && type == kLong && get32(file, at + 4) == 1) {
            value = static_cast<std::int32_t>(get32(file, at + 8));
        }
    }
    return value;
}

// Rewrites the whole file and makes the folder when needed. Negative values survive the trip: -1
// is stored as 0xFFFFFFFF and read back as -1.
bool setPreferenceValue(const std::string& configFolder, std::uint16_t tag, std::int32_t value,
                        std::string& problem) {
    const fs::path path = fs::path(configFolder) / "Orlenta" / "Orlenta.dat";
    const std::vector<std::uint8_t> file = readFile(configFolder);
    const std::vector<std::uint8_t> out = withEntry(file, tag, value);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream write(path, std::ios::binary | std::ios::trunc);
    write.write(reinterpret_cast<const char*>(out.data()),
                static_cast<std::streamsize>(out.size()));
    write.close();
    // One check covers every step, as a failed open, write or close leaves the stream in a failed
    // state. A folder that could not be made shows up here as a failed open.
    if (!write) {
        problem = "cannot write the preferences of this run to " + path.string();
        return false;
    }
    return true;
}

}  // namespace viewer::cli
