// What `orlenta extract --alpha` tells of each image under a memory budget that its JPEG 2000
// images and masks do not all fit: one line for an image that was skipped or written damaged,
// none for one written whole; a file on disk exactly for each image not skipped; a summary and
// an exit status that count the same; and the same outcome for every image whether images are
// decoded ahead by workers or only when read.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::Encoding;
using testsupport::ImageSpec;
using testsupport::runProcess;
using testsupport::TempDir;

constexpr int kSide = 400;

// Deterministic samples with some structure, so that JPEG 2000 has something to code.
ImageSpec pattern(int components, int seed, Encoding encoding) {
    ImageSpec recipe;
    recipe.width = kSide;
    recipe.height = kSide * 3 / 4;
    recipe.components = components;
    recipe.colorSpace = components == 1 ? "/DeviceGray" : "/DeviceRGB";
    recipe.encoding = encoding;
    recipe.samples.resize(static_cast<std::size_t>(recipe.width) * recipe.height * components);
    std::size_t i = 0;
    for (int y = 0; y < recipe.height; ++y) {
        for (int x = 0; x < recipe.width; ++x) {
            for (int c = 0; c < components; ++c) {
                recipe.samples[i++] = static_cast<std::uint8_t>(x * 3 + y * 5 + c * 80 + seed);
            }
        }
    }
    return recipe;
}

// Page 1: three JPEG 2000 RGB images, page 2: two Flate ones; each with a JPEG 2000 soft
// mask. Decoding a JPEG 2000 image takes openjpeg's working memory from the budget: at 1 MB
// neither the images of page 1 nor any mask fit, at 2 MB the masks do, at 4 MB everything
// does, unless what is decoded ahead crowds the reader out.
void writeMaskedImages(const fs::path& file) {
    testsupport::PdfBuilder pdf;
    std::map<std::string, std::string> first;
    std::map<std::string, std::string> second;
    for (int k = 0; k < 5; ++k) {
        ImageSpec image = pattern(3, 40 * k, k < 3 ? Encoding::JPX : Encoding::Flate);
        image.extraEntries = "/SMask " + pdf.addImage(pattern(1, 7 * k, Encoding::JPX));
        (k < 3 ? first : second)["Im" + std::to_string(k < 3 ? k : k - 3)] = pdf.addImage(image);
    }
    const std::string draws = "q 100 0 0 75 0 0 cm /Im0 Do Q q 100 0 0 75 110 0 cm /Im1 Do Q";
    pdf.addPage(draws + " q 100 0 0 75 220 0 cm /Im2 Do Q", testsupport::resources(first));
    pdf.addPage(draws, testsupport::resources(second));
    pdf.save(file);
}

struct Told {
    std::map<std::string, std::vector<std::string>> lines;  // "P/I" -> what was said of it
    std::map<std::string, std::string> outcome;             // "P/I" -> "skipped" or "damaged"
};

// The per-image lines of standard error: "orlenta: page P, image I skipped: ..." and the like.
Told imageLines(const std::string& err) {
    static const std::regex line(
        R"(^orlenta: page (\d+), image (\d+) (skipped|written but damaged|written, but)(.*)$)");
    Told told;
    std::istringstream in(err);
    for (std::string text; std::getline(in, text);) {
        std::smatch m;
        if (std::regex_match(text, m, line)) {
            const std::string place = m[1].str() + "/" + m[2].str();
            told.lines[place].push_back(text);
            told.outcome[place] = m[3] == "skipped" ? "skipped" : "damaged";
        }
    }
    return told;
}

// Every file below folder, relative to it.
std::set<std::string> filesBelow(const fs::path& folder) {
    std::set<std::string> files;
    if (fs::exists(folder)) {
        for (const auto& e : fs::recursive_directory_iterator(folder)) {
            if (e.is_regular_file()) {
                files.insert(e.path().lexically_relative(folder).generic_string());
            }
        }
    }
    return files;
}

int countIn(const std::map<std::string, std::string>& outcome, const std::string& kind) {
    int n = 0;
    for (const auto& [place, what] : outcome) {
        n += what == kind ? 1 : 0;
    }
    return n;
}

std::string counted(int n, const char* what) {
    return std::to_string(n) + (n == 1 ? " image " : " images ") + what;
}

TEST(MemoryBudgetOutcome, EveryImageHasOneOutcomeWithOrWithoutWorkers) {
    TempDir dir;
    const fs::path pdf = dir.file("masked.pdf");
    writeMaskedImages(pdf);
    const std::vector<std::string> places = {"1/1", "1/2", "1/3", "2/1", "2/2"};

    for (const char* budget : {"1", "2", "4"}) {
        std::map<std::string, std::string> withoutWorkers;
        for (const char* workers : {"0", "1", "4"}) {
            SCOPED_TRACE(std::string(budget) + " MB, " + workers + " workers");
            const fs::path out = dir.file(std::string("out-") + budget + "-" + workers);
            const auto r =
                runProcess({ORLENTA_EXE, "--max-memory-mb", budget, "--decode-workers", workers,
                            "extract", pdf.string(), "-o", out.string(), "--config-dir",
                            dir.file("config").string(), "--no-progress", "--alpha"});
            const Told told = imageLines(r.err);
            for (const auto& [place, lines] : told.lines) {
                EXPECT_EQ(lines.size(), 1u) << "one line for image " << place << ":\n" << r.err;
            }

            // A file for each image not skipped, under its final name, and nothing else.
            std::set<std::string> expected;
            for (const std::string& place : places) {
                auto found = told.outcome.find(place);
                if (found == told.outcome.end() || found->second != "skipped") {
                    const std::string page(1, place[0]);
                    const std::string image(1, place[2]);
                    expected.insert("masked.pdf/Page-" + page + "/Page-" + page + "_Image-" +
                                    image + ".tif");
                }
            }
            EXPECT_EQ(filesBelow(out), expected) << r.err;

            const int skipped = countIn(told.outcome, "skipped");
            const int damaged = countIn(told.outcome, "damaged");
            EXPECT_NE(r.out.find("Wrote " + std::to_string(expected.size()) + " file"),
                      std::string::npos)
                << r.out;
            if (skipped > 0) {
                EXPECT_NE(r.out.find(counted(skipped, "skipped")), std::string::npos) << r.out;
            }
            if (damaged > 0) {
                EXPECT_NE(r.out.find(counted(damaged, "written but damaged")), std::string::npos)
                    << r.out;
            }
            EXPECT_EQ(r.exitCode, skipped + damaged > 0 ? 4 : 0) << r.err;

            if (std::string(workers) == "0") {
                withoutWorkers = told.outcome;
            } else {
                EXPECT_EQ(told.outcome, withoutWorkers) << r.err;
            }
        }
    }
}

}  // namespace
