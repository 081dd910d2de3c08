/*
 * Reads and rewrites the binary settings file as a plain byte vector, with no parsed form in
 * between. Both public functions start from readSettingsFile, whose checks on size and entry count
 * let their loops index entries without further bounds tests. Reading walks the directory for a
 * tag; setting rebuilds the directory, shifts the offsets and renames a finished temporary file
 * into place. No state is kept between calls, so each one loads the file afresh.
 */
#include "viewer/cli/StoredSettings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace viewer::cli {

namespace {

constexpr char kMagic[4] = {'O', 'R', '7', '8'};
constexpr std::uint16_t kAscii = 2, kLong = 4;
// Entries are read only from files of a sane size; a settings file is a few hundred bytes.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;

std::uint32_t get32(const std::uint8_t* p) {
    // The casts come before the shifts because a byte of 128 or more, promoted to int, would not
    // fit after a shift by 24. Bytes 0, 0, 1, 94 give 350.
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// The file's bytes when it is a settings file as a whole (magic, length, entries inside).
std::optional<std::vector<std::uint8_t>> readSettingsFile(const std::string& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec || size < 12 || size > kMaxFileBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
    // The length is compared with the bytes actually read, so a short read fails too. The entry
    // count is widened to 64 bits because 12 times a large 32-bit count could wrap to a small
    // number and pass.
    if (bytes.size() != size || std::memcmp(bytes.data(), kMagic, 4) != 0 ||
        get32(&bytes[4]) != size || 12 + 12 * std::uint64_t{get32(&bytes[8])} > size) {
        return std::nullopt;
    }
    return bytes;
}

// True when the entry's last four bytes are an offset into the file and not the value itself: text
// of any length, or more than one item.
bool outOfLine(const std::uint8_t* entry) {
    const std::uint16_t type = static_cast<std::uint16_t>(entry[2] << 8 | entry[3]);
    return type == kAscii || get32(entry + 4) > 1;
}

}  // namespace

std::optional<std::int32_t> readStoredValue(const std::string& file, std::uint16_t tag) {
    const auto bytes = readSettingsFile(file);
    if (!bytes) {
        return std::nullopt;
    }
    std::optional<std::int32_t> value;
    for (std::uint32_t i = 0, n = get32(&(*bytes)[8]); i < n; ++i) {
        const std::uint8_t* e = &(*bytes)[12 + 12 * std::size_t{i}];
        if ((e[0] << 8 | e[1]) == tag && !outOfLine(e)) {
            value = static_cast<std::int32_t>(get32(e + 8));
        }
    }
    return value;
}

bool setStoredValue(const std::string& file, std::uint16_t tag, std::int32_t value,
                    std::string& problem) {
    // Empty stands for no usable file; a valid one has at least 12 bytes.
    std::vector<std::uint8_t> old = readSettingsFile(file).value_or(std::vector<std::uint8_t>{});
    const std::uint32_t n = old.empty() ? 0 : get32(&old[8]);
    std::vector<std::vector<std::uint8_t>> entries;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* e = &old[12 + 12 * std::size_t{i}];
        if ((e[0] << 8 | e[1]) != tag) {
            entries.emplace_back(e, e + 12);
        }
    }
    std::vector<std::uint8_t> added(12, 0);
    added[0] = static_cast<std::uint8_t>(tag >> 8);
    added[1] = static_cast<std::uint8_t>(tag);
    added[3] = kLong;
    put32(&added[4], 1);
    put32(&added[8], static_cast<std::uint32_t>(value));
    entries.push_back(added);

    // The out-of-line values stay as they are, after a directory of another length: their
    // offsets move by the difference.
    const std::size_t oldData = 12 + 12 * std::size_t{n};
    const std::size_t newData = 12 + 12 * entries.size();
    std::vector<std::uint8_t> bytes(kMagic, kMagic + 4);
    bytes.resize(12);
    put32(&bytes[8], static_cast<std::uint32_t>(entries.size()));
    for (std::vector<std::uint8_t>& e : entries) {
        if (outOfLine(e.data())) {
            // With three entries and a new tag, the directory's end moves from 48 to 60, so offset
            // 70 becomes 82. Replacing a single entry leaves the offsets unchanged.
            put32(&e[8], static_cast<std::uint32_t>(get32(&e[8]) - oldData + newData));
        }
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    if (!old.empty()) {
        bytes.insert(bytes.end(), old.begin() + static_cast<std::ptrdiff_t>(oldData), old.end());
    }
    put32(&bytes[4], static_cast<std::uint32_t>(bytes.size()));

    const std::string partial = file + ".partial";
    std::error_code ec;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a failed last write shows in the test below, before the
        // rename can replace the old file.
        out.close();
        if (!out) {
            ec = std::make_error_code(std::errc::io_error);
        }
    }
    if (!ec) {
        std::filesystem::rename(partial, file, ec);
    }
    if (ec) {
        std::filesystem::remove(partial, ec);
        problem = "cannot write the preferences " + file;
        return false;
    }
    return true;
}

}  // namespace viewer::cli
