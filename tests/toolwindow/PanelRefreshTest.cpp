// Filling the list from the page in view on the real host: the rows' thumbnail sizes, the
// size-limit rule, the display rule taking effect at the next page, the cost of a tick on an
// unchanged page, and the page content the rows' images point into.
#include "HostCallSpy.h"
#include "ToolWindowFixture.h"

// Compared and printed where gtest looks for them: beside the type.
static bool operator==(const ThumbnailSize& a, const ThumbnailSize& b) {
    return a.width == b.width && a.height == b.height;
}
[[maybe_unused]] static void PrintTo(const ThumbnailSize& s, std::ostream* os) {
    *os << s.width << "x" << s.height;
}

namespace toolwindowtest {
namespace {

using testsupport::ImageSpec;

class PanelRefreshTest : public ToolWindowTest {
  protected:
    std::vector<ThumbnailSize> rowSizes() const {
        std::vector<ThumbnailSize> sizes;
        for (const ThumbnailCell* cell : window_.thumbnailPanel.cells) {
            sizes.push_back({cell->thumbWidth, cell->thumbHeight});
        }
        return sizes;
    }
};

TEST_F(PanelRefreshTest, RowsShowThumbnailsSizedAfterTheirImages) {
    // clang-format off
    struct Case { int w, h; ThumbnailSize shown; };
    const Case cases[] = {
        {400, 100,  {72, 18}},
        {100, 400,  {9, 36}},
        {1,   1000, {1, 36}},
        {199, 100,  {71, 36}},
    };
    // clang-format on
    PageRecipe page;
    for (const Case& c : cases) {
        page.images.push_back({samplesImage(c.w, c.h), "100 0 0 100 10 10"});
    }
    open(writePdf(dir_.file("sizes.pdf"), {page}));
    window_.refresh();

    ASSERT_EQ(window_.thumbnailPanel.cells.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const ThumbnailCell& cell = *window_.thumbnailPanel.cells[i];
        EXPECT_EQ((ThumbnailSize{cell.thumbWidth, cell.thumbHeight}), cases[i].shown)
            << "row " << i;
        // Rendered after the walk, from elements of the content still held.
        EXPECT_EQ(cell.rgb.size(), std::size_t(cases[i].shown.width) * cases[i].shown.height * 3);
        EXPECT_EQ(cell.label, std::to_string(i + 1));
    }
    EXPECT_TRUE(window_.thumbnailPanel.cells[0]->selected);
    EXPECT_EQ(window_.infoPanel.widthText, "400 pix");
}

// The rule decides from the host's data length: RGB 319 × 107 is 100 × 1024 − 1 bytes, gray
// 1024 × 100 exactly 100 × 1024.
TEST_F(PanelRefreshTest, TheSizeLimitIsStrictAndZeroShowsNone) {
    PageRecipe page;
    page.images.push_back({samplesImage(319, 107, "/DeviceRGB", 3), "100 0 0 100 10 10"});
    page.images.push_back({samplesImage(1024, 100), "100 0 0 100 10 200"});
    const std::string pdf = writePdf(dir_.file("limit.pdf"), {page});
    // clang-format off
    struct Case { std::int32_t limit, unit; bool first, second; };
    const Case cases[] = {
        {100, 0, true,  false},
        {101, 0, true,  true},
        {0,   0, false, false},
        {1,   1, true,  true},   // both under one MB
        {0,   1, false, false},
        {-5,  0, false, false},
    };
    // clang-format on
    open(pdf);
    for (const Case& c : cases) {
        settings().thumbnailMode = 2;
        settings().thumbnailSizeLimit = c.limit;
        settings().thumbnailSizeUnit = c.unit;
        window_.clearPanel();
        window_.refresh();
        const std::vector<ThumbnailSize> sizes = rowSizes();
        ASSERT_EQ(sizes.size(), 2u);
        EXPECT_EQ(sizes[0].width != 0, c.first) << "limit " << c.limit << " unit " << c.unit;
        EXPECT_EQ(sizes[1].width != 0, c.second) << "limit " << c.limit << " unit " << c.unit;
    }
}

TEST_F(PanelRefreshTest, TheDisplayRuleAppliesFromTheNextPageChange) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("rule.pdf"), {page, page}));
    window_.refresh();
    ASSERT_EQ(rowSizes(), (std::vector<ThumbnailSize>{{36, 36}}));

    settings().thumbnailMode = 1;
    window_.refresh();
    EXPECT_EQ(rowSizes(), (std::vector<ThumbnailSize>{{36, 36}}));
    EXPECT_FALSE(window_.thumbnailPanel.cells[0]->rgb.empty());

    host_->app().setCurrentPage(1);
    window_.refresh();
    EXPECT_EQ(rowSizes(), (std::vector<ThumbnailSize>{{0, 0}}));
}

TEST_F(PanelRefreshTest, ATickOnAnUnchangedPageAsksTheHostThreeThings) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("ticks.pdf"), {page}));
    HostCallSpy spy;
    window_.refresh();
    EXPECT_GT(HostCallSpy::calls().size(), 3u);
    for (int tick = 0; tick < 3; ++tick) {
        HostCallSpy::clear();
        window_.refresh();
        const std::vector<std::string> expected = {"AVAppGetActiveDoc", "AVDocGetPageView",
                                                   "AVPageViewGetPage"};
        EXPECT_EQ(HostCallSpy::calls(), expected);
    }
}

TEST_F(PanelRefreshTest, APageWithoutImagesEmptiesEverything) {
    PageRecipe withImages;
    withImages.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("empty.pdf"), {withImages, PageRecipe{}}));
    window_.refresh();
    ASSERT_EQ(window_.thumbnailPanel.cells.size(), 1u);
    EXPECT_TRUE(window_.saveButton.IsWindowEnabled());

    host_->app().setCurrentPage(1);
    window_.refresh();
    EXPECT_FALSE(window_.saveButton.IsWindowEnabled());
    EXPECT_TRUE(window_.pageImages.empty());
    EXPECT_TRUE(window_.thumbnailPanel.cells.empty());
    EXPECT_FALSE(window_.thumbnailPanel.scrollEnabled);
    EXPECT_EQ(window_.infoPanel.widthText, "");
    EXPECT_EQ(window_.infoPanel.heightText, "");
    EXPECT_EQ(window_.infoPanel.xResolutionText, "");
    EXPECT_EQ(window_.infoPanel.yResolutionText, "");
    EXPECT_EQ(window_.infoPanel.colorText, "");
    EXPECT_EQ(pageRecord(1).contentRefs, 0);  // nothing of an empty page is kept
}

// The rows' images are elements of the page's content: it stays acquired while they are
// shown, and is given back when the list is emptied or refilled.
TEST_F(PanelRefreshTest, ThePageContentIsHeldWhileItsImagesAreListed) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("held.pdf"), {page, page}));
    window_.refresh();
    EXPECT_EQ(pageRecord(0).contentRefs, 1);
    EXPECT_EQ(pageRecord(0).refs, 1);

    host_->app().setCurrentPage(1);
    window_.refresh();
    EXPECT_EQ(pageRecord(0).contentRefs, 0);
    EXPECT_EQ(pageRecord(0).refs, 0);
    EXPECT_EQ(pageRecord(1).contentRefs, 1);

    window_.clearPanel();
    EXPECT_EQ(pageRecord(1).contentRefs, 0);
    EXPECT_EQ(pageRecord(1).refs, 0);
    EXPECT_EQ(window_.lastPage, nullptr);
}

// The frame's timer drives the refresh; rolled up, a tick on another page empties the list,
// and after unrolling the next tick fills it for the page then in view.
TEST_F(PanelRefreshTest, TicksFollowThePageAndARolledUpWindowIsEmptied) {
    PageRecipe one, two;
    one.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    two.images = {one.images[0], one.images[0]};
    open(writePdf(dir_.file("ticks.pdf"), {one, two}));
    desktop::AdvanceClock(300);
    EXPECT_EQ(window_.thumbnailPanel.cells.size(), 1u);

    window_.toggleCollapsed();
    desktop::AdvanceClock(300);
    EXPECT_EQ(window_.thumbnailPanel.cells.size(), 1u);  // same page: kept, hidden
    host_->app().setCurrentPage(1);
    desktop::AdvanceClock(300);
    EXPECT_TRUE(window_.thumbnailPanel.cells.empty());
    EXPECT_EQ(pageRecord(0).contentRefs, 0);

    window_.toggleCollapsed();
    desktop::AdvanceClock(300);
    EXPECT_EQ(window_.thumbnailPanel.cells.size(), 2u);
}

// Sizes from the PDF are not to be believed: an image claiming two billion pixels a side with
// a few bytes of data, and one whose data are not Flate at all, cost the list nothing but
// their thumbnails.
TEST_F(PanelRefreshTest, AbsurdAndDamagedImagesLeaveTheRestOfTheListIntact) {
    testsupport::PdfBuilder pdf;
    const std::string good = pdf.addImage(samplesImage(40, 40));
    const std::string huge = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 2000000000 /Height 2000000000 "
        "/ColorSpace /DeviceRGB /BitsPerComponent 8 >>",
        "abc");
    const std::string damaged = pdf.addStream(
        "<< /Type /XObject /Subtype /Image /Width 30 /Height 30 /ColorSpace /DeviceGray "
        "/BitsPerComponent 8 /Filter /FlateDecode >>",
        "this is not deflated");
    pdf.addPage(
        "q 10 0 0 10 0 0 cm /A Do Q q 10 0 0 10 20 0 cm /B Do Q q 10 0 0 10 40 0 cm /C Do Q",
        testsupport::resources({{"A", good}, {"B", huge}, {"C", damaged}}));
    pdf.save(dir_.file("hostile.pdf"));
    open(dir_.file("hostile.pdf").string());
    window_.refresh();
    ASSERT_FALSE(window_.pageImages.empty());
    EXPECT_EQ(window_.pageImages.size(), window_.thumbnailPanel.cells.size());
    EXPECT_EQ(window_.infoPanel.widthText, "40 pix");
    EXPECT_FALSE(window_.thumbnailPanel.cells[0]->rgb.empty());
    for (std::size_t i = 1; i < window_.thumbnailPanel.cells.size(); ++i) {
        clickRow(static_cast<int>(i));
        EXPECT_EQ(window_.thumbnailPanel.selectedIndex, i);
    }
}

// A window that goes down with its owner (the host quitting) keeps no element of the page,
// so nothing stale is released into whatever document the next opening finds.
TEST_F(PanelRefreshTest, AWindowDestroyedWithItsOwnerKeepsNoImages) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("owner.pdf"), {page}));
    window_.refresh();
    ASSERT_FALSE(window_.pageImages.empty());
    window_.DestroyWindow();
    EXPECT_TRUE(window_.pageImages.empty());
    EXPECT_EQ(window_.lastPage, nullptr);
    host_->app().closeDocument();
    window_.create(host_->app().mainWindow());
    window_.refresh();  // no document: nothing held is touched
    EXPECT_TRUE(window_.pageImages.empty());
}

// The wheel over a row reaches the list through the tool window: one row per notch.
TEST_F(PanelRefreshTest, TheWheelOverARowScrollsTheList) {
    PageRecipe page;
    for (int i = 0; i < 10; ++i) {
        page.images.push_back({samplesImage(20, 20), "20 0 0 20 10 10"});
    }
    open(writePdf(dir_.file("wheel.pdf"), {page}));
    window_.refresh();
    RECT row{};
    window_.thumbnailPanel.cells[1]->GetWindowRect(&row);
    user::Wheel(POINT{row.left + 60, row.top + 20}, -120);
    EXPECT_EQ(window_.thumbnailPanel.scrollOffset, 43);
    user::Wheel(POINT{row.left + 60, row.top + 20}, 120);
    EXPECT_EQ(window_.thumbnailPanel.scrollOffset, 0);
}

// The user scrolls down, then drags the grip until every row fits: the first row is back at
// the top and the scroll bar is off.
TEST_F(PanelRefreshTest, EnlargingTheWindowAfterScrollingShowsTheFirstRow) {
    PageRecipe page;
    for (int i = 0; i < 10; ++i) {
        page.images.push_back({samplesImage(20, 20), "20 0 0 20 10 10"});
    }
    open(writePdf(dir_.file("enlarge.pdf"), {page}));
    window_.refresh();
    ThumbnailPanel& panel = window_.thumbnailPanel;
    RECT row{};
    panel.cells[1]->GetWindowRect(&row);
    for (int notch = 0; notch < 3; ++notch) {
        user::Wheel(POINT{row.left + 60, row.top + 20}, -120);
    }
    ASSERT_EQ(panel.scrollOffset, 129);

    RECT frame{};
    window_.GetWindowRect(&frame);
    const POINT grip{frame.right - frame.left - 6, frame.bottom - frame.top - 6};
    user::Drag(window_.m_hWnd, grip, POINT{grip.x, grip.y + 300});
    desktop::PumpMessages();

    RECT client{};
    panel.GetClientRect(&client);
    ASSERT_GE(client.bottom, panel.contentHeight);
    EXPECT_EQ(panel.scrollOffset, 0);
    EXPECT_FALSE(panel.scrollEnabled);
    RECT first{};
    panel.cells[0]->GetWindowRect(&first);
    panel.ScreenToClient(&first);
    EXPECT_EQ(first.top, -1);
}

// A document closed under a filled list took its pages with it: the next tick empties the
// list without touching them.
TEST_F(PanelRefreshTest, ADocumentClosedUnderTheListIsForgotten) {
    PageRecipe page;
    page.images.push_back({samplesImage(40, 40), "100 0 0 100 10 10"});
    open(writePdf(dir_.file("closed.pdf"), {page}));
    window_.refresh();
    host_->app().closeDocument();
    window_.saveSelectedImage();
    window_.locateSelectedImage();
    window_.refresh();
    EXPECT_TRUE(window_.pageImages.empty());
    EXPECT_TRUE(window_.thumbnailPanel.cells.empty());
    EXPECT_EQ(window_.lastPage, nullptr);
}

}  // namespace
}  // namespace toolwindowtest
