// Reads every image of a page whose images are all damaged (their data end early), so that
// the host records one problem per image, each naming the image's page and number.
//
//   problem_bench make FILE.pdf COUNT    writes a page drawing a damaged image COUNT times
//   problem_bench time FILE.pdf [REPEATS] median time of reading the page's images
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sdk/HostCalls.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/RealHost.h"

namespace {

void makePdf(const std::string& path, int count) {
    testsupport::PdfBuilder pdf;
    const std::string damaged = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 >>",
        "x");
    std::string page;
    for (int i = 0; i < count; ++i) {
        page += "/D Do ";
    }
    pdf.addPage(page, testsupport::resources({{"D", damaged}}));
    pdf.save(path);
}

// One pass: every image read and closed while a command records; the problems it recorded.
std::size_t recordAll(const std::string& path) {
    testsupport::RealHost host(path);
    PDEContent content = host.acquirePage(0).content;
    host.app().problemLog().beginCommand();
    std::vector<char> buffer;
    for (ASInt32 i = 0, n = PDEContentGetNumElems(content); i < n; ++i) {
        PDEElement image = PDEContentGetElem(content, i);
        buffer.resize(PDEImageGetDataLen(image));
        ASStm stm = PDEImageGetDataStm(image, 0);
        ASStmRead(buffer.data(), 1, static_cast<ASSize_t>(buffer.size()), stm);
        ASStmClose(stm);
    }
    host.app().problemLog().endCommand();
    return host.app().problemLog().problems().size();
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 2 ? argv[1] : "";
    if (mode == "make" && argc == 4) {
        makePdf(argv[2], std::atoi(argv[3]));
        return 0;
    }
    if (mode == "time" && (argc == 3 || argc == 4)) {
        const int repeats = argc == 4 ? std::max(1, std::atoi(argv[3])) : 5;
        std::vector<double> ms;
        std::size_t problems = 0;
        for (int r = 0; r < repeats; ++r) {
            const auto start = std::chrono::steady_clock::now();
            problems = recordAll(argv[2]);
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%zu problems recorded, median %.1f ms over %d runs\n", problems,
                    ms[ms.size() / 2], repeats);
        return 0;
    }
    std::fprintf(stderr, "usage: problem_bench make FILE.pdf COUNT | time FILE.pdf [REPEATS]\n");
    return 2;
}
