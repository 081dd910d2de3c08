// Times saveAsTiff and saveAsPsd (no thumbnail) on a 4000 × 3000 8-bit RGB image against the
// baseline of decoding the image and writing its raw bytes, and against pdfimages -tiff.
// Usage: writers_bench [width height]
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/mfc/File.h"
#include "plugin/writers/PsdWriter.h"
#include "plugin/writers/TiffWriter.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"
#include "tests/support/Subprocess.h"

namespace {

// Returns the shortest run rather than the mean, so one run slowed by other work on the machine
// does not count. The start value only has to exceed any real time.
double secondsOf(const std::function<void()>& run, int repeats = 3) {
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

// ru_maxrss is the high-water mark of this process, in KiB on Linux. It never falls, so a step
// shows up only if it needs more than everything before it.
long peakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Decodes every row and writes the raw bytes: the work any writer has to do at least.
void rawCopy(PageImage& image, const std::string& path) {
    // Creating and closing the file belong to the timed work, as they do for the writers it is
    // compared with. modeCreate empties the file left by the previous repeat.
    const std::uint32_t rowBytes = image.rowByteCount();
    std::vector<std::uint8_t> row(rowBytes);
    image.openDataStream();
    CFile file(path, CFile::modeCreate | CFile::modeWrite);
    for (int y = 0; y < image.height; ++y) {
        image.readRow(row.data(), rowBytes);
        file.Write(row.data(), rowBytes);
    }
    file.Close();
    image.closeDataStream();
}

}  // namespace

int main(int argc, char** argv) {
    // Both sizes must be given; a single argument is ignored and the defaults stay.
    const int width = argc > 2 ? std::atoi(argv[1]) : 4000;
    const int height = argc > 2 ? std::atoi(argv[2]) : 3000;
    testsupport::TempDir dir;

    // A photograph-like image: smooth gradients with noise, so Flate has real work to do.
    testsupport::ImageSpec recipe;
    recipe.width = width;
    recipe.height = height;
    recipe.colorSpace = "/DeviceRGB";
    recipe.components = 3;
    recipe.encoding = testsupport::Encoding::Flate;
    recipe.samples.resize(std::size_t(width) * height * 3);
    // The fixed seed makes the samples the same on every run with the same size.
    std::mt19937 noise(7);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &recipe.samples[(std::size_t(y) * width + x) * 3];
            // The ramp runs from 0 to 254 across the width and the noise adds 0 to 7, so the sum
            // can pass 255 and wrap: at x = 3999 of 4000, 254 + 7 = 261 is stored as 5. Blue has
            // no noise and repeats every 256 steps.
            p[0] = static_cast<std::uint8_t>(x * 255 / width + noise() % 8);
            p[1] = static_cast<std::uint8_t>(y * 255 / height + noise() % 8);
            p[2] = static_cast<std::uint8_t>((x + y) % 256);
        }
    }
    testsupport::PdfBuilder pdf;
    const std::string image = pdf.addImage(recipe);
    pdf.addPage("q 400 0 0 300 0 0 cm /Im0 Do Q", testsupport::resources({{"Im0", image}}));
    const std::string pdfPath = dir.file("bench.pdf").string();
    pdf.save(pdfPath);
    // The samples are in the PDF by now. clear alone would keep the capacity, 36,000,000 bytes at
    // the default size, so the vector is also asked to give it back before the writers run.
    recipe.samples.clear();
    recipe.samples.shrink_to_fit();

    testsupport::RealHost host(pdfPath);
    PageImage pageImage;
    pageImage.readAttributes(host.pageImages(0).at(0));

    // This figure already includes building the PDF. Each later reading must directly follow its
    // own step, or the growth would be put down to the wrong writer.
    const long before = peakKiB();
    const double raw = secondsOf([&] { rawCopy(pageImage, dir.file("raw.bin").string()); });
    const long afterRaw = peakKiB();
    const double tiff =
        secondsOf([&] { saveAsTiff(pageImage, dir.file("out.tif").string(), kSaveLittleEndian); });
    const long afterTiff = peakKiB();
    const double psd = secondsOf([&] { saveAsPsd(pageImage, dir.file("out.psd").string(), 0); });
    const long afterPsd = peakKiB();
    // Runs as a separate process, so its time includes starting up and opening the PDF, which the
    // in-process steps have behind them. Its memory is not in the RUSAGE_SELF figures.
    const double pdfimages = secondsOf([&] {
        testsupport::runProcess(
            {"/usr/bin/pdfimages", "-tiff", pdfPath, dir.file("pdfimages").string()});
    });

    std::printf("image %d x %d RGB, best of 3\n", width, height);
    std::printf("decode + raw write   %8.3f s\n", raw);
    // The factor is time over baseline: 0.6 s against a raw copy of 0.5 s prints 1.200.
    std::printf("saveAsTiff           %8.3f s   %.3f x raw\n", tiff, tiff / raw);
    std::printf("saveAsPsd (planar)   %8.3f s   %.3f x raw\n", psd, psd / raw);
    std::printf("pdfimages -tiff      %8.3f s   TIFF %.3f x pdfimages, PSD %.3f x pdfimages\n",
                pdfimages, tiff / pdfimages, psd / pdfimages);
    std::printf("peak RSS KiB: start %ld, after raw %ld, after TIFF %ld, after PSD %ld\n", before,
                afterRaw, afterTiff, afterPsd);
    return 0;
}
