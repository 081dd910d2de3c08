#include <gtest/gtest.h>

#include "plugin/batch/BatchNaming.h"

namespace {

TEST(BatchNaming, PaddingToTheWidthOfTheLastNumber) {
    struct Case {
        std::int64_t n;
        int width;
        const char* text;
    };
    for (Case c :
         {Case{3, 2, "03"}, Case{10, 2, "10"}, Case{7, 1, "7"}, Case{95, 3, "095"},
          Case{105, 3, "105"}, Case{10000, 4, "10000"}, Case{1, 4, "0001"}, Case{0, 1, "0"}}) {
        EXPECT_EQ(pad(c.n, c.width), c.text) << c.n << " to " << c.width;
    }
    EXPECT_EQ(digitCount(9), 1);
    EXPECT_EQ(digitCount(10), 2);
    EXPECT_EQ(digitCount(120), 3);
}

TEST(BatchNaming, DocumentFolders) {
    EXPECT_EQ(documentName("/home/user/report.pdf"), "report.pdf");
    EXPECT_EQ(documentName("report.pdf"), "report.pdf");
    // Whatever the name holds, it stays one harmless component of the folder's path.
    struct Case {
        const char* path;
        const char* name;
    };
    for (Case c : {Case{"/in/..\\..\\x.pdf", ".._.._x.pdf"}, Case{"/in/a\\b.pdf", "a_b.pdf"},
                   Case{"/in/\\", "_"}, Case{"/in/..", "_.."}, Case{"/in/.", "_."},
                   Case{"/in/", "Untitled"}, Case{"", "Untitled"}, Case{"...", "..."}}) {
        EXPECT_EQ(documentName(c.path), c.name) << c.path;
    }
    EXPECT_EQ(documentFolderBase("C:\\out", "report.pdf"), "C:\\out\\report.pdf");
    EXPECT_EQ(documentFolderBase("C:\\out\\", "report.pdf"), "C:\\out\\report.pdf");
    EXPECT_EQ(documentFolderBase("", "report.pdf"), "\\report.pdf");
    const std::string base = "C:\\out\\report.pdf";
    EXPECT_EQ(documentFolderCandidate(base, 1), base + "0001");
    EXPECT_EQ(documentFolderCandidate(base, 10), base + "0010");
    EXPECT_EQ(documentFolderCandidate(base, 1000), base + "1000");
    EXPECT_EQ(documentFolderCandidate(base, 10000), base + "10000");
}

TEST(BatchNaming, FileNames) {
    EXPECT_EQ(imageFileName("C:\\out\\report.pdf\\Page-03\\", 3, 2, 1, 1, 1),
              "C:\\out\\report.pdf\\Page-03\\Page-03_Image-1.tif");
    EXPECT_EQ(imageFileName("D\\", 3, 2, 10, 2, 0), "D\\Page-03_Image-10.psd");
    EXPECT_EQ(imageFileName("D\\", 7, 1, 1, 2, 1), "D\\Page-7_Image-01.tif");
}

TEST(BatchNaming, SaveFlags) {
    Settings s;
    EXPECT_EQ(batchSaveFlags(s), 3 | kSaveIccProfile);  // IBM PC order, thumbnail, profiles
    s.tiffByteOrder = 5;
    EXPECT_EQ(batchSaveFlags(s), 2 | kSaveIccProfile);
    s.embedThumbnail = 2;  // only 1 means on
    EXPECT_EQ(batchSaveFlags(s), kSaveIccProfile);
    s.embedIccProfile = 2;  // only 1 means on
    EXPECT_EQ(batchSaveFlags(s), 0);
    s.writeAlpha = 1;  // off by default
    EXPECT_EQ(batchSaveFlags(s), kSaveAlpha);
    s.writeAlpha = 2;
    EXPECT_EQ(batchSaveFlags(s), 0);
}

// Compression follows the format the file is written in, whichever save writes it; the batch
// takes the same bits for its own format.
TEST(BatchNaming, ContentFlagsFollowTheFormat) {
    // clang-format off
    struct Case { std::int32_t tiff, psd, icc, alpha, format; SaveFlags flags; };
    const Case cases[] = {
        {0, 0, 1, 0, 1, kSaveIccProfile},
        {1, 1, 1, 0, 1, kSaveIccProfile | compressionFlags(Compression::Deflate)},
        {2, 0, 0, 1, 1, kSaveAlpha | compressionFlags(Compression::Lzw)},
        {3, 1, 0, 0, 1, compressionFlags(Compression::PackBits)},
        {7, 0, 0, 0, 1, 0},  // a value this version does not know: none
        {3, 0, 1, 1, 0, kSaveIccProfile | kSaveAlpha},  // TIFF's choice is not the PSD's
        {0, 1, 0, 1, 0, kSaveAlpha | compressionFlags(Compression::PackBits)},
        {0, 2, 0, 0, 0, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        Settings s;
        s.tiffCompression = c.tiff;
        s.psdCompression = c.psd;
        s.embedIccProfile = c.icc;
        s.writeAlpha = c.alpha;
        s.saveFormat = 1 - c.format;  // the single save's own choice plays no part
        EXPECT_EQ(contentSaveFlags(s, c.format), c.flags) << c.tiff << c.psd << c.format;
        s.outputFormat = c.format;
        s.tiffByteOrder = 1;
        s.embedThumbnail = 0;
        EXPECT_EQ(batchSaveFlags(s), c.flags);
    }
}

}  // namespace
