/*
 * Reads and rewrites the preferences file as plain bytes: a 12-byte header, a table of 12-byte
 * entries, then the data that some entries point to. An added entry pushes the data back, so the
 * offsets of out-of-line entries are moved by the same distance. The writing functions build the
 * new bytes in memory and replace the file through a rename. A file that fails wellFormed counts
 * as having no entries, both when values are set and when one is looked up.
 */
#include "viewer/cli/PreferencesPatch.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace viewer::cli {

namespace {

namespace fs = std::filesystem;

constexpr char kMagic[4] = {'O', 'R', '7', '8'};
// Type code of the whole-number entries written here; preferenceValue accepts no other type.
constexpr std::uint16_t kLong = 4;
// The magic, then the length of the whole file at byte 4 and the number of entries at byte 8.
constexpr std::size_t kHeaderSize = 12;
// Tag and type of two bytes each, a four-byte count, and four bytes that hold the value itself or
// its offset from the start of the file.
constexpr std::size_t kEntrySize = 12;

// Each byte is widened before the shift, so a high bit in the first one cannot run into the sign
// of an int.
std::uint32_t getU32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

void putU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// An entry whose value lies out of line points at an offset, which moves when entries are
// added before the data.
bool outOfLine(const std::uint8_t* entry) {
    const std::uint16_t type = static_cast<std::uint16_t>(entry[2] << 8 | entry[3]);
    const std::uint32_t count = getU32(entry + 4);
    // Type 2 counts as out of line even with a count of 1; other types do so only from two values
    // on.
    return type == 2 || count > 1;
}

// An entry with one value held in line: tag 380 and value 1 give 01 7C 00 04, 00 00 00 01, 00 00
// 00 01. A negative value is stored in two's complement.
std::vector<std::uint8_t> entry(std::uint16_t tag, std::int32_t value) {
    std::vector<std::uint8_t> e(kEntrySize);
    e[0] = static_cast<std::uint8_t>(tag >> 8);
    e[1] = static_cast<std::uint8_t>(tag);
    e[2] = 0;
    e[3] = kLong;
    putU32(&e[4], 1);
    putU32(&e[8], static_cast<std::uint32_t>(value));
    return e;
}

// The entry table is whole and inside the file, and the length field is the file's length.
bool wellFormed(const std::vector<std::uint8_t>& file) {
    // The size test comes first because the other two read bytes of the header.
    if (file.size() < kHeaderSize || std::memcmp(file.data(), kMagic, 4) != 0 ||
        getU32(&file[4]) != file.size()) {
        return false;
    }
    // Kept in 64 bits so that a damaged count cannot wrap round: 0x40000000 entries of 12 bytes
    // are exactly 3 * 2^32, which 32 bits would turn into 0 and so let pass.
    const std::uint64_t n = getU32(&file[8]);
    return kHeaderSize + kEntrySize * n <= file.size();
}

// A file that cannot be opened gives no bytes, which wellFormed refuses, so callers treat a
// missing and a damaged file alike.
std::vector<std::uint8_t> readFile(const std::string& path) {
    std::vector<std::uint8_t> file;
    if (std::ifstream in(path, std::ios::binary); in) {
        file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return file;
}

std::string settingsPath(const std::string& configFolder) {
    return (fs::path(configFolder) / "Orlenta" / "Orlenta.dat").string();
}

}  // namespace

// Takes the file apart into entries and data, changes the entries, and puts it together again. For
// example, two entries and 16 bytes of data make 52 bytes with the data at 36; one added entry
// makes 64 bytes with the data at 48, so out-of-line offsets grow by 12.
std::vector<std::uint8_t> patchPreferences(const std::vector<std::uint8_t>& file,
                                           const std::vector<PreferenceValue>& values) {
    std::vector<std::vector<std::uint8_t>> entries;
    std::vector<std::uint8_t> data;
    std::size_t dataStart = kHeaderSize;
    if (wellFormed(file)) {
        const std::size_t n = getU32(&file[8]);
        dataStart = kHeaderSize + kEntrySize * n;
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = &file[kHeaderSize + kEntrySize * i];
            entries.emplace_back(p, p + kEntrySize);
        }
        data.assign(file.begin() + static_cast<std::ptrdiff_t>(dataStart), file.end());
    }
    for (const auto& [tag, value] : values) {
        bool replaced = false;
        for (auto& e : entries) {
            // The search does not stop at the first match, so duplicates of a tag all get the new
            // value. An out-of-line entry of the same tag is left alone, and the new one is
            // appended behind it.
            if ((e[0] << 8 | e[1]) == tag && !outOfLine(e.data())) {
                e = entry(tag, value);
                replaced = true;
            }
        }
        if (!replaced) {
            entries.push_back(entry(tag, value));
        }
    }
    const std::size_t newDataStart = kHeaderSize + kEntrySize * entries.size();
    std::vector<std::uint8_t> out(newDataStart);
    std::memcpy(out.data(), kMagic, 4);
    putU32(&out[4], static_cast<std::uint32_t>(newDataStart + data.size()));
    putU32(&out[8], static_cast<std::uint32_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::uint8_t* p = &out[kHeaderSize + kEntrySize * i];
        std::memcpy(p, entries[i].data(), kEntrySize);
        if (outOfLine(p)) {
            // Offsets that pointed before the data (damage) stay wrong by the same amount.
            putU32(p + 8, static_cast<std::uint32_t>(getU32(p + 8) + newDataStart - dataStart));
        }
    }
    // The data block is copied byte for byte; only its position has changed.
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<std::uint8_t> withToolWindowPlacement(const std::vector<std::uint8_t>& file,
                                                  std::int32_t desktopRight) {
    if (!wellFormed(file)) {
        return file;
    }
    const std::size_t n = getU32(&file[8]);
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* e = &file[kHeaderSize + kEntrySize * i];
        // Any entry of this tag counts, whatever its type or count, so a placement already in the
        // file is kept.
        if ((e[0] << 8 | e[1]) == kTagToolWindowRect) {
            return file;
        }
    }
    // One more entry before the data, and the rectangle's four values after it.
    std::vector<std::uint8_t> out(file.begin(), file.end());
    const auto tableEnd = static_cast<std::ptrdiff_t>(kHeaderSize + kEntrySize * n);
    out.insert(out.begin() + tableEnd, kEntrySize, 0);
    // Runs over the old entries only; the new one after them is still all zeros and gets its
    // offset below. The old data has moved by one entry, 12 bytes.
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t* p = &out[kHeaderSize + kEntrySize * i];
        if (outOfLine(p)) {
            putU32(p + 8, getU32(p + 8) + static_cast<std::uint32_t>(kEntrySize));
        }
    }
    // The entry is finished before the values are appended, because a resize may move the bytes
    // and leave e dangling.
    std::uint8_t* e = &out[static_cast<std::size_t>(tableEnd)];
    e[0] = static_cast<std::uint8_t>(kTagToolWindowRect >> 8);
    e[1] = static_cast<std::uint8_t>(kTagToolWindowRect);
    e[3] = kLong;
    putU32(e + 4, 4);
    // The current end of the file is where the first of the four values is about to go.
    putU32(e + 8, static_cast<std::uint32_t>(out.size()));
    // A right edge of 1920 gives 1695, 50, 1895 and 250.
    for (std::int32_t v : {desktopRight - 225, 50, desktopRight - 25, 250}) {
        out.resize(out.size() + 4);
        putU32(&out[out.size() - 4], static_cast<std::uint32_t>(v));
    }
    // Set last, once the size is final; a length field that differs from it would make wellFormed
    // refuse the file.
    putU32(&out[4], static_cast<std::uint32_t>(out.size()));
    putU32(&out[8], static_cast<std::uint32_t>(n + 1));
    return out;
}

// The values go in first: this turns a missing or damaged file into a well-formed one, which
// withToolWindowPlacement needs before it adds anything.
bool patchPreferencesFile(const std::string& path, const std::vector<PreferenceValue>& values,
                          std::string& problem, std::optional<std::int32_t> desktopRight) {
    std::vector<std::uint8_t> patched = patchPreferences(readFile(path), values);
    if (desktopRight) {
        patched = withToolWindowPlacement(patched, *desktopRight);
    }
    // Next to the target, so the rename stays within one file system and puts the new file in
    // place in one step.
    const std::string partial = path + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(patched.data()),
                  static_cast<std::streamsize>(patched.size()));
        // Catches a failed open as well as a failed write, as the stream keeps its error state.
        // The enclosing block closes the file before the rename.
        if (!out.flush()) {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
            problem = "cannot write the preferences for this run to " + partial;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(partial, path, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        problem = "cannot write the preferences for this run to " + path + ": " + ec.message();
        return false;
    }
    return true;
}

bool setPreferenceValue(const std::string& configFolder, std::uint16_t tag, std::int32_t value,
                        std::string& problem) {
    const std::string path = settingsPath(configFolder);
    std::error_code ec;
    // The error is not looked at here: without the folder the write that follows fails and reports
    // the problem.
    fs::create_directories(fs::path(path).parent_path(), ec);
    return patchPreferencesFile(path, {{tag, value}}, problem);
}

std::optional<std::int32_t> preferenceValue(const std::string& configFolder, std::uint16_t tag) {
    const std::vector<std::uint8_t> file = readFile(settingsPath(configFolder));
    if (!wellFormed(file)) {
        return std::nullopt;
    }
    std::optional<std::int32_t> value;
    for (std::size_t i = 0, n = getU32(&file[8]); i < n; ++i) {
        const std::uint8_t* e = &file[kHeaderSize + kEntrySize * i];
        // Entries of another type or with several values are passed over. The loop runs to the
        // end, so the last match wins.
        if ((e[0] << 8 | e[1]) == tag && (e[2] << 8 | e[3]) == kLong && getU32(e + 4) == 1) {
            value = static_cast<std::int32_t>(getU32(e + 8));
        }
    }
    return value;
}

}  // namespace viewer::cli
