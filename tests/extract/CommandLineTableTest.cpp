// The command line as a user meets it: a table of command lines, each with the exit status,
// what standard output holds and the first line of standard error. The rows run in order on
// one set of files. The program is ORLENTA_TEST_EXE when set (an installed copy), else the
// one just built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "tests/extract/EncryptedPdf.h"
#include "tests/extract/ExtractFixture.h"
#include "viewer/cli/ExtractFiles.h"

namespace {

namespace fs = std::filesystem;
using testsupport::runProcess;

// Gives the program under test. An empty ORLENTA_TEST_EXE counts the same as an unset one, so a
// script that clears the variable by setting it to nothing still gets the built program.
std::string orlenta() {
    const char* installed = std::getenv("ORLENTA_TEST_EXE");
    return installed != nullptr && installed[0] != '\0' ? installed : ORLENTA_EXE;
}

// One command line and what must follow from it. The strings are templates: {dir} in line, out and
// errHead is replaced for each run, while absent is taken as a path below the folder as it stands.
struct Row {
    // {dir} is filled in before the split, so the folder's path must hold no blanks. Neither can a
    // single argument.
    const char* line;  // the arguments, split at blanks, with {dir} standing for the folder
    int exit;
    // "=" alone therefore means that standard output must be empty. Without a leading "=" the text
    // may stand anywhere in the output.
    const char* out;      // held by standard output; "=" first: all of it
    // Compared whole with the first line, not searched for; the lines after it are free, apart
    // from the checks on usage errors.
    const char* errHead;  // the first line of standard error; "=" alone: nothing at all
    // Naming a parent folder makes the check stricter: with output to {dir}/r/s and "r" here, a
    // refused run must not even have made the outer folder.
    const char* absent;   // a path below {dir} that must not be there afterwards, or ""
};

// report.pdf has 10 pages and 19 images that are written (page 3: 2, page 5: 10, page 7: 1
// of 2, page 8: none, the others 1); locked.pdf is it under the password "secret".
// clang-format off
const Row kRows[] = {
    // Help and version
    {"--version",                                0, "orlenta 1.",                        "=", ""},
    {"--help",                                   0, "Usage: orlenta COMMAND",            "=", ""},
    {"help",                                     0, "  extract FILE.pdf...",             "=", ""},
    {"help extract",                             0, "Usage: orlenta extract FILE.pdf",   "=", ""},
    {"extract --help",                           0, "  -j, --jobs N",                    "=", ""},
    {"info --help",                              0, "Usage: orlenta info FILE.pdf",      "=", ""},
    {"preferences --help",                       0, "Usage: orlenta preferences",        "=", ""},
    {"help host",                                0, "  --no-edit",                       "=", ""},
    // Usage errors: one line, then where to read more
    {"extract {dir}/report.pdf --bogus",         2, "=",                                 "orlenta: unknown option --bogus", ""},
    {"extract",                                  2, "=",                                 "orlenta: extract needs a PDF file", ""},
    {"bogus",                                    2, "=",                                 "orlenta: unknown command bogus", ""},
    {"help bogus",                               2, "=",                                 "orlenta: no help on bogus", ""},
    {"extract {dir}/report.pdf {dir}/./report.pdf --overwrite",
                                                 2, "=",                                 "orlenta: --overwrite with two documents named report.pdf", ""},
    {"extract {dir}/report.pdf -f 0",            2, "=",                                 "orlenta: -f takes a page number, not 0", ""},
    {"extract {dir}/report.pdf --compress zip",  2, "=",                                 "orlenta: --compress takes none, deflate, lzw or packbits for TIFF, none or rle for PSD, not zip", ""},
    {"extract {dir}/report.pdf -o {dir}/z --format tiff --compress rle",
                                                 2, "=",                                 "orlenta: --compress rle is not for TIFF files, which take none, deflate, lzw or packbits", "z"},
    {"extract {dir}/report.pdf -o {dir}/z --compress rle",
                                                 2, "=",                                 "orlenta: --compress rle is not for TIFF files, which take none, deflate, lzw or packbits", "z"},
    // A range the document lacks: the dialog's words, and nothing is made
    {"extract {dir}/report.pdf -o {dir}/r/s --pages 11",
                                                 2, "=",                                 "orlenta: Please select an integer between 1 and 10.", "r"},
    {"extract {dir}/report.pdf -o {dir}/r -f 4 -l 3",
                                                 2, "=",                                 "orlenta: Please select an integer between 4 and 10.", "r"},
    // Runs; the plug-in is named only when asked
    {"extract {dir}/report.pdf -o {dir}/a",      0, "=Wrote 19 files to {dir}/a/report.pdf (1 inline image not written: use --inline)\n", "Page 1: image 1", ""},
    {"extract {dir}/report.pdf -o {dir}/a -q",   0, "=",                                 "=", "a/report.pdf0001/Page-01/Page-01_Image-1.psd"},
    {"extract {dir}/report.pdf -o {dir}/v --pages 3 -v",
                                                 0, "Loaded plug-in ",                   "Page 3: image 1", ""},
    {"extract {dir}/report.pdf --output={dir}/b --pages 5-",
                                                 0, "Wrote 14 files to {dir}/b/report.pdf (1 inline image not written: use --inline)\n", "Page 5: image 1", ""},
    {"extract {dir}/report.pdf -o{dir}/c -f 9 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/c/report.pdf\n", "=", "c/report.pdf/Page-01"},
    {"extract {dir}/report.pdf -o {dir}/c -l 2 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/c/report.pdf0001\n", "=", ""},
    // Overwrite: into FILE.pdf again, no FILE.pdf0002, no staging folder left
    {"extract {dir}/report.pdf -o {dir}/c --pages 3 --overwrite --no-progress",
                                                 0, "=Wrote 2 files to {dir}/c/report.pdf\n", "=", "c/report.pdf0002"},
    {"extract {dir}/report.pdf -o {dir}/c --pages 3 --overwrite --no-progress --byte-order mac",
                                                 0, "=Wrote 2 files to {dir}/c/report.pdf\n", "=", "c/report.pdf0002"},
    // Encrypted documents
    {"extract {dir}/locked.pdf -o {dir}/p",      3, "=",                                 "orlenta: cannot open {dir}/locked.pdf: The file \"locked.pdf\" is protected by a password.", "p"},
    {"extract {dir}/locked.pdf -o {dir}/p --password wrong",
                                                 3, "=",                                 "orlenta: cannot open {dir}/locked.pdf: The password given for the file \"locked.pdf\" is not right.", "p"},
    {"extract {dir}/locked.pdf -o {dir}/p --password secret --pages 3 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/p/locked.pdf\n", "=", ""},
    {"extract {dir}/locked.pdf -o {dir}/p --password-file {dir}/password --pages 3 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/p/locked.pdf0001\n", "=", ""},
    {"extract {dir}/locked.pdf -o {dir}/p --password-file {dir}/none",
                                                 2, "=",                                 "orlenta: cannot read the password file {dir}/none", ""},
    // Several documents: one summary each, then a total; the worst status
    {"extract {dir}/report.pdf {dir}/locked.pdf --password secret -o {dir}/m --pages 3 -j 2",
                                                 0, "=Wrote 2 files to {dir}/m/report.pdf\nWrote 2 files to {dir}/m/locked.pdf\nTotal: 4 files written from 2 documents\n", "=", ""},
    {"extract {dir}/report.pdf {dir}/locked.pdf -o {dir}/n --pages 3 --no-progress",
                                                 3, "=Wrote 2 files to {dir}/n/report.pdf\nTotal: 2 files written from 2 documents\n", "orlenta: cannot open {dir}/locked.pdf: The file \"locked.pdf\" is protected by a password.", "n/locked.pdf"},
    // Stored preferences: shown, changed, reset
    {"preferences",                              0, "File format:      TIFF\n",           "=", ""},
    {"preferences --format psd --no-subfolders --output {dir}/a",
                                                 0, "Output folder:    {dir}/a\nFile format:      Photoshop (PSD)\n", "=", ""},
    {"extract {dir}/report.pdf -o {dir}/s --pages 3 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/s/report.pdf\n", "=", "s/report.pdf/Page-03"},
    {"extract {dir}/report.pdf -o {dir}/s --pages 3 --no-progress --subfolders --format tiff",
                                                 0, "=Wrote 2 files to {dir}/s/report.pdf0001\n", "=", "s/report.pdf0001/Page-03_Image-1.psd"},
    // Compression: checked against the stored format when no --format is given
    {"extract {dir}/report.pdf -o {dir}/z --compress deflate",
                                                 2, "=",                                  "orlenta: --compress deflate is not for PSD files, which take none or rle", "z"},
    {"extract {dir}/report.pdf -o {dir}/z --pages 3 --no-progress --compress rle",
                                                 0, "=Wrote 2 files to {dir}/z/report.pdf\n", "=", ""},
    {"preferences --compress lzw",               2, "=",                                  "orlenta: --compress lzw is not for PSD files, which take none or rle", ""},
    {"preferences --compress rle",               0, "TIFF compression: none\nPSD  compression: rle\n", "=", ""},
    {"preferences --format tiff --compress lzw", 0, "TIFF compression: lzw\nPSD  compression: rle\n", "=", ""},
    {"preferences --format psd",                 0, "TIFF compression: lzw\nPSD  compression: rle\n", "=", ""},
    {"preferences",                              0, "File format:      Photoshop (PSD)\n", "=", ""},
    {"preferences --inline",                     0, "Inline images:    written\n",      "=", ""},
    {"extract {dir}/report.pdf -o {dir}/i --pages 7 --no-progress",
                                                 0, "=Wrote 2 files to {dir}/i/report.pdf\n", "=", ""},
    {"preferences --reset",                      0, "File format:      TIFF\nTIFF byte order:  PC (little-endian)\nTIFF compression: none\nPSD  compression: none\n", "=", ""},
    {"preferences",                              0, "Inline images:    not written\n",  "=", ""},
    {"preferences --output {dir}/missing",       1, "=",                                  "orlenta: The folder \"{dir}/missing\" does not exist.", ""},
    {"preferences --format gif",                 2, "=",                                  "orlenta: --format takes tiff or psd, not gif", ""},
    // Commands that only look change nothing
    {"plugins",                                  0, "Loaded plug-in ",                    "=", ""},
    {"info {dir}/report.pdf",                    0, "{dir}/report.pdf: 10 pages\n",       "=", ""},
    // Pictures and lists: their usage errors, a document that cannot be opened, a picture that
    // cannot be written (nothing under its name)
    {"help snapshot",                            0, "Usage: orlenta snapshot FILE.pdf -o SHOT.png", "=", ""},
    {"list --help",                              0, "Usage: orlenta list FILE.pdf",       "=", ""},
    {"snapshot {dir}/report.pdf",                2, "=",                                  "orlenta: snapshot needs -o SHOT.png", ""},
    {"snapshot {dir}/report.pdf -o {dir}/x.png --select 0",
                                                 2, "=",                                  "orlenta: --select counts from 1", "x.png"},
    {"snapshot {dir}/report.pdf -o {dir}/x.png --page 11",
                                                 2, "=",                                  "orlenta: --page 11: the document has 10 pages", "x.png"},
    {"snapshot {dir}/none.pdf -o {dir}/x.png",   3, "=",                                  "orlenta: cannot open {dir}/none.pdf: there is no such file", "x.png"},
    {"snapshot {dir}/report.pdf -o {dir}/nodir/x.png",
                                                 1, "=",                                  "orlenta: cannot write {dir}/nodir/x.png: No such file or directory", "nodir"},
    {"snapshot {dir}/report.pdf -o {dir}/shot.png --page 3",
                                                 0, "=",                                  "=", ""},
    {"list {dir}/report.pdf --pages 3-2",        2, "=",                                  "orlenta: --pages takes all, N, A-B or A-, not 3-2", ""},
    {"list {dir}/report.pdf --pages 12",         2, "=",                                  "orlenta: --pages: the document has 10 pages", ""},
    {"list {dir}/none.pdf",                      3, "=",                                  "orlenta: cannot open {dir}/none.pdf: there is no such file", ""},
    {"list {dir}/locked.pdf --pages 3",          3, "=",                                  "orlenta: cannot open {dir}/locked.pdf: The file \"locked.pdf\" is protected by a password.", ""},
    {"list {dir}/locked.pdf --pages 8 --password secret",
                                                 0, "page image width",                   "=", ""},
    {"snapshot {dir}/locked.pdf -o {dir}/x.png --password wrong",
                                                 3, "=",                                  "orlenta: cannot open {dir}/locked.pdf: The password given for the file \"locked.pdf\" is not right.", "x.png"},
};
// clang-format on

std::string substitute(std::string text, const std::string& dir) {
    // Each pass searches from the start again and ends when no mark is left, so a text with two
    // marks, such as the two summaries of a run on two documents, takes two replacements. The
    // folder's own path must not contain the mark, or the loop would never end.
    for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) {
        // 5 is the length of the mark "{dir}".
        text.replace(at, 5, dir);
    }
    return text;
}

// Cuts a line into arguments at blanks. "extract x.pdf -f 0" gives four words. An empty argument
// cannot be written in the table, because empty words are dropped.
std::vector<std::string> split(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    for (char c : line) {
        if (c == ' ' && !quoted) {
            // Two blanks in a row, or one at the start, would otherwise add an empty argument to
            // the command line.
            if (!word.empty()) {
                words.push_back(word);
            }
            word.clear();
        } else {
            word += c;
        }
    }
    // The last word has no blank after it, so the loop leaves it unsaved.
    if (!word.empty()) {
        words.push_back(word);
    }
    return words;
}

// Turns a status into its place in the order, 0 being the worst, so that two statuses can be
// compared by severity and not by value. The first two places both give 0: 143 at place 1 ranks as
// 130 does, while status 1 at place 2 keeps rank 2. A status that is not in the list ranks after
// all of them, as the list's size.
std::size_t rankOf(int status, const std::vector<int>& order) {
    const std::size_t at = std::find(order.begin(), order.end(), status) - order.begin();
    return at < 2 ? 0 : at;  // 130 and 143 stand level
}

// Without a line end, find gives npos and substr then returns the whole text, so empty output
// gives an empty line.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// Runs the rows one after another in one temporary folder, and later rows build on what earlier
// ones left. The run with -l 2 writes to c/report.pdf0001 because c/report.pdf is there already,
// and --compress rle without a format is refused while TIFF is stored but accepted once a row has
// stored PSD. Moving, removing or adding a row can therefore change what the rows below it must
// expect.
TEST(CommandLineTable, EveryLineGivesItsStatusAndOutput) {
    testsupport::TempDir dir;
    const std::string d = dir.path().string();
    extracttest::writeReport(dir.file("report.pdf"));
    // Made from report.pdf, which must have been written first.
    extracttest::writeEncrypted(dir.file("report.pdf"), dir.file("locked.pdf"), "secret");
    // The temporary stream is closed at the end of this statement, so the password is on disk
    // before the first run. The line end is there on purpose: the row that uses this file expects
    // the document to open, so the line end must not count as part of the password.
    std::ofstream(dir.file("password")) << "secret\n";
    // Must exist before the first row, because is_empty below throws on a missing folder, and not
    // every command makes a temporary file.
    fs::create_directories(dir.file("tmp"));
    // Keeps the stored preferences and temporary files of the runs inside the test's folder. The
    // rows thus start without stored preferences, whatever the user running the test has, and
    // leftovers can be found.
    const std::vector<std::string> environment = {"XDG_CONFIG_HOME=" + d + "/config",
                                                  "TMPDIR=" + d + "/tmp"};
    // Starts empty, which is also what a missing file reads as below. So until the first row that
    // changes preferences, no run may write anything to that file.
    std::string stored;  // the preferences file as the last `preferences` left it
    const fs::path prefs = dir.file("config/Orlenta/Orlenta.dat");

    for (const Row& row : kRows) {
        // Names the command line in each failure message, since all rows share the same checks.
        SCOPED_TRACE(row.line);
        // The program comes first, so argv[1] is the command. The checks below rely on this, and
        // on each row having at least one word.
        std::vector<std::string> argv = {orlenta()};
        for (const std::string& w : split(substitute(row.line, d))) {
            argv.push_back(w);
        }
        // The checks that follow are EXPECTs, so a failing row does not stop the ones after it. A
        // later failure may only be the result of an earlier one: look at the first.
        const auto r = runProcess(argv, environment);
        EXPECT_EQ(r.exitCode, row.exit) << r.err;
        const std::string out = substitute(row.out, d);
        if (out[0] == '=') {
            // For "=" alone, substr(1) is the empty string, which demands no output at all.
            EXPECT_EQ(r.out, out.substr(1));
        } else {
            EXPECT_NE(r.out.find(out), std::string::npos) << r.out;
        }
        if (std::string(row.errHead) == "=") {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(firstLine(r.err), substitute(row.errHead, d)) << r.err;
        }
        // Usage errors come in two kinds. A page range the document lacks gives the dialog's
        // sentence and nothing else, so the first line end must be the last character. With the
        // other usage errors a hint must follow.
        if (row.exit == 2 && argv.size() > 1 &&
            std::string(row.errHead).rfind("orlenta: Please", 0) == 0) {
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "the dialog's words only";
        } else if (row.exit == 2) {
            // The line end in front of the searched text makes the hint begin a line of its own,
            // after the error line checked above.
            EXPECT_NE(r.err.find("\nTry 'orlenta "), std::string::npos) << r.err;
        }
        // Words from the program's inner workings must not reach the user through standard error,
        // whatever the row's status.
        for (const char* internal : {"KLOV", "scripted user", "did not take the options"}) {
            EXPECT_EQ(r.err.find(internal), std::string::npos) << internal;
        }
        if (row.absent[0] != '\0') {
            EXPECT_FALSE(fs::exists(dir.file(row.absent))) << row.absent;
        }
        // Only `preferences` with a change writes the stored preferences.
        const std::string now = fs::exists(prefs) ? testsupport::readFileBytes(prefs) : "";
        // A change needs at least one argument after the command and a successful run. A refused
        // one, such as `preferences --compress lzw` while PSD is stored, must leave the file byte
        // for byte as it was.
        const bool changes = argv[1] == "preferences" && argv.size() > 2 && r.exitCode == 0;
        if (!changes) {
            EXPECT_EQ(now, stored) << "the stored preferences changed";
        }
        // Updated after every row, also after an unexpected change, so one stray write is reported
        // once and not again for each row that follows.
        stored = now;
        // Checked after every row, failed runs included, so the trace names the command that did
        // not clean up.
        EXPECT_TRUE(fs::is_empty(dir.file("tmp"))) << "a private folder was left behind";
        // Walks the whole folder, since each row picks its own output folder and a staging folder
        // could lie in any of them.
        for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
            // rfind from position 0 can only match at the start of the name, so this tests for a
            // prefix.
            EXPECT_EQ(e.path().filename().string().rfind(".orlenta-", 0), std::string::npos)
                << "a staging folder was left behind: " << e.path();
        }
    }
    // Overwrite replaced the files of the same names and kept the others.
    std::ifstream tiff(dir.file("c/report.pdf/Page-3/Page-3_Image-1.tif"), std::ios::binary);
    // read() writes straight into the string, which must therefore already have its two
    // characters. If the file is missing they stay zero and the comparison fails.
    std::string order(2, '\0');
    tiff.read(order.data(), 2);
    // A TIFF file starts with "MM" for big-endian and "II" for little-endian. Page 3 was last
    // written with --byte-order mac, so "MM" shows that the second overwrite really replaced the
    // file of the first.
    EXPECT_EQ(order, "MM");
    // Page 10 comes from the earlier run with -f 9. Both overwriting runs wrote page 3 only and
    // must have left it alone.
    EXPECT_TRUE(fs::exists(dir.file("c/report.pdf/Page-10/Page-10_Image-1.tif")));
}

// Tries each pair of statuses, also a status with itself, in both argument orders: the result must
// not depend on which document came first.
TEST(CommandLineTable, SeveralDocumentsGiveTheWorstStatusInTheDocumentedOrder) {
    // From worst to best: interrupted, a file not saved, not opened, usage, incomplete, written.
    const std::vector<int> order = {130, 143, 1, 3, 2, 4, 0};
    for (std::size_t a = 0; a < order.size(); ++a) {
        // Starting at a keeps order[a] at least as bad as order[b], so order[a] is the expected
        // answer. For 3 and 2, at places 3 and 4, that is 3, although usage errors and unopened
        // files are both failures.
        for (std::size_t b = a; b < order.size(); ++b) {
            const int worse = viewer::cli::worstStatus(order[a], order[b]);
            const int either = viewer::cli::worstStatus(order[b], order[a]);
            // Between 130 and 143 either answer will do, as the two stand level.
            EXPECT_TRUE(worse == order[a] || (a < 2 && b < 2)) << order[a] << " " << order[b];
            // Compares ranks and not values, because swapping 130 and 143 may change which of them
            // is returned.
            EXPECT_EQ(rankOf(either, order), rankOf(worse, order));
        }
    }
    // A status outside the list must still win over success.
    EXPECT_EQ(viewer::cli::worstStatus(0, 139), 139) << "a crash is not success";
}

// Checks how the decoding workers and the pool's megabytes are divided among documents that run at
// the same time, and that whatever the user has set is not passed again. The variable is changed
// for this process, so it has to be put back at the end.
TEST(CommandLineTable, DocumentsSideBySideShareTheDefaultDecodingAhead) {
    // The test variants set the worker count in the environment; this is about the defaults.
    const char* variable = std::getenv("ORLENTA_DECODE_WORKERS");
    // Copied before the environment is changed, since the pointer from getenv may not survive
    // that. Afterwards the pointer is only compared with null.
    const std::string saved = variable != nullptr ? variable : "";
    ::unsetenv("ORLENTA_DECODE_WORKERS");
    using Args = std::vector<std::string>;
    // hostArguments are those the user gave, workers is the count in force, and expected lists the
    // arguments to add for each document. Flags are compared in order, the workers before the
    // pool.
    struct Case {
        Args hostArguments;
        int workers;
        std::size_t sideBySide;
        Args expected;
    };
    // The expected numbers fit a pool of 256 MB in total. With 8 workers and 4 documents, each
    // gets 8 / 4 = 2 workers and 256 / 4 = 64 MB. Shares have a floor: 3 / 8 becomes 1 worker, and
    // 256 / 64 = 4 becomes 16 MB. One document needs no arguments, and zero workers stay zero
    // without an argument. A value given by the user is left out of the result while the other is
    // still shared: 256 / 3 gives 85 MB beside a given worker count, and 8 / 2 gives 4 workers
    // beside a given pool.
    const Case cases[] = {
        {{}, 8, 1, {}},
        {{}, 8, 4, {"--decode-workers", "2", "--decode-pool-mb", "64"}},
        {{}, 3, 8, {"--decode-workers", "1", "--decode-pool-mb", "32"}},
        {{}, 8, 64, {"--decode-workers", "1", "--decode-pool-mb", "16"}},
        {{}, 0, 2, {"--decode-pool-mb", "128"}},
        {{"--decode-workers", "6"}, 6, 3, {"--decode-pool-mb", "85"}},
        {{"--decode-pool-mb", "100"}, 8, 2, {"--decode-workers", "4"}},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so no argument carries over from the one before.
        viewer::cli::Options global;
        global.hostArguments = c.hostArguments;
        global.host.decodeWorkers = c.workers;
        EXPECT_EQ(viewer::cli::sharedDecodeArguments(global, c.sideBySide), c.expected)
            << c.workers << " workers, " << c.sideBySide << " side by side";
    }
    ::setenv("ORLENTA_DECODE_WORKERS", "2", 1);
    // With the variable set, the worker count counts as chosen by the user: no --decode-workers is
    // added, though two documents share 2 workers, and only the pool is divided, 256 / 2 = 128.
    viewer::cli::Options global;
    global.host.decodeWorkers = 2;
    EXPECT_EQ(viewer::cli::sharedDecodeArguments(global, 2), (Args{"--decode-pool-mb", "128"}));
    // A variable that was not set is removed again, not left empty. The checks above are EXPECTs,
    // so a failure does not return early and skip this step; an ASSERT there would leave the
    // changed value to later tests and their child processes.
    if (variable != nullptr) {
        ::setenv("ORLENTA_DECODE_WORKERS", saved.c_str(), 1);
    } else {
        ::unsetenv("ORLENTA_DECODE_WORKERS");
    }
}

}  // namespace
