// The tool window's list filled for a page of many images, against rendering the same
// thumbnails alone: what the rows, their painting and the walk add to the rendering.
//
//   panel_fill_bench make FILE.pdf [IMAGES]   a page of IMAGES (200) Flate RGB images
//   panel_fill_bench time FILE.pdf [REPEATS]  median times of rendering alone / filling
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/Desktop.h"
#include "plugin/host/HostServices.h"
#include "plugin/images/ImageList.h"
#include "plugin/render/Thumbnail.h"
#include "plugin/render/ThumbnailSize.h"
#include "plugin/resources/ToolWindowResources.h"
#include "plugin/settings/Settings.h"
#include "plugin/toolwindow/ThumbnailCell.h"
#include "plugin/toolwindow/ToolWindow.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

using Clock = std::chrono::steady_clock;

// Images of a few sizes and shapes, like the scans and figures of a catalogue page.
void makePdf(const std::string& path, int count) {
    testsupport::PdfBuilder pdf;
    std::map<std::string, std::string> xobjects;
    std::string content;
    std::uint32_t noise = 12345;
    for (int k = 0; k < count; ++k) {
        testsupport::ImageSpec recipe;
        recipe.width = 160 + (k % 5) * 80;
        recipe.height = 120 + (k % 3) * 60;
        recipe.components = 3;
        recipe.colorSpace = "/DeviceRGB";
        recipe.encoding = testsupport::Encoding::Flate;
        recipe.samples.resize(static_cast<std::size_t>(recipe.width) * recipe.height * 3);
        for (std::size_t i = 0; i < recipe.samples.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            recipe.samples[i] = static_cast<std::uint8_t>((i / 7 + k * 13 + (noise >> 29)) & 0xFF);
        }
        const std::string name = "Im" + std::to_string(k);
        xobjects[name] = pdf.addImage(recipe);
        content += "q 40 0 0 30 " + std::to_string(20 + (k % 14) * 41) + " " +
                   std::to_string(20 + (k / 14) * 31) + " cm /" + name + " Do Q\n";
    }
    pdf.addPage(content, testsupport::resources(xobjects));
    pdf.save(path);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Every thumbnail of the page, nothing else: the images read from an acquired content.
double renderAlone(testsupport::RealHost& host) {
    const testsupport::RealHost::Page page = host.acquirePage(0);
    ImageList list;
    collectPageImages(page.content, list);
    std::vector<PageImage> images;
    for (std::size_t i = 0; i < list.size(); ++i) {
        PageImage image;
        if (image.readAttributes(list[i])) {
            images.push_back(image);
        }
    }
    const Clock::time_point start = Clock::now();
    std::size_t bytes = 0;
    for (PageImage& image : images) {
        const ThumbnailSize size = thumbnailSize(image);
        bytes += renderThumbnail(image, size.width, size.height).size();
    }
    const double seconds = secondsSince(start);
    if (bytes == 0) {
        std::fprintf(stderr, "nothing was rendered\n");
        std::exit(1);
    }
    return seconds;
}

// A refresh from an empty list to the last thumbnail painted.
double fillPanel(ToolWindow& window) {
    window.clearPanel();
    window.lastPage = nullptr;
    const Clock::time_point start = Clock::now();
    window.refresh();
    const double seconds = secondsSince(start);
    if (window.thumbnailPanel.cells.empty() || window.thumbnailPanel.cells.back()->rgb.empty()) {
        std::fprintf(stderr, "the list was not filled\n");
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "make" && argc > 2) {
        makePdf(argv[2], argc > 3 ? std::atoi(argv[3]) : 200);
        return 0;
    }
    if (mode != "time" || argc < 3) {
        std::fprintf(stderr,
                     "usage: panel_fill_bench make FILE.pdf [IMAGES] | time FILE.pdf [REPEATS]\n");
        return 2;
    }
    const int repeats = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    desktop::Reset(1280, 1024);
    settings() = Settings{};
    settings().toolWindowRect = ToolWindowRect{900, 100, 1100, 600};
    registerToolWindowResources(nullptr);
    testsupport::RealHost host(argv[2]);
    hostServices().mainWindow = host.app().mainWindow();
    std::vector<double> alone, filled;
    {
        ToolWindow window;
        window.create(host.app().mainWindow());
        window.ShowWindow(SW_SHOW);
        for (int r = 0; r < repeats; ++r) {
            alone.push_back(renderAlone(host));
            filled.push_back(fillPanel(window));
        }
        std::printf("%zu images: rendering alone %.1f ms, filling the list %.1f ms, ratio %.2f\n",
                    window.pageImages.size(), median(alone) * 1e3, median(filled) * 1e3,
                    median(filled) / median(alone));
        window.clearPanel();
        window.DestroyWindow();
    }
    return 0;
}
