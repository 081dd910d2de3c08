// The info strip's texts for the row the user selects: pixel size, resolution and the colour
// model, with 1-bit gray shown as Bitmap; and a snapshot of a filled list.
#include "ToolWindowFixture.h"

namespace toolwindowtest {
namespace {

struct Shown {
    const char* what;
    testsupport::ImageSpec image;
    std::string matrix;
    const char* width;
    const char* height;
    const char* xResolution;
    const char* yResolution;
    const char* color;
};

class InfoPanelTest : public ToolWindowTest {};

TEST_F(InfoPanelTest, TheSelectedRowsImageIsDescribed) {
    const std::string separation =
        "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 "
        "0 1] /N 1 >>]";
    // clang-format off
    const Shown cases[] = {
        // 640 × 480 over 307.2 × 230.4 points: 150 pixels per inch both ways.
        {"RGB",        samplesImage(640, 480, "/DeviceRGB", 3), "307.2 0 0 230.4 10 10",
                       "640 pix", "480 pix", "150 dpi", "150 dpi", "RGB"},
        {"gray 8-bit", samplesImage(72, 36), "72 0 0 72 10 300",
                       "72 pix", "36 pix", "72 dpi", "36 dpi", "Grayscale"},
        {"gray 1-bit", bitImage(16, 8, "/DeviceGray"), "16 0 0 8 10 400",
                       "16 pix", "8 pix", "72 dpi", "72 dpi", "Bitmap"},
        {"stencil",    bitImage(16, 8, ""), "16 0 0 8 40 400",
                       "16 pix", "8 pix", "72 dpi", "72 dpi", "Bitmap"},
        {"separation", bitImage(16, 8, separation), "16 0 0 8 70 400",
                       "16 pix", "8 pix", "72 dpi", "72 dpi", "Bitmap"},
        {"indexed",    bitImage(16, 8, "[/Indexed /DeviceRGB 1 <FF000000FF00>]"), "8 0 0 4 100 400",
                       "16 pix", "8 pix", "144 dpi", "144 dpi", "Indexed RGB"},
    };
    // clang-format on
    PageRecipe page;
    for (const Shown& c : cases) {
        page.images.push_back({c.image, c.matrix});
    }
    settings().toolWindowRect.bottom = 500;  // every row in view
    open(writePdf(dir_.file("info.pdf"), {page}));
    window_.refresh();
    ASSERT_EQ(window_.thumbnailPanel.cells.size(), std::size(cases));
    ImageInfoPanel& info = window_.infoPanel;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (i > 0) {
            clickRow(static_cast<int>(i));
        }
        const Shown& c = cases[i];
        EXPECT_EQ(window_.thumbnailPanel.selectedIndex, i);
        EXPECT_EQ(info.widthText, c.width) << c.what;
        EXPECT_EQ(info.heightText, c.height) << c.what;
        EXPECT_EQ(info.xResolutionText, c.xResolution) << c.what;
        EXPECT_EQ(info.yResolutionText, c.yResolution) << c.what;
        EXPECT_EQ(info.colorText, c.color) << c.what;
    }

    // Back to the first row: a look at the list with a thumbnail row selected.
    clickRow(0);
    ASSERT_EQ(info.colorText, "RGB");
    desktop::SaveWindowPng(window_.m_hWnd,
                           std::string(TOOLWINDOW_ARTIFACT_DIR) + "/filled_panel.png");

    window_.clearPanel();
    EXPECT_EQ(info.widthText, "");
    EXPECT_EQ(info.colorText, "");
}

// The labels stay when the texts go; the values are drawn only while an image is selected.
TEST_F(InfoPanelTest, AnEmptiedStripKeepsItsLabels) {
    PageRecipe page;
    page.images.push_back({samplesImage(640, 480, "/DeviceRGB", 3), "307.2 0 0 230.4 10 10"});
    open(writePdf(dir_.file("labels.pdf"), {page}));
    window_.refresh();
    RECT strip{};
    window_.infoPanel.GetWindowRect(&strip);
    auto inkIn = [&](int x0, int x1, int y0, int y1) {
        const COLORREF face = GetSysColor(COLOR_BTNFACE);
        const COLORREF menu = GetSysColor(COLOR_MENU);
        int ink = 0;
        for (int y = strip.top + y0; y < strip.top + y1; ++y) {
            for (int x = strip.left + x0; x < strip.left + x1; ++x) {
                const COLORREF p = desktop::ScreenPixel(x, y);
                ink += p != face && p != menu;
            }
        }
        return ink;
    };
    EXPECT_GT(inkIn(39, 80, 4, 14), 0);  // "640 pix"
    window_.clearPanel();
    EXPECT_EQ(inkIn(39, 80, 4, 14), 0);
    EXPECT_GT(inkIn(7, 36, 4, 14), 0);   // "Width:"
    EXPECT_GT(inkIn(4, 36, 17, 27), 0);  // "Height:"
    EXPECT_GT(inkIn(9, 36, 30, 40), 0);  // "Color:"
}

// With thumbnails not shown, every row carries the missing-thumbnail picture instead.
TEST_F(InfoPanelTest, RowsWithoutThumbnailsShowThePlaceholder) {
    settings().thumbnailMode = 1;
    PageRecipe page;
    page.images.push_back({samplesImage(64, 64), "64 0 0 64 10 10"});
    page.images.push_back({samplesImage(64, 64), "64 0 0 64 100 10"});
    open(writePdf(dir_.file("placeholders.pdf"), {page}));
    window_.refresh();
    ASSERT_EQ(window_.thumbnailPanel.cells.size(), 2u);
    desktop::SaveWindowPng(window_.m_hWnd,
                           std::string(TOOLWINDOW_ARTIFACT_DIR) + "/placeholders.png");
    // The unselected row's body is the highlight colour except where the picture stands.
    RECT row{};
    window_.thumbnailPanel.cells[1]->GetWindowRect(&row);
    const COLORREF body = GetSysColor(COLOR_BTNHIGHLIGHT);
    int picture = 0;
    for (int y = row.top + 4; y < row.top + 40; ++y) {
        for (int x = row.left + 37; x < row.left + 92; ++x) {
            picture += desktop::ScreenPixel(x, y) != body;
        }
    }
    EXPECT_GT(picture, 100);
    EXPECT_EQ(desktop::ScreenPixel(row.left + 120, row.top + 20), body);
}

}  // namespace
}  // namespace toolwindowtest
