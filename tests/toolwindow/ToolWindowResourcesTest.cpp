// The bitmaps and the cursor the plug-in registers under its module: the sizes the layout and
// the drawing assume, and the cursor's hot spot.
#include "ToolWindowHost.h"
#include "platform/win/WinGdi.h"

namespace {

class ToolWindowResources : public ToolWindowHost {
  protected:
    HINSTANCE module() const {
        return reinterpret_cast<HINSTANCE>(loader.plugins().front().module);
    }
};

TEST_F(ToolWindowResources, EveryBitmapHasTheSizeItIsDrawnAt) {
    struct Expected {
        UINT id;
        LONG width, height;
    };
    // clang-format off
    const Expected expected[] = {
        {121, 10,  9}, {108, 10,  9},   // close
        {110, 10,  9}, {123, 10,  9},   // roll up
        {109, 10,  9}, {122, 10,  9},   // unroll
        {130, 10,  9}, {129, 10,  9},   // preferences
        {116, 30, 16}, {117, 30, 16}, {118, 30, 16},  // save: normal, pressed, disabled
        {120,  8,  8},                  // dot pattern
        {131, 55, 37},                  // missing thumbnail
    };
    // clang-format on
    for (const Expected& e : expected) {
        HBITMAP b = LoadBitmapA(module(), MAKEINTRESOURCE(e.id));
        ASSERT_NE(b, nullptr) << e.id;
        BITMAP info{};
        GetObjectA(b, sizeof info, &info);
        EXPECT_EQ(info.bmWidth, e.width) << e.id;
        EXPECT_EQ(info.bmHeight, e.height) << e.id;
        DeleteObject(b);
    }
}

TEST_F(ToolWindowResources, PointingHandHasItsHotSpotOnTheFingerTip) {
    const CursorInfo* hand = DescribeCursor(LoadCursorA(module(), MAKEINTRESOURCE(123)));
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->width, 32);
    EXPECT_EQ(hand->height, 32);
    EXPECT_EQ(hand->hotX, 13);
    EXPECT_EQ(hand->hotY, 10);
    // Opaque at the hot spot, transparent above it.
    auto alpha = [hand](int x, int y) { return hand->rgba[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(13, 10), 255);
    EXPECT_EQ(alpha(13, 9), 0);
}

}  // namespace
