// PDF bytes through the plug-in's batch path on the real host, in process: the catalogue of
// every page, each image's attributes, and the TIFF (both byte orders, with and without the
// thumbnail) and PSD writers. Every file reported as written must read back as what was
// written; a refused or failed save must leave nothing under its name, nor anything else in
// the folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "fuzz/WrittenFiles.h"
#include "plugin/images/AlphaMask.h"
#include "plugin/images/HostProgress.h"
#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "plugin/writers/ImageModel.h"
#include "plugin/writers/PsdAlpha.h"
#include "plugin/writers/PsdModel.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffAlpha.h"
#include "plugin/writers/TiffModel.h"
#include "plugin/writers/TiffWriter.h"
#include "sdk/HostCalls.h"
#include "sdk/HostException.h"
#include "tests/support/RealHost.h"
#include "viewer/pdf/PdfDocument.h"

namespace {

namespace fs = std::filesystem;

// Writing is the slow part: images beyond this many pixels are not written, nor any once the
// files of one input would exceed the byte budget (each pixel counted at its largest, four
// bytes of a CMYK table entry or its components), so an input costs well under a second.
constexpr std::uint64_t kMaxPixels = 1u << 18;
constexpr std::uint64_t kMaxWrittenBytes = 8u << 20;
// Each written image costs a few file operations, however small: a page that draws an image
// thousands of times is written only this often.
constexpr std::uint64_t kMaxImagesWritten = 48;

struct WriteBudget {
    fuzz::Budget bytes{kMaxWrittenBytes};
    fuzz::Budget images{kMaxImagesWritten};
};

struct Variant {
    const char* suffix;
    bool psd;
    SaveFlags flags;
};

// clang-format off
constexpr Variant kVariants[] = {
    {"-II-thumb.tif", false, kSaveLittleEndian | kSaveThumbnail},
    {"-MM.tif",       false, 0},
    {"-thumb.psd",    true,  kSaveThumbnail},
    {"-icc-alpha.tif", false, kSaveIccProfile | kSaveAlpha},
    {"-icc-alpha.psd", true,  kSaveIccProfile | kSaveAlpha},
};
// clang-format on

// The host's progress operation of one page, ended on every way out.
class PageProgress {
  public:
    PageProgress() { hostProgress().begin(); }
    ~PageProgress() { hostProgress().end(); }
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;
};

void checkWritten(PageImage& image, const Variant& v, const std::string& path) {
    const ImageModel colorModel = imageModel(image.colorSpaceInfo);
    const auto width = static_cast<std::uint32_t>(image.width);
    const auto height = static_cast<std::uint32_t>(image.height);
    // The writer took the mask when it could open it; it opens the same way again.
    const std::unique_ptr<AlphaMask> alpha =
        (v.flags & kSaveAlpha) != 0 ? AlphaMask::of(image) : nullptr;
    if (v.psd) {
        PsdModel m = psdModel(image, colorModel);
        if (alpha && psdTakesAlpha(image, m)) {
            m = psdModelWithAlpha(image, m);
        }
        const bool thumbnail = (v.flags & kSaveThumbnail) != 0 && m.mode != kPsdIndexed;
        fuzz::checkPsdFile(path, {width, height, m.channels, m.depth, m.mode, thumbnail});
    } else {
        TiffModel m = tiffModel(image, colorModel);
        if (alpha && tiffTakesAlpha(image, m)) {
            m = tiffModelWithAlpha(image, m);
        }
        fuzz::checkTiffFile(path, {width, height, m.samplesPerPixel, m.bitsPerSample, m.photometric,
                                   m.rowBytes, (v.flags & kSaveThumbnail) != 0});
    }
}

// Writes one image in every variant, checking each file and removing it again.
void writeImage(PageImage& image, const fs::path& folder, const std::string& stem,
                WriteBudget& budget) {
    // A size that is not positive costs nothing: the writers must refuse it.
    const std::uint64_t pixels =
        image.width > 0 && image.height > 0
            ? static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height)
            : 0;
    const auto bytesPerPixel = static_cast<std::uint64_t>(std::max(image.componentCount(), 4));
    if (pixels > kMaxPixels || !budget.bytes.take(pixels * bytesPerPixel * std::size(kVariants)) ||
        !budget.images.take(1)) {
        return;
    }
    for (const Variant& v : kVariants) {
        const std::string path = (folder / (stem + v.suffix)).string();
        SaveResult result = kSaveOtherFileError;
        try {
            result = v.psd ? saveAsPsd(image, path, v.flags) : saveAsTiff(image, path, v.flags);
        } catch (const ASException&) {
            fuzz::check(fs::is_empty(folder), "a host error while writing left a file behind");
            return;  // the image cannot be read: the other variants would fail the same way
        }
        if (result == kSaveWritten) {
            checkWritten(image, v, path);
            fs::remove(path);
        }
        fuzz::check(fs::is_empty(folder), "a save left a file it did not report as written");
    }
}

void writePage(testsupport::RealHost& host, int index, const fs::path& folder,
               WriteBudget& budget) {
    testsupport::RealHost::Page page = host.acquirePage(index);
    PageProgress progress;
    ImageList images;
    // Forms and inline images too: the batch with both options on.
    collectPageImages(page.content, images, CatalogueOptions{true});
    for (std::size_t j = 0; j < images.size(); ++j) {
        try {
            PageImage image;
            if (!image.readAttributes(images.draw(j), true)) {
                continue;
            }
            writeImage(image, folder,
                       "Page-" + std::to_string(index + 1) + "_Image-" + std::to_string(j + 1),
                       budget);
        } catch (const ASException&) {
            // an image whose attributes cannot be read: the next one is tried
        }
    }
    host.releasePage(page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ScratchDir dir;
    const std::string path = fuzz::writeInput(dir, "input.pdf", data, size);
    const fs::path folder = dir.path() / "out";
    fs::create_directory(folder);
    try {
        testsupport::RealHost host(path);
        const ASInt32 pages = PDDocGetNumPages(host.doc());
        WriteBudget budget;
        for (int i = 0; i < std::min<ASInt32>(pages, fuzz::kMaxPages); ++i) {
            try {
                writePage(host, i, folder, budget);
            } catch (const ASException&) {
                // a page that cannot be read: the next one is tried
            }
        }
    } catch (const viewer::pdf::PdfError&) {
        // not a PDF the host can open
    }
    return 0;
}
