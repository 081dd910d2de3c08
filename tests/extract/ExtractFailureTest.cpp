// A save that fails part way (a full disk) during an extraction run in process, where the file
// layer's fault injection reaches the plug-in's writers.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/mfc/File.h"
#include "tests/extract/ExtractFixture.h"
#include "viewer/cli/ExtractCommand.h"

namespace {

using extracttest::ExtractRun;

// Unlike ExtractRun::run this starts no child process, since a write fault set on CFile here could
// not reach one.
int extractInProcess(ExtractRun& run, const std::vector<std::string>& extra) {
    std::vector<std::string> args = {run.pdf().string(),    "-o",
                                     run.out().string(),    "--config-dir",
                                     run.config().string(), "--no-thumbnail"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string problem;
    auto extract = viewer::cli::parseExtractOptions(args, problem);
    EXPECT_TRUE(extract) << problem;
    viewer::cli::Options global;
    global.host.echoAlerts = false;
    global.pluginPaths = {ORLENTA_PLUGIN_PATH};
    return viewer::cli::runExtract(*extract, global);
}

TEST(ExtractFailure, FullDiskShowsOneAlertKeepsEarlierFilesAndStops) {
    ExtractRun run;
    // Measure how much the first two pages write.
    ASSERT_EQ(extractInProcess(run, {"--pages", "1-2", "--no-subfolders"}), 0);
    std::uintmax_t firstTwo = 0;
    for (const char* f : {"report.pdf/Page-1_Image-1.tif", "report.pdf/Page-2_Image-1.tif"}) {
        firstTwo += std::filesystem::file_size(run.out() / f);
    }

    // The second run writes the same first two pages, so the allowance covers them and runs out 10
    // bytes later, inside the first image of page 3.
    CFile::FailWritesAfter(firstTwo + 10, ENOSPC);
    testing::internal::CaptureStderr();
    int status = extractInProcess(run, {"--pages", "1-10"});
    std::string err = testing::internal::GetCapturedStderr();
    // Cleared before the checks, since the fault is static state and would outlast this test.
    CFile::ClearWriteFault();

    EXPECT_EQ(status, 1);
    // First and last match coincide for a single alert, but also at npos for none, so the message
    // itself is looked for next.
    EXPECT_EQ(err.find("alert:"), err.rfind("alert:")) << "exactly one alert\n" << err;
    EXPECT_NE(err.find("Orlenta. There is error during saving a file:\nThe disk is full."),
              std::string::npos)
        << err;
    EXPECT_EQ(err.find("still modal"), std::string::npos) << err;
    auto files = run.files();
    // The measuring run already made report.pdf, so this one goes to report.pdf0001, and the range
    // up to 10 pads page numbers to two digits.
    EXPECT_TRUE(files.contains("report.pdf0001/Page-01_Image-1.tif"));
    EXPECT_TRUE(files.contains("report.pdf0001/Page-02_Image-1.tif"));
    EXPECT_FALSE(files.contains("report.pdf0001/Page-03_Image-1.tif"));  // no partial file
    EXPECT_FALSE(files.contains("report.pdf0001/Page-03_Image-2.tif"));
    // Page 4 missing shows that the run stopped instead of going on past page 3.
    EXPECT_FALSE(files.contains("report.pdf0001/Page-04_Image-1.tif"));
    for (const std::string& f : files) {
        EXPECT_FALSE(f.ends_with(".tmp")) << "temporary file left: " << f;
    }
}

}  // namespace
