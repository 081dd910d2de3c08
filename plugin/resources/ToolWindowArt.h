// The pictures behind the tool window's resources, drawn as character art: one character a
// pixel, one string a row, top row first.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace resources {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;   // width x height x 3
    std::vector<std::uint8_t> rgba;  // cursors only: width x height x 4, alpha 0 transparent
};

// Every bitmap of the tool window with its resource identifier.
std::vector<std::pair<unsigned, Picture>> toolWindowBitmaps();
// The pointing hand of the rows, 32 x 32 with its hot spot at (13, 10).
Picture pointingHandCursor();
constexpr int kHandHotX = 13;
constexpr int kHandHotY = 10;

}  // namespace resources
