/*
 * Builds a ten-page PDF with known images and runs the extract command on it as a child process.
 * The constructor sets the input, output and configuration paths in one temporary directory and
 * writes the PDF. After that run can be called repeatedly on the same folders, and files lists
 * what has gathered in the output so far.
 */
#include "tests/extract/ExtractFixture.h"

namespace extracttest {

using testsupport::ImageSpec;

namespace {

ImageSpec gray(int w, int h, std::uint8_t v) {
    ImageSpec s;
    s.width = w;
    s.height = h;
    s.samples.assign(static_cast<std::size_t>(w) * h, v);
    s.encoding = testsupport::Encoding::Flate;
    return s;
}

}  // namespace

// Page 3 has two RGB images, page 5 ten gray ones, page 7 an inline image and a CMYK one, page 8
// only text, and the other pages one gray image each.
void writeReport(const std::filesystem::path& path) {
    testsupport::PdfBuilder pdf;
    ImageSpec rgb;
    rgb.width = 4;
    rgb.height = 2;
    rgb.colorSpace = "/DeviceRGB";
    rgb.components = 3;
    rgb.samples.assign(4 * 2 * 3, 200);
    ImageSpec cmyk;
    cmyk.width = 3;
    cmyk.height = 3;
    cmyk.colorSpace = "/DeviceCMYK";
    cmyk.components = 4;
    cmyk.samples.assign(3 * 3 * 4, 64);

    for (int page = 1; page <= 10; ++page) {
        std::map<std::string, std::string> xobjects;
        std::string content;
        // Each i moves the 40-point square 50 points right: i = 0 starts at x = 20 and i = 9 at
        // 470, so ten images stand in a row without overlapping.
        auto place = [&](const std::string& name, const std::string& ref, int i) {
            xobjects[name] = ref;
            content +=
                "q 40 0 0 40 " + std::to_string(20 + 50 * i) + " 700 cm /" + name + " Do Q\n";
        };
        if (page == 3) {
            place("A", pdf.addImage(rgb), 0);
            place("B", pdf.addImage(rgb), 1);
        } else if (page == 5) {
            for (int i = 0; i < 10; ++i) {
                place("G" + std::to_string(i),
                      pdf.addImage(gray(2, 2, static_cast<std::uint8_t>(i * 20))), i);
            }
        } else if (page == 7) {
            content += "q 40 0 0 40 20 600 cm " + testsupport::inlineImage(gray(2, 1, 9)) + " Q\n";
            place("C", pdf.addImage(cmyk), 1);
        } else if (page == 8) {
            content = "BT /F1 12 Tf 72 720 Td (No images here) Tj ET";
        } else {
            place("P", pdf.addImage(gray(8, 4, static_cast<std::uint8_t>(page * 10))), 0);
        }
        pdf.addPage(content, testsupport::resources(xobjects));
    }
    pdf.save(path);
}

ExtractRun::ExtractRun() {
    pdf_ = dir_.file("report.pdf");
    out_ = dir_.file("out");
    config_ = dir_.file("config");
    // Only the output folder is created here, so a test can tell whether a run stored anything
    // under the configuration path.
    std::filesystem::create_directories(out_);
    writeReport(pdf_);
}

testsupport::ProcessResult ExtractRun::run(const std::vector<std::string>& options) {
    std::vector<std::string> argv = {ORLENTA_EXE,   "extract",      pdf_.string(),   "-o",
                                     out_.string(), "--config-dir", config_.string()};
    argv.insert(argv.end(), options.begin(), options.end());
    return testsupport::runProcess(argv);
}

std::set<std::string> ExtractRun::files() const {
    std::set<std::string> found;
    for (const auto& e : std::filesystem::recursive_directory_iterator(out_)) {
        // A trailing slash tells folders from files in the set.
        found.insert(e.path().lexically_relative(out_).generic_string() +
                     (e.is_directory() ? "/" : ""));
    }
    return found;
}

}  // namespace extracttest
