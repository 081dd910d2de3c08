/*
 * Translates between the compression names a user types, the formats that take them and the
 * numbers the settings file stores, all from one table. Callers check a name with
 * compressionProblem before storing compressionValue under compressionTag, because the value
 * lookup ignores the format.
 */
#include "viewer/cli/CompressOption.h"

namespace viewer::cli {

namespace {

// Values are unique within a format but not across them: 1 is deflate for TIFF and rle for PSD, so
// a stored number means nothing without its format.
struct Choice {
    const char* name;
    bool tiff;
    bool psd;
    std::int32_t value;  // as the settings file stores it for that format
};

// clang-format off
constexpr Choice kChoices[] = {
    {"none",     true,  true,  0},
    {"deflate",  true,  false, 1},
    {"lzw",      true,  false, 2},
    {"packbits", true,  false, 3},
    {"rle",      false, true,  1},
};
// clang-format on

const Choice* find(const std::string& name) {
    for (const Choice& c : kChoices) {
        if (name == c.name) {
            return &c;
        }
    }
    return nullptr;
}

}  // namespace

const char kCompressNames[] = "none, deflate, lzw or packbits for TIFF, none or rle for PSD";

bool isCompressionName(const std::string& text) {
    return find(text) != nullptr;
}

std::string compressionProblem(const std::string& name, bool psd) {
    const Choice* c = find(name);
    if (c == nullptr) {
        return "--compress takes " + std::string(kCompressNames) + ", not " + name;
    }
    if (psd ? c->psd : c->tiff) {
        return "";
    }
    return psd ? "--compress " + name + " is not for PSD files, which take none or rle"
               : "--compress " + name + " is not for TIFF files, which take none, deflate, lzw" +
                     " or packbits";
}

std::uint16_t compressionTag(bool psd) {
    return psd ? kSettingsPsdCompression : kSettingsTiffCompression;
}

std::int32_t compressionValue(const std::string& name) {
    const Choice* c = find(name);
    return c != nullptr ? c->value : 0;
}

std::string compressionName(std::int32_t value, bool psd) {
    for (const Choice& c : kChoices) {
        // Value 1 with psd true skips deflate, which is TIFF only, and returns rle.
        if ((psd ? c.psd : c.tiff) && c.value == value) {
            return c.name;
        }
    }
    return "none";
}

}  // namespace viewer::cli
