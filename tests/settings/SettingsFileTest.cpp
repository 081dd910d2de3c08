#include <gtest/gtest.h>

#include <cstring>

#include "plugin/settings/SettingsFile.h"

namespace {

const SettingsTimestamp kWhen{18, 12, 2026, 15, 49, 0};

std::uint32_t u32At(const std::vector<std::uint8_t>& f, std::size_t at) {
    return std::uint32_t{f[at]} << 24 | std::uint32_t{f[at + 1]} << 16 |
           std::uint32_t{f[at + 2]} << 8 | f[at + 3];
}

void putU32At(std::vector<std::uint8_t>& f, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        f[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
    }
}

// Offset of the 12-byte entry with the given tag.
std::size_t entryOf(const std::vector<std::uint8_t>& f, std::uint16_t tag) {
    for (std::size_t i = 0, n = u32At(f, 8); i < n; ++i) {
        std::size_t at = 12 + 12 * i;
        if ((f[at] << 8 | f[at + 1]) == tag) {
            return at;
        }
    }
    ADD_FAILURE() << "no entry " << tag;
    return 0;
}

TEST(SettingsFile, DefaultsWithEmptyFolderMake257Bytes) {
    auto f = encodeSettings(Settings{}, kWhen);
    ASSERT_EQ(f.size(), 257u);
    const std::uint8_t head[] = {'O', 'R', '7', '8', 0, 0, 1, 1, 0, 0, 0, 0x11};
    EXPECT_EQ(std::memcmp(f.data(), head, sizeof head), 0);
    std::size_t e = entryOf(f, 310);
    const std::uint8_t folderEntry[] = {0x01, 0x36, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01};
    EXPECT_EQ(std::memcmp(&f[e], folderEntry, 8), 0);
    EXPECT_EQ(f[u32At(f, e + 8)], 0);
}

TEST(SettingsFile, FolderIsStoredAsAsciiWithItsZero) {
    Settings s;
    s.outputFolder = "C:\\Out";
    auto f = encodeSettings(s, kWhen);
    EXPECT_EQ(f.size(), 263u);
    std::size_t e = entryOf(f, 310);
    EXPECT_EQ(u32At(f, e + 4), 7u);
    const std::uint8_t bytes[] = {0x43, 0x3A, 0x5C, 0x4F, 0x75, 0x74, 0x00};
    EXPECT_EQ(std::memcmp(&f[u32At(f, e + 8)], bytes, 7), 0);
}

TEST(SettingsFile, RoundTripKeepsEveryField) {
    Settings s;
    s.outputFolder = "/home/user/images";
    s.outputFormat = 0;
    s.tiffByteOrder = 5;  // any non-zero value means big-endian, and stays as stored
    s.embedThumbnail = 2;
    s.makeSubfolders = 0;
    s.toolWindowOpen = true;
    s.toolWindowCollapsed = true;
    s.toolWindowRect = {0, 50, 300, 250};  // a zero coordinate stays when the file is valid
    s.toolWindowExpandedHeight = 321;
    s.thumbnailMode = 2;
    s.thumbnailSizeLimit = 7;
    s.thumbnailSizeUnit = 1;
    s.saveFormat = 0;
    s.saveTiffByteOrder = 1;
    s.saveTiffThumbnail = 0;
    auto back = decodeSettings(encodeSettings(s, kWhen), Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->outputFolder, s.outputFolder);
    EXPECT_EQ(back->outputFormat, 0);
    EXPECT_EQ(back->tiffByteOrder, 5);
    EXPECT_EQ(back->embedThumbnail, 2);
    EXPECT_EQ(back->makeSubfolders, 0);
    EXPECT_TRUE(back->toolWindowOpen);
    EXPECT_TRUE(back->toolWindowCollapsed);
    EXPECT_EQ(back->toolWindowRect.left, 0);
    EXPECT_EQ(back->toolWindowRect.top, 50);
    EXPECT_EQ(back->toolWindowRect.right, 300);
    EXPECT_EQ(back->toolWindowRect.bottom, 250);
    EXPECT_EQ(back->toolWindowExpandedHeight, 321);
    EXPECT_EQ(back->thumbnailMode, 2);
    EXPECT_EQ(back->thumbnailSizeLimit, 7);
    EXPECT_EQ(back->thumbnailSizeUnit, 1);
    EXPECT_EQ(back->saveFormat, 0);
    EXPECT_EQ(back->saveTiffByteOrder, 1);
    EXPECT_EQ(back->saveTiffThumbnail, 0);
}

TEST(SettingsFile, UnknownTagsAreSkipped) {
    Settings s;
    s.outputFolder = "kept";
    auto f = encodeSettings(s, kWhen);
    // Turn the tag-100 entry into tag 999 and the date entry into an unknown type.
    f[12] = 0x03;
    f[13] = 0xE7;
    std::size_t date = entryOf(f, 110);
    f[date + 3] = 9;
    auto back = decodeSettings(f, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->outputFolder, "kept");
}

// Embedding ICC profiles is on by default and stored only when turned off: a default file is
// the one earlier versions wrote, and a file with the entry is that file plus one entry of a
// tag those versions skip.
TEST(SettingsFile, IccProfilesOffIsOneMoreEntry) {
    Settings s;
    s.outputFolder = "C:\\Out";
    const auto before = encodeSettings(s, kWhen);
    s.embedIccProfile = 0;
    const auto f = encodeSettings(s, kWhen);
    ASSERT_EQ(f.size(), before.size() + 12);
    EXPECT_EQ(u32At(f, 8), 18u);
    const std::size_t e = entryOf(f, 380);
    EXPECT_EQ(e, 12u + 12 * 17);  // after every entry earlier versions write
    const std::uint8_t entry[] = {0x01, 0x7C, 0x00, 0x04, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&f[e], entry, sizeof entry), 0);
    // Everything else is where it was, one entry further on.
    EXPECT_TRUE(std::equal(before.begin() + 12 + 12 * 17, before.end(), f.begin() + e + 12));

    auto back = decodeSettings(f, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->embedIccProfile, 0);
    EXPECT_EQ(back->outputFolder, "C:\\Out");

    // A reader that does not know the tag takes everything else from the file.
    auto unknown = f;
    unknown[e + 1] = 0x7D;  // tag 381
    back = decodeSettings(unknown, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->embedIccProfile, 1);
    EXPECT_EQ(back->outputFolder, "C:\\Out");
}

TEST(SettingsFile, AlphaOnIsStoredAfterTheProfileEntry) {
    Settings s;
    s.embedIccProfile = 0;
    s.writeAlpha = 1;
    const auto f = encodeSettings(s, kWhen);
    EXPECT_EQ(u32At(f, 8), 19u);
    EXPECT_EQ(entryOf(f, 390), 12u + 12 * 18);
    auto back = decodeSettings(f, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->writeAlpha, 1);
    EXPECT_EQ(back->embedIccProfile, 0);
    EXPECT_EQ(encodeSettings(Settings{}, kWhen).size(), 257u);  // both at their defaults
}

TEST(SettingsFile, CompressionIsKeptUnderTagsThatOlderReadersSkip) {
    Settings s;
    s.outputFolder = "kept";
    const std::size_t without = encodeSettings(s, kWhen).size();
    s.tiffCompression = 2;
    s.psdCompression = 1;
    auto f = encodeSettings(s, kWhen);
    EXPECT_EQ(f.size(), without + 2 * 12);  // two single-value entries more
    auto back = decodeSettings(f, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tiffCompression, 2);
    EXPECT_EQ(back->psdCompression, 1);

    // A reader that knows neither tag (as an earlier version, which skips tags it does not
    // know) takes the file and every other field as before: the new entries are plain
    // single values, with nothing out of line for it to check.
    for (const std::uint16_t tag : {355, 356}) {
        const std::size_t e = entryOf(f, tag);
        EXPECT_EQ(u32At(f, e + 4), 1u) << tag;
        f[e] = 0x27;  // tag 9999 and 10000: unknown to every version
        f[e + 1] = static_cast<std::uint8_t>(tag == 355 ? 0x0F : 0x10);
    }
    auto older = decodeSettings(f, Settings{});
    ASSERT_TRUE(older);
    EXPECT_EQ(older->outputFolder, "kept");
    EXPECT_EQ(older->tiffCompression, 0);
    EXPECT_EQ(older->psdCompression, 0);
}

// Every later option at once: each behind the entries earlier versions write, in the order
// they came, and all read back.
TEST(SettingsFile, LaterOptionsTogetherFollowTheEarlierEntries) {
    Settings s;
    s.tiffCompression = 1;
    s.psdCompression = 1;
    s.extractForms = 1;
    s.extractInline = 1;
    s.embedIccProfile = 0;
    s.writeAlpha = 1;
    const auto f = encodeSettings(s, kWhen);
    EXPECT_EQ(f.size(), 257u + 6 * 12);
    EXPECT_EQ(u32At(f, 8), 17u + 6);
    std::size_t at = 12 + 12 * 17;
    for (const std::uint16_t tag : {355, 356, 360, 370, 380, 390}) {
        EXPECT_EQ(entryOf(f, tag), at) << tag;
        at += 12;
    }
    const auto back = decodeSettings(f, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->tiffCompression, 1);
    EXPECT_EQ(back->psdCompression, 1);
    EXPECT_EQ(back->extractForms, 1);
    EXPECT_EQ(back->extractInline, 1);
    EXPECT_EQ(back->embedIccProfile, 0);
    EXPECT_EQ(back->writeAlpha, 1);
}

struct Damage {
    const char* what;
    void (*apply)(std::vector<std::uint8_t>&);
};

class SettingsFileRejects : public testing::TestWithParam<Damage> {};

TEST_P(SettingsFileRejects, AsAWhole) {
    Settings s;
    s.outputFolder = "must not be used";
    auto f = encodeSettings(s, kWhen);
    GetParam().apply(f);
    EXPECT_FALSE(decodeSettings(f, Settings{})) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Damages, SettingsFileRejects,
    testing::Values(
        Damage{"length field one more than the file",
               [](auto& f) { putU32At(f, 4, u32At(f, 4) + 1); }},
        Damage{"length field one less", [](auto& f) { putU32At(f, 4, u32At(f, 4) - 1); }},
        Damage{"bad magic", [](auto& f) { f[3] = '9'; }},
        Damage{"truncated below the header", [](auto& f) { f.resize(8); }},
        Damage{"empty file", [](auto& f) { f.clear(); }},
        Damage{"entry count past the end", [](auto& f) { putU32At(f, 8, 0x10000000); }},
        Damage{"huge entry count", [](auto& f) { putU32At(f, 8, 0xFFFFFFFF); }},
        Damage{"out-of-line offset past the end",
               [](auto& f) { putU32At(f, entryOf(f, 310) + 8, 0xFFFFFFF0); }},
        Damage{"value count past the end",
               [](auto& f) { putU32At(f, entryOf(f, 230) + 4, 0x40000001); }},
        Damage{"ascii of count 0", [](auto& f) { putU32At(f, entryOf(f, 310) + 4, 0); }}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        }
        return name;
    });

}  // namespace

namespace {

// The options for images inside forms and inline images are entries 360 and 370 behind the
// seventeen of every file, present only when on: with them off the file is the one a version
// without them writes, and one with them reads, as a version that knows neither tag reads it,
// as the same settings with the options off.
TEST(SettingsFile, FormsAndInlineTagsComeLastOnlyWhenOnAndAReaderWithoutThemSkipsThem) {
    Settings on;
    on.outputFolder = "kept";
    on.extractForms = 1;
    on.extractInline = 7;  // stored as it is: only 1 means on
    Settings off = on;
    off.extractForms = off.extractInline = 0;
    const auto withOptions = encodeSettings(on, kWhen);
    const auto without = encodeSettings(off, kWhen);

    ASSERT_EQ(u32At(without, 8), 17u);
    ASSERT_EQ(u32At(withOptions, 8), 19u);
    EXPECT_EQ(withOptions.size(), without.size() + 24);
    const std::size_t forms = entryOf(withOptions, 360), inlineImages = entryOf(withOptions, 370);
    EXPECT_EQ(forms, 12u + 12 * 17);
    EXPECT_EQ(inlineImages, 12u + 12 * 18);
    EXPECT_EQ(u32At(withOptions, forms + 8), 1u);
    EXPECT_EQ(u32At(withOptions, inlineImages + 8), 7u);

    auto back = decodeSettings(withOptions, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->extractForms, 1);
    EXPECT_EQ(back->extractInline, 7);
    EXPECT_EQ(back->outputFolder, "kept");

    // What a reader that knows neither tag makes of the file: the two entries as unknown tags.
    auto older = withOptions;
    for (std::size_t at : {forms, inlineImages}) {
        older[at] = 0x03;
        older[at + 1] = 0xE7;
    }
    back = decodeSettings(older, Settings{});
    ASSERT_TRUE(back);
    EXPECT_EQ(back->extractForms, 0);
    EXPECT_EQ(back->extractInline, 0);
    EXPECT_EQ(back->outputFolder, "kept");
}

}  // namespace
