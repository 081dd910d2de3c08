// Usage: bench_icc_profiles DIR — writes gray.icc, rgb.icc and cmyk.icc into DIR.
#include <cstdio>
#include <filesystem>

#include "tests/support/IccFixtures.h"
#include "tests/support/PdfBuilder.h"

int main(int argc, char** argv) {
    // Any argument count but one ends with status 2 before a file is touched.
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_icc_profiles DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    using testsupport::IccFixture;
    // The names are fixed, so another run into the same DIR targets the same three files.
    testsupport::writeFileBytes(dir / "gray.icc", iccProfileBytes(IccFixture::LinearGray));
    testsupport::writeFileBytes(dir / "rgb.icc", iccProfileBytes(IccFixture::WideRgb));
    testsupport::writeFileBytes(dir / "cmyk.icc", iccProfileBytes(IccFixture::SimpleCmyk));
    return 0;
}
