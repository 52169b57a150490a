#pragma once

#include <string>
#include <vector>

namespace content {

struct PackRect {
    int w = 0, h = 0;  // size wanted (0 x 0 is allowed and placed at 0,0)
    int x = 0, y = 0;  // placed position, top-left, y down
};

struct PackResult {
    int width = 0, height = 0;
};

// Places the rectangles on shelves: tallest first, left to right, a new shelf
// when the row is full. `padding` pixels are kept free between rectangles.
// The atlas width is a power of two sized for a roughly square result; the
// height is what the shelves use. Throws ContentError (naming `what`) when a
// rectangle or the whole set does not fit in maxSide x maxSide.
PackResult shelfPack(std::vector<PackRect>& rects, int padding, int maxSide, const std::string& what);

}  // namespace content
