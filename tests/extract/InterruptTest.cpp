// SIGINT and SIGTERM in the middle of a run: the run ends with one line and 128 + the signal,
// every image file left is complete, no file being written is left behind, and the stored
// preferences are those from before the run.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include <filesystem>
#include <regex>

#include "tests/support/PdfBuilder.h"
#include "tests/support/Subprocess.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDir;

// Pages of one large image each: writing one takes long enough for a signal to find a file
// half written.
void writeBigDocument(const fs::path& path, int pages) {
    testsupport::PdfBuilder pdf;
    testsupport::ImageSpec rgb;
    rgb.width = 1200;
    rgb.height = 1000;
    rgb.colorSpace = "/DeviceRGB";
    rgb.components = 3;
    rgb.samples.resize(static_cast<std::size_t>(rgb.width) * rgb.height * 3);
    for (std::size_t i = 0; i < rgb.samples.size(); ++i) {
        rgb.samples[i] = static_cast<std::uint8_t>(i * 7 / 3);
    }
    rgb.encoding = testsupport::Encoding::Flate;
    const std::string image = pdf.addImage(rgb);
    for (int p = 0; p < pages; ++p) {
        pdf.addPage("q 600 0 0 500 0 0 cm /Im Do Q", testsupport::resources({{"Im", image}}));
    }
    pdf.save(path);
}

// A child whose standard error is read as it comes.
class Child {
  public:
    explicit Child(const std::vector<std::string>& argv) {
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDERR_FILENO);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            close(fds[0]);
            std::vector<char*> args;
            for (const auto& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        err_ = fds[0];
    }
    ~Child() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(err_);
    }

    // Reads standard error until text appears; false at its end.
    bool waitFor(const std::string& text) {
        while (seen_.find(text) == std::string::npos) {
            if (!readSome()) {
                return false;
            }
        }
        return true;
    }
    // Reads to the end and waits; the exit status, or -1 when the child died of a signal.
    int finish() {
        while (readSome()) {
        }
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void signal(int sig) { kill(pid_, sig); }
    const std::string& err() const { return seen_; }

  private:
    bool readSome() {
        char buffer[4096];
        ssize_t n = read(err_, buffer, sizeof buffer);
        if (n <= 0) {
            return false;
        }
        seen_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int err_ = -1;
    std::string seen_;
};

class ExtractInterrupted : public testing::TestWithParam<int> {};

TEST_P(ExtractInterrupted, EndsCleanlyWithTheFilesThatAreComplete) {
    const int sig = GetParam();
    TempDir dir;
    const fs::path pdf = dir.file("big.pdf"), out = dir.file("out"), config = dir.file("config");
    writeBigDocument(pdf, 40);
    auto base = [&](std::vector<std::string> extra) {
        std::vector<std::string> argv = {
            ORLENTA_EXE,  "extract",      pdf.string(),    "-o",
            out.string(), "--config-dir", config.string(), "--no-subfolders"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return argv;
    };
    // Stored preferences, then a run whose options differ from them.
    auto stored_ = testsupport::runProcess(
        {ORLENTA_EXE, "preferences", "--config-dir", config.string(), "--thumbnail"});
    ASSERT_EQ(stored_.exitCode, 0) << stored_.err;
    const fs::path prefs = config / "Orlenta/Orlenta.dat";
    const std::string stored = testsupport::readFileBytes(prefs);
    fs::remove_all(out);

    Child child(base({"--byte-order", "mac", "--no-thumbnail"}));
    ASSERT_TRUE(child.waitFor("Page 3: image 1\n")) << child.err();
    child.signal(sig);
    EXPECT_EQ(child.finish(), 128 + sig) << child.err();

    std::smatch m;
    const std::string& err = child.err();
    ASSERT_TRUE(std::regex_search(
        err, m, std::regex("orlenta: interrupted; (\\d+) files? written to (.*)\n")))
        << err;
    EXPECT_EQ(m[2].str(), (out / "big.pdf").string());
    std::size_t complete = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        if (e.is_directory()) {
            continue;
        }
        ASSERT_EQ(e.path().extension(), ".tif") << "left behind: " << e.path();
        auto read = testsupport::runProcess(
            {ORLENTA_PYTHON, "-c",
             "import sys; from PIL import Image; Image.open(sys.argv[1]).load()",
             e.path().string()});
        EXPECT_EQ(read.exitCode, 0) << e.path() << read.err;
        ++complete;
    }
    EXPECT_GE(complete, 2u);
    EXPECT_LT(complete, 40u);
    EXPECT_EQ(m[1].str(), std::to_string(complete));
    EXPECT_EQ(testsupport::readFileBytes(prefs), stored);
    EXPECT_EQ(std::distance(fs::directory_iterator(config / "Orlenta"), fs::directory_iterator()),
              1)
        << "only the preferences file";
}

INSTANTIATE_TEST_SUITE_P(Signals, ExtractInterrupted, testing::Values(SIGINT, SIGTERM),
                         [](const auto& info) {
                             return std::string(info.param == SIGINT ? "Sigint" : "Sigterm");
                         });

// With several documents the signal reaches the one being extracted through the first process:
// it ends as a single run does, the documents not started are left, nothing private stays.
TEST(ExtractInterrupted, SeveralDocumentsStopWithTheOneBeingWritten) {
    TempDir dir;
    const fs::path first = dir.file("first.pdf"), second = dir.file("second.pdf"),
                   out = dir.file("out"), tmp = dir.file("tmp");
    writeBigDocument(first, 40);
    fs::copy_file(first, second);
    fs::create_directories(tmp);
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keptTmp = oldTmp != nullptr ? oldTmp : "";
    setenv("TMPDIR", tmp.c_str(), 1);
    Child child({ORLENTA_EXE, "extract", first.string(), second.string(), "-o", out.string(),
                 "--config-dir", dir.file("config").string(), "--no-subfolders"});
    oldTmp != nullptr ? setenv("TMPDIR", keptTmp.c_str(), 1) : unsetenv("TMPDIR");
    ASSERT_TRUE(child.waitFor("Page 3: image 1\n")) << child.err();
    child.signal(SIGTERM);
    EXPECT_EQ(child.finish(), 128 + SIGTERM) << child.err();
    EXPECT_NE(child.err().find("orlenta: interrupted; "), std::string::npos) << child.err();
    EXPECT_FALSE(fs::exists(out / "second.pdf"));
    for (const auto& e : fs::recursive_directory_iterator(out)) {
        EXPECT_TRUE(e.is_directory() || e.path().extension() == ".tif")
            << "left behind: " << e.path();
    }
    EXPECT_TRUE(fs::is_empty(tmp)) << "a private preferences folder was left behind";
    EXPECT_FALSE(fs::exists(dir.file("config/Orlenta")));
}

}  // namespace
