// Page trees that do not account for the file's pages: the pages are found from the page
// objects themselves; a file with none at all does not open. The files are written by hand with
// exact xref tables: what is broken is only what the objects say.
#include <gtest/gtest.h>

#include "tests/viewer/ViewerTestUtil.h"

namespace {

using testsupport::TempDir;
using viewer::pdf::PdfDocument;
using viewer::pdf::PdfError;
using viewertest::handWrittenPdf;

// A page told apart from the others by its width.
std::string page(int width, const std::string& parent = "/Parent 2 0 R") {
    // The box starts at 0, so the difference x1 - x0 read back through pageBox() is the number
    // passed in here. There is no /Contents entry: such a page must still load.
    return "<< /Type /Page " + parent + " /MediaBox [0 0 " + std::to_string(width) + " 100] >>";
}

// Object numbers follow the position in a case's list: this string is object 1, the entry after it
// object 2, the third entry 3 0 R. Inserting an entry shifts the numbers that /Kids and /Parent
// refer to.
const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

struct TreeCase {
    const char* name;
    std::vector<std::string> objects;
    std::vector<int> widths;  // the pages found, in order
};

class BrokenPageTree : public ::testing::TestWithParam<TreeCase> {};

TEST_P(BrokenPageTree, FindsThePagesTheFileHolds) {
    TempDir dir;
    auto file = dir.file("tree.pdf");
    testsupport::writeFileBytes(file, handWrittenPdf(GetParam().objects));
    auto doc = PdfDocument::open(file.string());
    std::vector<int> widths;
    for (int i = 0; i < doc->pageCount(); ++i) {
        auto box = doc->pageBox(i);
        // Comparing the collected widths as one vector catches a missing page, an extra one and a
        // wrong order alike.
        widths.push_back(static_cast<int>(box.x1 - box.x0));
        EXPECT_NO_THROW(doc->loadContent(i));
    }
    EXPECT_EQ(widths, GetParam().widths);
}

// Where /Kids still leads to both pages, its order wins: [4 0 R 3 0 R] gives 200 before 100 even
// with /Count 0. Where it misses a page, object order decides: with [3 0 R 9 0 R] there is no
// object 9, and page 4 is found only as an object, giving 100, 200. The cycle case must end and
// count its page once.
INSTANTIATE_TEST_SUITE_P(
    Trees, BrokenPageTree,
    ::testing::Values(
        TreeCase{
            "SoundTreeKeepsItsOrder",
            {kCatalog, "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 2 >>", page(100), page(200)},
            {200, 100}},
        TreeCase{
            "KidsPointingAtNothing",
            {kCatalog, "<< /Type /Pages /Kids [3 0 R 9 0 R] /Count 2 >>", page(100), page(200)},
            {100, 200}},
        TreeCase{
            "CountZeroOverRealPagesKeepsTheTreeOrder",
            {kCatalog, "<< /Type /Pages /Kids [4 0 R 3 0 R] /Count 0 >>", page(100), page(200)},
            {200, 100}},
        TreeCase{
            "CountBeyondTheLeaves",
            {kCatalog, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 7 >>", page(100), page(200)},
            {100, 200}},
        TreeCase{"NestedNodeWithAWrongCount",
                 {kCatalog, "<< /Type /Pages /Kids [5 0 R 3 0 R] /Count 2 >>", page(100),
                  page(200, "/Parent 5 0 R"), "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] >>"},
                 {200, 100}},
        TreeCase{
            "NoPageTreeAtAll", {"<< /Type /Catalog >>", page(100, ""), page(200, "")}, {100, 200}},
        TreeCase{"TreeOfAnotherType",
                 {kCatalog, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>", page(100, ""),
                  page(200, "")},
                 {100, 200}},
        TreeCase{"KidsCycle",
                 {kCatalog, "<< /Type /Pages /Kids [2 0 R 3 0 R] /Count 1 >>", page(100)},
                 {100}},
        TreeCase{"ANonPageAmongTheKids",
                 {kCatalog, "<< /Type /Pages /Kids [3 0 R 5 0 R] /Count 2 >>", page(100), page(200),
                  "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"},
                 {100, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BrokenPageTree, ADocumentWithoutPagesDoesNotOpen) {
    // None of these files holds a /Type /Page object, so looking past the tree finds nothing
    // either. The second one points at object 7 in a file of two objects.
    const std::vector<std::vector<std::string>> files = {
        {kCatalog, "<< /Type /Pages /Kids [] /Count 0 >>"},
        {kCatalog, "<< /Type /Pages /Kids [7 0 R] /Count 1 >>"},
        {"<< /Type /Catalog >>", "<< /Producer (nothing here) >>"},
    };
    TempDir dir;
    for (std::size_t i = 0; i < files.size(); ++i) {
        // The name is the same in each round, so the write has to replace the previous round's
        // file.
        auto file = dir.file("empty.pdf");
        testsupport::writeFileBytes(file, handWrittenPdf(files[i]));
        // The message is checked as well as the type, so the exception is caught by hand; the
        // failure after open() covers the case where nothing is thrown.
        try {
            PdfDocument::open(file.string());
            ADD_FAILURE() << "file " << i << " opened";
        } catch (const PdfError& e) {
            EXPECT_NE(std::string(e.what()).find("has no pages"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
