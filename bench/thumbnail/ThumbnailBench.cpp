// Renders a 112-pixel thumbnail of a large image and compares it with reading the image's
// decoded rows alone.
//
//   thumbnail_bench make FILE.pdf rgb|cmyk WIDTH HEIGHT   writes a Flate image PDF
//   thumbnail_bench time FILE.pdf [REPEATS]                 median times of reading / rendering
//   thumbnail_bench read FILE.pdf | render FILE.pdf         one pass (for peak-memory runs)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "plugin/images/ImageList.h"
#include "plugin/images/PageImage.h"
#include "plugin/render/Thumbnail.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

// A smooth picture with fine noise: compresses like a photograph, not like a flat fill.
void makePdf(const std::string& path, bool cmyk, int width, int height) {
    testsupport::ImageSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.components = cmyk ? 4 : 3;
    recipe.colorSpace = cmyk ? "/DeviceCMYK" : "/DeviceRGB";
    recipe.encoding = testsupport::Encoding::Flate;
    // The cast comes first so the whole product is computed in size_t rather than int; at one byte
    // per component, 4000 x 3000 CMYK takes 48,000,000 bytes.
    recipe.samples.resize(static_cast<std::size_t>(width) * height * recipe.components);
    // The fixed seed makes the same arguments give the same samples on every run.
    std::uint32_t noise = 12345;
    std::size_t i = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < recipe.components; ++c) {
                noise = noise * 1664525u + 1013904223u;
                // Each component gets its own gradient, so the planes differ: at x = 160, y = 32
                // component 0 is 10 + 6 = 16 and component 1 is 20 + 4 = 24.
                const int base = (x * (c + 1) / 16 + y * (3 - c % 3) / 16) % 256;
                // The top three bits of the generator add 0 to 7, and the mask wraps the sum: 255
                // + 7 is stored as 6.
                recipe.samples[i++] = static_cast<std::uint8_t>((base + (noise >> 29)) & 0xFF);
            }
        }
    }
    testsupport::PdfBuilder pdf;
    const std::string image = pdf.addImage(recipe);
    // The drawn size is fixed at 576 by 432 units, whatever the pixel size.
    pdf.addPage("q 576 0 0 432 18 180 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    pdf.save(path);
}

PageImage firstImage(testsupport::RealHost& host) {
    ImageList list;
    collectPageImages(host.acquirePage(0).content, list);
    if (list.empty()) {
        std::fprintf(stderr, "the page has no image\n");
        std::exit(1);
    }
    PageImage image;
    image.readAttributes(list[0]);
    return image;
}

// Opens and closes the data stream itself, so medianMs can repeat it on one image; a single row
// buffer serves the whole pass.
void readRows(PageImage& image) {
    std::vector<std::uint8_t> row(image.rowByteCount());
    image.openDataStream();
    for (int y = 0; y < image.height; ++y) {
        image.readRow(row.data(), static_cast<std::uint32_t>(row.size()));
    }
    image.closeDataStream();
}

std::vector<std::uint8_t> render(PageImage& image) {
    const int longest = std::max(image.width, image.height);
    // The longer side becomes 112 and the other keeps the proportion, rounded down: 4000 x 3000
    // gives 112 x 84. A very thin image, such as 5000 x 20, would round to 0 and is held at 1.
    const int w = std::max(1, image.width * 112 / longest);
    const int h = std::max(1, image.height * 112 / longest);
    return renderThumbnail(image, w, h);
}

template <typename F>
double medianMs(int repeats, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    // With an even count this is the upper of the two middle times: index 2 of 4.
    return times[times.size() / 2];
}

int usage() {
    std::fprintf(stderr,
                 "usage: thumbnail_bench make FILE rgb|cmyk WIDTH HEIGHT\n"
                 "       thumbnail_bench time FILE [REPEATS]\n"
                 "       thumbnail_bench read|render FILE\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    const std::string file = argv[2];
    if (command == "make" && argc == 6) {
        // Any word other than cmyk makes an RGB image.
        makePdf(file, std::string(argv[3]) == "cmyk", std::atoi(argv[4]), std::atoi(argv[5]));
        return 0;
    }
    // Opened only after make has returned, since make's file need not exist yet. Declared before
    // the image, the host also outlives it.
    testsupport::RealHost host(file);
    PageImage image = firstImage(host);
    if (command == "read") {
        readRows(image);
    } else if (command == "render") {
        render(image);
    } else if (command == "time") {
        const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
        // Both passes use the same image, with its attributes already read outside the timing.
        // Reading 40 ms and rendering 50 ms print a ratio of 1.250.
        const double read = medianMs(repeats, [&] { readRows(image); });
        const double thumb = medianMs(repeats, [&] { render(image); });
        std::printf("%d x %d, %d components: read %.3f ms, thumbnail %.3f ms, ratio %.3f\n",
                    image.width, image.height, image.componentCount(), read, thumb, thumb / read);
    } else {
        return usage();
    }
    return 0;
}
