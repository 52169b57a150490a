/*
 * Lays rectangles out in rows for an atlas. Sizes that cannot fit are rejected first; then an
 * index list is sorted by height, a width is guessed from the total area, and that width is
 * doubled after each failed try until the set fits or the limit is reached. Positions go into the
 * caller's list, whose own order stays unchanged.
 */
#include "content_gen/ShelfPacker.h"

#include "content_gen/ContentError.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace content {

namespace {

int nextPow2(int v) {
    int p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Packs at a fixed width; returns the height used, or -1 when it exceeds maxSide.
int packAtWidth(std::vector<PackRect>& rects, const std::vector<size_t>& order, int width, int padding, int maxSide) {
    int x = 0, y = 0, shelf = 0;
    for (size_t i : order) {
        PackRect& r = rects[i];
        if (r.w == 0 || r.h == 0) {
            r.x = r.y = 0;
            continue;
        }
        // Padding is counted between pictures but not after the last one, so a row may end flush
        // with the width.
        if (x > 0 && x + r.w > width) {
            y += shelf + padding;
            x = 0;
            shelf = 0;
        }
        r.x = x;
        r.y = y;
        x += r.w + padding;
        shelf = std::max(shelf, r.h);
        if (y + shelf > maxSide) return -1;
    }
    return y + shelf;
}

}  // namespace

PackResult shelfPack(std::vector<PackRect>& rects, int padding, int maxSide, const std::string& what) {
    int maxW = 0;
    long long area = 0;
    for (const auto& r : rects) {
        if (r.w < 0 || r.h < 0 || r.w > maxSide || r.h > maxSide)
            throw ContentError(what + ": a picture of " + std::to_string(r.w) + "x" + std::to_string(r.h) +
                               " does not fit in an atlas of at most " + std::to_string(maxSide) + " pixels a side");
        if (r.w == 0 || r.h == 0) continue;
        maxW = std::max(maxW, r.w);
        area += static_cast<long long>(r.w + padding) * (r.h + padding);
    }
    if (area == 0) {
        for (auto& r : rects) r.x = r.y = 0;
        return {0, 0};
    }

    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rects[a].h != rects[b].h) return rects[a].h > rects[b].h;
        return rects[a].w > rects[b].w;
    });

    // Three 30x30 pictures with padding 2 give an area of 3 * 32 * 32 = 3072, so a side of 56 and
    // a width of 64; two fit in a row and the result is 62x62.
    int width = std::max(nextPow2(maxW), nextPow2(static_cast<int>(std::ceil(std::sqrt(double(area))))));
    width = std::min(width, maxSide);
    width = std::max(width, maxW);
    for (;;) {
        int height = packAtWidth(rects, order, width, padding, maxSide);
        if (height >= 0) {
            int usedW = 0;
            for (const auto& r : rects)
                if (r.w > 0 && r.h > 0) usedW = std::max(usedW, r.x + r.w);
            return {usedW, height};
        }
        if (width >= maxSide)
            throw ContentError(what + ": the pictures do not fit in an atlas of " + std::to_string(maxSide) + "x" +
                               std::to_string(maxSide) + "; split them over more sheets");
        // The failed try left positions behind; the next one overwrites them all.
        width = std::min(width * 2, maxSide);
    }
}

}  // namespace content
