// The shelf packer places every rectangle inside the atlas without overlap.

#include "content_gen/ContentError.h"
#include "content_gen/ShelfPacker.h"

#include <gtest/gtest.h>

using content::PackRect;
using content::shelfPack;

namespace {

// Compares each pair of non-empty rectangles once, since j starts past i, so a failure names the
// lower index first.
void expectValid(const std::vector<PackRect>& rects, const content::PackResult& r, int padding) {
    for (size_t i = 0; i < rects.size(); ++i) {
        const PackRect& a = rects[i];
        // An empty rectangle covers no pixels, so its position is left unchecked.
        if (a.w == 0 || a.h == 0) continue;
        EXPECT_TRUE(a.x >= 0 && a.y >= 0 && a.x + a.w <= r.width && a.y + a.h <= r.height) << "rect " << i;
        for (size_t j = i + 1; j < rects.size(); ++j) {
            const PackRect& b = rects[j];
            if (b.w == 0 || b.h == 0) continue;
            // A gap on one axis is enough. With padding 2, a rectangle at x 0 and 30 wide needs
            // its right neighbour at x 32 or more.
            bool apart = a.x + a.w + padding <= b.x || b.x + b.w + padding <= a.x || a.y + a.h + padding <= b.y ||
                         b.y + b.h + padding <= a.y;
            EXPECT_TRUE(apart) << "rects " << i << " and " << j;
        }
    }
}

}  // namespace

TEST(ShelfPacker, MixedSizesFitApartWithPadding) {
    std::vector<PackRect> rects;
    // Tall, wide, tiny, empty and many alike: the shapes the manifests hold.
    rects.push_back({30, 300});
    rects.push_back({900, 20});
    rects.push_back({1, 1});
    rects.push_back({0, 0});
    // The remainders spread the sizes without randomness: widths 20 to 199, heights 16 to 135; i =
    // 5 gives 25 x 41.
    for (int i = 0; i < 150; ++i) rects.push_back({20 + (i * 37) % 180, 16 + (i * 53) % 120});
    content::PackResult r = shelfPack(rects, 2, 4096, "test");
    expectValid(rects, r, 2);
    // Shelves should not waste most of the atlas.
    long long used = 0;
    for (const auto& p : rects) used += static_cast<long long>(p.w) * p.h;
    EXPECT_GT(double(used) / (double(r.width) * r.height), 0.5);
}

TEST(ShelfPacker, WidensWhenTheShelvesRunOutOfHeight) {
    // With padding, 4096 holds eight shelves of 500 (4014), so 40 squares need five per shelf, a
    // width of at least 2508.
    std::vector<PackRect> rects(40, PackRect{500, 500});
    content::PackResult r = shelfPack(rects, 2, 4096, "test");
    expectValid(rects, r, 2);
    EXPECT_LE(r.height, 4096);
}

TEST(ShelfPacker, TooLargeIsAnErrorNamingTheSheet) {
    std::vector<PackRect> one{{5000, 10}};
    try {
        shelfPack(one, 2, 4096, "ui/huge.plist");
        // Reached only when nothing was thrown.
        FAIL();
    } catch (const content::ContentError& e) {
        EXPECT_NE(std::string(e.what()).find("ui/huge.plist"), std::string::npos);
    }
    // Each square fits alone, but a 4096 square holds only 4 x 4 of them.
    std::vector<PackRect> many(80, PackRect{1000, 1000});
    EXPECT_THROW(shelfPack(many, 2, 4096, "ui/many.plist"), content::ContentError);
}

TEST(ShelfPacker, NothingToPackGivesAnEmptyAtlas) {
    std::vector<PackRect> none;
    content::PackResult r = shelfPack(none, 2, 4096, "test");
    EXPECT_EQ(r.width, 0);
    EXPECT_EQ(r.height, 0);
}
