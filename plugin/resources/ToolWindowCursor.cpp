// The pointing hand the rows of the thumbnail panel show: a white hand outlined in black, its
// index finger's tip on the hot spot.
#include <string>

#include "plugin/resources/ToolWindowArt.h"

namespace resources {

namespace {

constexpr int kSize = 32;
// Where the art's top-left corner goes, so that the finger tip (column 5 of the top row) lands
// on the hot spot.
constexpr int kArtX = kHandHotX - 5;
constexpr int kArtY = kHandHotY;

// clang-format off
// K black, W white, blank transparent.
const char* const kHand[] = {
    "     KK          ",
    "    KWWK         ",
    "    KWWK         ",
    "    KWWK         ",
    "    KWWK         ",
    "    KWWKKK       ",
    "    KWWKWWKKK    ",
    "    KWWKWWKWWKK  ",
    " KK KWWKWWKWWKWK ",
    "KWWKKWWWWWWWWKWWK",
    "KWWWKWWWWWWWWWWWK",
    " KWWWWWWWWWWWWWWK",
    "  KWWWWWWWWWWWWWK",
    "  KWWWWWWWWWWWWWK",
    "   KWWWWWWWWWWWWK",
    "   KWWWWWWWWWWWK ",
    "    KWWWWWWWWWWK ",
    "    KWWWWWWWWWK  ",
    "     KWWWWWWWWK  ",
    "     KWWWWWWWWK  ",
    "     KKKKKKKKKK  ",
};
// clang-format on

}  // namespace

Picture pointingHandCursor() {
    Picture p;
    p.width = kSize;
    p.height = kSize;
    p.rgba.assign(static_cast<size_t>(kSize) * kSize * 4, 0);
    int row = 0;
    for (const char* line : kHand) {
        for (int col = 0; line[col] != '\0'; ++col) {
            const char c = line[col];
            if (c == ' ')
                continue;
            const std::uint8_t v = c == 'W' ? 255 : 0;
            std::uint8_t* px =
                &p.rgba[(static_cast<size_t>(kArtY + row) * kSize + kArtX + col) * 4];
            px[0] = px[1] = px[2] = v;
            px[3] = 255;
        }
        ++row;
    }
    return p;
}

}  // namespace resources
