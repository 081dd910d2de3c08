// Decodes the samples of every image XObject on every page, row by row as the plug-in reads
// them, and writes them raw to one file per image: the least work any extraction has to do.
//
//   bench_decode_bound FILE.pdf OUTDIR      writes OUTDIR/pPAGE-N.raw, prints a summary line
//
// Images are found as the host presents them: marked content is entered, forms are not, and
// inline images are skipped, as extraction skips them.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "viewer/pdf/PageContent.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

using viewer::pdf::ContainerElement;
using viewer::pdf::ElementKind;
using viewer::pdf::ImageElement;
using viewer::pdf::PageContent;

void collectImages(const PageContent& content, std::vector<const ImageElement*>& images) {
    for (const auto& element : content.elements) {
        if (element->kind == ElementKind::Image) {
            const auto& image = static_cast<const ImageElement&>(*element);
            if (image.external) {
                images.push_back(&image);
            }
        } else if (element->kind == ElementKind::Container) {
            collectImages(static_cast<const ContainerElement&>(*element).content, images);
        }
    }
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Returns false when the file cannot be written.
bool writeSamples(const ImageElement& image, const std::string& path, std::uint64_t& written) {
    std::unique_ptr<std::FILE, FileCloser> out(std::fopen(path.c_str(), "wb"));
    if (!out || image.height <= 0 || image.dataLength == 0) {
        return out != nullptr;
    }
    const std::uint64_t rowBytes = image.dataLength / static_cast<std::uint64_t>(image.height);
    std::vector<std::uint8_t> row(rowBytes);
    const auto samples = image.openSamples();
    for (int y = 0; y < image.height; ++y) {
        const std::size_t got = samples->read(row.data(), row.size());
        if (std::fwrite(row.data(), 1, got, out.get()) != got) {
            return false;
        }
        written += got;
    }
    return std::fflush(out.get()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_decode_bound FILE.pdf OUTDIR\n");
        return 2;
    }
    const std::string outDir = argv[2];
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::fprintf(stderr, "bench_decode_bound: cannot create %s: %s\n", outDir.c_str(),
                     ec.message().c_str());
        return 1;
    }
    try {
        const auto doc = viewer::pdf::PdfDocument::open(argv[1]);
        int imageCount = 0;
        std::uint64_t bytes = 0;
        for (int page = 0; page < doc->pageCount(); ++page) {
            const auto content = doc->loadContent(page);
            std::vector<const ImageElement*> images;
            collectImages(*content, images);
            for (std::size_t i = 0; i < images.size(); ++i) {
                const std::string path =
                    outDir + "/p" + std::to_string(page + 1) + "-" + std::to_string(i + 1) + ".raw";
                if (!writeSamples(*images[i], path, bytes)) {
                    std::fprintf(stderr, "bench_decode_bound: cannot write %s\n", path.c_str());
                    return 1;
                }
                ++imageCount;
            }
        }
        std::printf("%d images, %llu bytes of samples\n", imageCount,
                    static_cast<unsigned long long>(bytes));
    } catch (const viewer::pdf::PdfError& e) {
        std::fprintf(stderr, "bench_decode_bound: %s\n", e.what());
        return 3;
    }
    return 0;
}
