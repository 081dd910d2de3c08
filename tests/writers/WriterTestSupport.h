// Helpers shared by the writer tests: a scratch folder, reading a written file back, numbers
// out of it, and page images served by the fake host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "plugin/images/PageImage.h"
#include "plugin/writers/SaveTypes.h"
#include "tests/support/FakeHost.h"

namespace writertest {

// A fresh folder under the system's temporary folder, removed with everything in it.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "orlenta-writers-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// The names in a folder, sorted.
inline std::set<std::string> entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        names.insert(e.path().filename().string());
    }
    return names;
}

inline std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::uint32_t be16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b.at(at)} << 8 | b.at(at + 1);
}
inline std::uint32_t be32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return be16(b, at) << 16 | be16(b, at + 2);
}
inline std::uint32_t le16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t{b.at(at + 1)} << 8 | b.at(at);
}
inline std::uint32_t le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return le16(b, at + 2) << 16 | le16(b, at);
}
inline std::vector<std::uint8_t> slice(const std::vector<std::uint8_t>& b, std::size_t at,
                                       std::size_t count) {
    return {b.begin() + static_cast<std::ptrdiff_t>(at),
            b.begin() + static_cast<std::ptrdiff_t>(at + count)};
}

// Pixels (10,20,30) (40,50,60) / (70,80,90) (100,110,120): the 2 × 2 RGB image of the examples.
inline const std::vector<std::uint8_t> kRgb2x2 = {10, 20, 30, 40,  50,  60,
                                                  70, 80, 90, 100, 110, 120};

// What a writer returned and the bytes it left in its file.
struct Written {
    SaveResult result;
    std::vector<std::uint8_t> bytes;
};

// Runs a writer (saveAsTiff or saveAsPsd) into a scratch file and reads the file back.
template <typename Writer>
Written writeWith(Writer writer, PageImage& image, SaveFlags flags, const std::string& name) {
    ScratchDir dir;
    const std::string path = dir.file(name);
    const SaveResult result = writer(image, path, flags);
    return {result, readFile(path)};
}

// An external image of the fake host, placed at `ppi` pixels per inch, read as the catalogue
// reads it.
inline PageImage fakePageImage(FakeHost& host, PDEColorSpace space, int width, int height, int bpc,
                               std::vector<std::uint8_t> data, double ppi = 72) {
    PDEImage element =
        host.addImage({.attrs = fakeImageAttrs(width, height, bpc),
                       .matrix = fakeScaleMatrix(width * 72.0 / ppi, height * 72.0 / ppi),
                       .colorSpace = space,
                       .data = std::move(data)});
    PageImage image;
    image.readAttributes(element);
    return image;
}

}  // namespace writertest
