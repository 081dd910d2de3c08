// The tool window's bitmaps. The buttons are drawn in the four colours that the system-colour
// mapping of button bitmaps replaces (black, dark grey, light grey, white), so that they follow
// the user's button colours; only the diskette keeps its own navy.
#include <algorithm>
#include <string>

#include "plugin/resources/ResourceIds.h"
#include "plugin/resources/ToolWindowArt.h"

namespace resources {

namespace {

using Art = std::vector<std::string>;

// clang-format off
struct Ink { char code; std::uint8_t r, g, b; };
constexpr Ink kPalette[] = {
    {'K',   0,   0,   0},  // black: button text
    {'G', 128, 128, 128},  // dark grey: button shadow
    {'.', 192, 192, 192},  // light grey: button face
    {'W', 255, 255, 255},  // white: button highlight
    {'N',   0,   0, 128},  // navy: the diskette's body
};

// The caption buttons' symbols, 6 x 5; a blank lets the face show through.
const Art kCross = {
    "KK  KK",
    " KKKK ",
    "  KK  ",
    " KKKK ",
    "KK  KK",
};
const Art kFrameWithTitleBar = {
    "KKKKKK",
    "KKKKKK",
    "K    K",
    "K    K",
    "KKKKKK",
};
const Art kEmptyFrame = {
    "KKKKKK",
    "K    K",
    "K    K",
    "K    K",
    "KKKKKK",
};
const Art kRightTriangle = {
    "  K   ",
    "  KK  ",
    "  KKK ",
    "  KK  ",
    "  K   ",
};

// A 3.5-inch diskette: shutter with its slot on top, label below.
const Art kDiskette = {
    "KKKKKKKKKKKK",
    "KN.....GG.NK",
    "KN.....GG.NK",
    "KN.....GG.NK",
    "KN........NK",
    "KNNNNNNNNNNK",
    "KNWWWWWWWWNK",
    "KNWKKKKKKWNK",
    "KNWWWWWWWWNK",
    "KNWKKKKKKWNK",
    "KNWWWWWWWWNK",
    "KKKKKKKKKKKK",
};

// The picture a row shows in place of a thumbnail: a small landscape in greys.
const Art kLandscape = {
    "KKKKKKKKKKKKKKKKKKK",
    "KWWWWWWWWWWWWWWWWWK",
    "KWWWWWWWWWWWWW..WWK",
    "KWWWWWWWWWWWW....WK",
    "KWWWWWWWWWWWW....WK",
    "KWWWWWGWWWWWWW..WWK",
    "KWWWWGGGWWWWWWWWWWK",
    "KWWWGGGGGWWWWWWWWWK",
    "KWWGGGGGGGWWWGWWWWK",
    "KWGGGGGGGGGWGGGWWWK",
    "KGGGGGGGGGGGGGGGWWK",
    "KGGGGGGGGGGGGGGGGGK",
    "KGGGGGGGGGGGGGGGGGK",
    "KGGGGGGGGGGGGGGGGGK",
    "KKKKKKKKKKKKKKKKKKK",
};
// clang-format on

// A picture under construction, one palette code a pixel.
struct Grid {
    int width, height;
    std::string cells;

    Grid(int w, int h, char fill) : width(w), height(h), cells(static_cast<size_t>(w) * h, fill) {}
    char& at(int x, int y) { return cells[static_cast<size_t>(y) * width + x]; }
    void line(int x0, int y0, int x1, int y1, char c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                at(x, y) = c;
    }
    // Copies the art's non-blank pixels with its top-left corner at (x, y).
    void stamp(const Art& art, int x, int y) {
        for (int row = 0; row < static_cast<int>(art.size()); ++row)
            for (int col = 0; col < static_cast<int>(art[row].size()); ++col)
                if (art[row][col] != ' ')
                    at(x + col, y + row) = art[row][col];
    }
};

// The two-pixel bevel of a raised button: light outside and white inside on the top and left,
// black outside and dark grey inside on the bottom and right.
Grid raised(int w, int h) {
    Grid g(w, h, '.');
    g.line(1, 1, w - 2, 1, 'W');
    g.line(1, 1, 1, h - 2, 'W');
    g.line(1, h - 2, w - 2, h - 2, 'G');
    g.line(w - 2, 1, w - 2, h - 2, 'G');
    g.line(0, h - 1, w - 1, h - 1, 'K');
    g.line(w - 1, 0, w - 1, h - 1, 'K');
    return g;
}

// The same button pressed: black and dark grey on the top and left, white outside on the
// bottom and right.
Grid sunken(int w, int h) {
    Grid g(w, h, '.');
    g.line(0, 0, w - 1, 0, 'K');
    g.line(0, 0, 0, h - 1, 'K');
    g.line(1, 1, w - 2, 1, 'G');
    g.line(1, 1, 1, h - 2, 'G');
    g.line(1, h - 1, w - 1, h - 1, 'W');
    g.line(w - 1, 1, w - 1, h - 1, 'W');
    return g;
}

// A disabled symbol: its dark pixels in dark grey over a white copy one pixel down and right,
// the way disabled buttons are embossed.
void stampEmbossed(Grid& g, const Art& art, int x, int y) {
    auto dark = [&](int row, int col) {
        const char c = art[row][col];
        return c == 'K' || c == 'N' || c == 'G';
    };
    for (int row = 0; row < static_cast<int>(art.size()); ++row)
        for (int col = 0; col < static_cast<int>(art[row].size()); ++col)
            if (dark(row, col))
                g.at(x + col + 1, y + row + 1) = 'W';
    for (int row = 0; row < static_cast<int>(art.size()); ++row)
        for (int col = 0; col < static_cast<int>(art[row].size()); ++col)
            if (dark(row, col))
                g.at(x + col, y + row) = 'G';
}

Picture toRgb(const Grid& g) {
    Picture p;
    p.width = g.width;
    p.height = g.height;
    p.rgb.reserve(g.cells.size() * 3);
    for (char c : g.cells) {
        const Ink* ink = std::find_if(std::begin(kPalette), std::end(kPalette),
                                      [c](const Ink& i) { return i.code == c; });
        p.rgb.insert(p.rgb.end(), {ink->r, ink->g, ink->b});
    }
    return p;
}

// Caption buttons are 10 x 9: the symbol sits inside the bevel and moves down and right by
// one pixel when pressed.
constexpr int kCaptionButtonWidth = 10;
constexpr int kCaptionButtonHeight = 9;

Picture captionButton(const Art& symbol, bool pressed) {
    Grid g = pressed ? sunken(kCaptionButtonWidth, kCaptionButtonHeight)
                     : raised(kCaptionButtonWidth, kCaptionButtonHeight);
    g.stamp(symbol, pressed ? 3 : 2, pressed ? 3 : 2);
    return toRgb(g);
}

// The save button is 30 x 16 with the diskette in the middle.
constexpr int kSaveWidth = 30;
constexpr int kSaveHeight = 16;
constexpr int kDisketteX = (kSaveWidth - 12) / 2;
constexpr int kDisketteY = (kSaveHeight - 12) / 2;

Picture saveButton(int state) {
    if (state == 1) {
        Grid g = sunken(kSaveWidth, kSaveHeight);
        g.stamp(kDiskette, kDisketteX + 1, kDisketteY + 1);
        return toRgb(g);
    }
    Grid g = raised(kSaveWidth, kSaveHeight);
    if (state == 0)
        g.stamp(kDiskette, kDisketteX, kDisketteY);
    else
        stampEmbossed(g, kDiskette, kDisketteX, kDisketteY);
    return toRgb(g);
}

// Alternating black and white pixels.
Picture dotPattern() {
    Grid g(8, 8, 'W');
    for (int y = 0; y < 8; ++y)
        for (int x = (y % 2); x < 8; x += 2)
            g.at(x, y) = 'K';
    return toRgb(g);
}

// 55 x 37: a sunken field with the landscape in its middle.
Picture missingThumbnail() {
    constexpr int w = 55, h = 37;
    Grid g(w, h, '.');
    g.line(0, 0, w - 1, 0, 'G');
    g.line(0, 0, 0, h - 1, 'G');
    g.line(1, h - 1, w - 1, h - 1, 'W');
    g.line(w - 1, 1, w - 1, h - 1, 'W');
    const int artW = static_cast<int>(kLandscape[0].size());
    const int artH = static_cast<int>(kLandscape.size());
    g.stamp(kLandscape, (w - artW) / 2, (h - artH) / 2);
    return toRgb(g);
}

}  // namespace

std::vector<std::pair<unsigned, Picture>> toolWindowBitmaps() {
    // clang-format off
    return {
        {ids::kCloseBitmap,             captionButton(kCross, false)},
        {ids::kClosePressedBitmap,      captionButton(kCross, true)},
        {ids::kRollUpBitmap,            captionButton(kFrameWithTitleBar, false)},
        {ids::kRollUpPressedBitmap,     captionButton(kFrameWithTitleBar, true)},
        {ids::kUnrollBitmap,            captionButton(kEmptyFrame, false)},
        {ids::kUnrollPressedBitmap,     captionButton(kEmptyFrame, true)},
        {ids::kPrefsBitmap,             captionButton(kRightTriangle, false)},
        {ids::kPrefsPressedBitmap,      captionButton(kRightTriangle, true)},
        {ids::kSaveBitmap,              saveButton(0)},
        {ids::kSavePressedBitmap,       saveButton(1)},
        {ids::kSaveDisabledBitmap,      saveButton(2)},
        {ids::kDotPatternBitmap,        dotPattern()},
        {ids::kMissingThumbnailBitmap,  missingThumbnail()},
    };
    // clang-format on
}

}  // namespace resources
