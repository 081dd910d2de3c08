/*
 * Converts between the Settings record and a tagged binary image: a 12-byte header, 12-byte
 * entries, then the longer values they point to. Both directions go through Entry. encodeSettings
 * builds a list of entries with the small helpers, then works out the offsets and writes it;
 * decodeSettings reads and checks the complete list before it changes a copy of the base record.
 * The tag numbers in the two functions must stay in step, since a tag written without a matching
 * case is ignored on reading.
 */
#include "plugin/settings/SettingsFile.h"

#include <cstring>

namespace {

constexpr char kMagic[4] = {'O', 'R', '7', '8'};
constexpr std::uint16_t kAscii = 2, kShort = 3, kLong = 4;
// Tags of later versions. Readers skip tags they do not know, so these never disturb one.
constexpr std::uint16_t kTagTiffCompression = 355, kTagPsdCompression = 356;

// One directory entry in memory. With data empty, value is the number itself; otherwise data holds
// the value's bytes, and the file's value field gives their offset from the start of the file.
struct Entry {
    std::uint16_t tag;
    std::uint16_t type;
    // Counts values, not bytes: a rectangle is 4 longs and has 16 bytes of data.
    std::uint32_t count;
    std::uint32_t value;
    std::vector<std::uint8_t> data;  // out-of-line bytes, already big-endian
};

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

// High half first, so 300 becomes 00 00 01 2C.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    putU16(out, static_cast<std::uint16_t>(v >> 16));
    putU16(out, static_cast<std::uint16_t>(v));
}

// The caller makes sure that two bytes are there; 01 2C gives 1 * 256 + 44 = 300.
std::uint16_t getU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

std::uint32_t getU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(getU16(p)) << 16 | getU16(p + 2);
}

// The cast keeps the bit pattern: a byte order of -1 is stored as FF FF FF FF and decodes to -1
// again.
Entry value(std::uint16_t tag, std::int32_t v) {
    return {tag, kLong, 1, static_cast<std::uint32_t>(v), {}};
}

// Needs at least two values: decodeSettings takes a long with count 1 as inline and would read the
// offset as the number.
Entry longs(std::uint16_t tag, std::initializer_list<std::int32_t> values) {
    Entry e{tag, kLong, static_cast<std::uint32_t>(values.size()), 0, {}};
    for (std::int32_t v : values) {
        putU32(e.data, static_cast<std::uint32_t>(v));
    }
    return e;
}

// Has the same minimum of two values as longs.
Entry shorts(std::uint16_t tag, std::initializer_list<std::uint16_t> values) {
    Entry e{tag, kShort, static_cast<std::uint32_t>(values.size()), 0, {}};
    for (std::uint16_t v : values) {
        putU16(e.data, v);
    }
    return e;
}

// The count includes the closing zero, so even an empty text has one byte of data. That keeps
// texts of any length out of line, where decodeSettings looks for them.
Entry ascii(std::uint16_t tag, const std::string& text) {
    Entry e{tag, kAscii, static_cast<std::uint32_t>(text.size() + 1), 0, {}};
    e.data.assign(text.begin(), text.end());
    e.data.push_back(0);
    return e;
}

// Bytes per value; 0 marks a type whose length cannot be worked out.
std::uint32_t valueSize(std::uint16_t type) {
    switch (type) {
        case kAscii:
            return 1;
        case kShort:
            return 2;
        case kLong:
            return 4;
        default:
            return 0;
    }
}

}  // namespace

// Collects the entries before writing anything, because the offsets depend on how many there are.
std::vector<std::uint8_t> encodeSettings(const Settings& s, const SettingsTimestamp& t) {
    const ToolWindowRect& r = s.toolWindowRect;
    std::vector<Entry> entries = {
        longs(100, {1, 10, 0}),
        shorts(110, {t.day, t.month, t.year, t.hour, t.minute, t.second}),
        value(210, s.toolWindowOpen ? 1 : 0),
        value(220, s.toolWindowCollapsed ? 1 : 0),
        longs(230, {r.left, r.top, r.right, r.bottom}),
        value(240, s.toolWindowExpandedHeight),
        ascii(310, s.outputFolder),
        value(320, s.tiffByteOrder),
        value(330, s.makeSubfolders),
        value(340, s.embedThumbnail),
        value(350, s.outputFormat),
        value(410, s.thumbnailMode),
        value(420, s.thumbnailSizeLimit),
        value(430, s.thumbnailSizeUnit),
        value(510, s.saveFormat),
        value(610, s.saveTiffByteOrder),
        value(620, s.saveTiffThumbnail),
    };
    // Later options go behind, and only when they differ from their defaults: a file without
    // them is the file of a version that had none, and reads as the defaults everywhere.
    if (s.tiffCompression != 0) {
        entries.push_back(value(kTagTiffCompression, s.tiffCompression));
    }
    if (s.psdCompression != 0) {
        entries.push_back(value(kTagPsdCompression, s.psdCompression));
    }
    if (s.extractForms != 0) {
        entries.push_back(value(360, s.extractForms));
    }
    if (s.extractInline != 0) {
        entries.push_back(value(370, s.extractInline));
    }
    // The default here is 1, so a test against 0 would lose the user's choice to turn the option
    // off.
    if (s.embedIccProfile != Settings{}.embedIccProfile) {
        entries.push_back(value(380, s.embedIccProfile));
    }
    if (s.writeAlpha != Settings{}.writeAlpha) {
        entries.push_back(value(390, s.writeAlpha));
    }
    // The 17 fixed entries alone give 12 + 12 * 17 = 216. With an empty folder the data adds 12 +
    // 12 + 16 + 1 bytes, for a total of 257.
    std::uint32_t dataStart = 12 + 12 * static_cast<std::uint32_t>(entries.size());
    std::uint32_t total = dataStart;
    for (const Entry& e : entries) {
        total += static_cast<std::uint32_t>(e.data.size());
    }

    std::vector<std::uint8_t> out(kMagic, kMagic + 4);
    out.reserve(total);
    putU32(out, total);
    putU32(out, static_cast<std::uint32_t>(entries.size()));
    std::uint32_t offset = dataStart;
    for (const Entry& e : entries) {
        putU16(out, e.tag);
        putU16(out, e.type);
        putU32(out, e.count);
        bool outOfLine = !e.data.empty();
        putU32(out, outOfLine ? offset : e.value);
        // Inline entries add nothing. The offsets hold only because the loop below appends the
        // data in this same order.
        offset += static_cast<std::uint32_t>(e.data.size());
    }
    for (const Entry& e : entries) {
        out.insert(out.end(), e.data.begin(), e.data.end());
    }
    return out;
}

// A tag the file lacks keeps its value from base, and a repeated tag ends with its last usable
// value.
std::optional<Settings> decodeSettings(const std::vector<std::uint8_t>& file,
                                       const Settings& base) {
    const std::uint64_t size = file.size();
    // The size test comes first, so that the magic, length and count can be read without passing
    // the end.
    if (size < 12 || std::memcmp(file.data(), kMagic, 4) != 0 || getU32(&file[4]) != size) {
        return std::nullopt;
    }
    // In 64 bits 12 * n cannot wrap. The check below also limits the reserve to what the file can
    // hold: 216 bytes allow at most 17 entries.
    const std::uint64_t n = getU32(&file[8]);
    if (12 + 12 * n > size) {
        return std::nullopt;
    }
    // Read every entry first: a file that is damaged anywhere applies nothing.
    std::vector<Entry> entries;
    entries.reserve(n);
    for (std::uint64_t i = 0; i < n; ++i) {
        const std::uint8_t* p = &file[12 + 12 * i];
        Entry e{getU16(p), getU16(p + 2), getU32(p + 4), getU32(p + 8), {}};
        // The folder case strips the last byte, so a text must have at least one.
        if (e.type == kAscii && e.count == 0) {
            return std::nullopt;
        }
        // Texts are out of line even with a count of 1, numbers only with a larger one.
        if (e.type == kAscii || e.count > 1) {
            std::uint32_t unit = valueSize(e.type);
            if (unit == 0) {
                continue;  // an unknown type with several values: skipped
            }
            // In 32 bits a count of 0x40000001 longs would wrap to 4 bytes and pass the check.
            std::uint64_t length = std::uint64_t{e.count} * unit;
            // The offset is tested first so that the subtraction cannot go below zero. In a file
            // of 257 bytes, offset 256 leaves room for 1 byte.
            if (e.value > size || length > size - e.value) {
                return std::nullopt;
            }
            e.data.assign(file.begin() + e.value, file.begin() + e.value + length);
        }
        entries.push_back(std::move(e));
    }

    Settings s = base;
    for (const Entry& e : entries) {
        const auto v = static_cast<std::int32_t>(e.value);
        // When an entry has data, its value is an offset and must not end up in a setting.
        const bool scalar = e.data.empty();
        switch (e.tag) {
            case 210:
                if (scalar)
                    s.toolWindowOpen = v != 0;
                break;
            case 220:
                if (scalar)
                    s.toolWindowCollapsed = v != 0;
                break;
            case 230:
                // Type and count together guarantee the 16 bytes read here.
                if (e.type == kLong && e.count == 4) {
                    const std::uint8_t* d = e.data.data();
                    s.toolWindowRect = {static_cast<std::int32_t>(getU32(d)),
                                        static_cast<std::int32_t>(getU32(d + 4)),
                                        static_cast<std::int32_t>(getU32(d + 8)),
                                        static_cast<std::int32_t>(getU32(d + 12))};
                }
                break;
            case 240:
                if (scalar)
                    s.toolWindowExpandedHeight = v;
                break;
            case 310:
                if (e.type == kAscii) {
                    // Leaves out the closing zero that ascii added.
                    s.outputFolder.assign(e.data.begin(), e.data.end() - 1);
                }
                break;
            case 320:
                if (scalar)
                    s.tiffByteOrder = v;
                break;
            case 330:
                if (scalar)
                    s.makeSubfolders = v;
                break;
            case 340:
                if (scalar)
                    s.embedThumbnail = v;
                break;
            case 350:
                if (scalar)
                    s.outputFormat = v;
                break;
            case 360:
                if (scalar)
                    s.extractForms = v;
                break;
            case 370:
                if (scalar)
                    s.extractInline = v;
                break;
            case 410:
                // The field is eight bits wide, so only the low byte counts: 258 becomes 2.
                if (scalar)
                    s.thumbnailMode = static_cast<std::uint8_t>(e.value & 0xFF);
                break;
            case 420:
                if (scalar)
                    s.thumbnailSizeLimit = v;
                break;
            case 430:
                if (scalar)
                    s.thumbnailSizeUnit = v;
                break;
            case 510:
                if (scalar)
                    s.saveFormat = v;
                break;
            case 610:
                if (scalar)
                    s.saveTiffByteOrder = v;
                break;
            case 620:
                if (scalar)
                    s.saveTiffThumbnail = v;
                break;
            case 380:
                if (scalar)
                    s.embedIccProfile = v;
                break;
            case 390:
                if (scalar)
                    s.writeAlpha = v;
                break;
            case kTagTiffCompression:
                if (scalar)
                    s.tiffCompression = v;
                break;
            case kTagPsdCompression:
                if (scalar)
                    s.psdCompression = v;
                break;
            default:
                break;  // 100, 110 and tags this version does not know
        }
    }
    return s;
}
