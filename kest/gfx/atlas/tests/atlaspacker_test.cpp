#include "kest/gfx/atlas/atlaspacker.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kest;

namespace {

bool Overlap(const CAtlasPlace& a, const CAtlasPlace& b)
{
    return a.page == b.page && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Every place inside its page and apart from every other.
void ExpectApart(const CAtlasPacker& packer, const std::vector<CAtlasPlace>& places)
{
    for (size_t i = 0; i < places.size(); ++i) {
        const CAtlasPlace& a = places[i];
        ASSERT_TRUE(a.IsPlaced()) << i;
        EXPECT_GE(a.x, 0);
        EXPECT_GE(a.y, 0);
        EXPECT_LE(a.x + a.w, packer.GetPageWidth()) << i;
        EXPECT_LE(a.y + a.h, packer.GetPageHeight()) << i;
        for (size_t j = i + 1; j < places.size(); ++j) ASSERT_FALSE(Overlap(a, places[j])) << i << " and " << j;
    }
}

TEST(AtlasPackerTest, ImagesOfOneSizeFillPagesRowByRow)
{
    struct CCase
    {
        int w, h, perPage;
    } cases[] = {
        {68, 68, 15 * 15},   // 64 x 64 images with their padding
        {260, 260, 3 * 3},   // the largest images kept in a page
        {1024, 1024, 1},     // a whole page
        {10, 300, 102 * 3},
    };
    for (const CCase& c : cases) {
        CAtlasPacker packer(1024, 1024);
        std::vector<CAtlasPlace> places;
        for (int i = 0; i < c.perPage + 1; ++i) places.push_back(packer.Place(c.w, c.h));
        ExpectApart(packer, places);
        EXPECT_EQ(packer.CountPlaces(0), c.perPage) << c.w << " x " << c.h;
        EXPECT_EQ(places.back().page, 1) << c.w << " x " << c.h;
        EXPECT_EQ(places.back().x, 0);
        EXPECT_EQ(places.back().y, 0);
    }
}

TEST(AtlasPackerTest, RectanglesThatCannotBePlaced)
{
    CAtlasPacker packer(256, 128);
    for (const CAtlasPlace& place : {packer.Place(0, 5), packer.Place(5, -1), packer.Place(257, 10),
                                     packer.Place(10, 129)})
        EXPECT_FALSE(place.IsPlaced());
    EXPECT_EQ(packer.GetPageCount(), 0);
    EXPECT_TRUE(packer.Place(256, 128).IsPlaced());
}

// A freed place goes to the next image that fits it; a page whose last
// image is gone says so and starts over.
TEST(AtlasPackerTest, FreedPlacesAreTakenAgainAndEmptyPagesStartOver)
{
    CAtlasPacker packer(128, 128);
    std::vector<CAtlasPlace> places;
    for (int i = 0; i < 16; ++i) places.push_back(packer.Place(32, 32));
    EXPECT_EQ(packer.GetPageCount(), 1);

    EXPECT_FALSE(packer.Free(places[5]));
    EXPECT_FALSE(packer.Free(places[5]));  // not held any more
    EXPECT_EQ(packer.CountPlaces(0), 15);
    const CAtlasPlace again = packer.Place(30, 32);
    EXPECT_EQ(again.page, 0);
    EXPECT_EQ(again.x, places[5].x);
    EXPECT_EQ(again.y, places[5].y);
    // Two columns of the freed place are left: too narrow for another.
    EXPECT_EQ(packer.Place(32, 32).page, 1);

    places[5] = again;
    for (int i = 0; i < 15; ++i) EXPECT_FALSE(packer.Free(places[static_cast<size_t>(i)])) << i;
    EXPECT_TRUE(packer.Free(places[15]));
    EXPECT_EQ(packer.CountPlaces(0), 0);
    // Started over: a taller image now opens the page's first shelf.
    const CAtlasPlace tall = packer.Place(100, 128);
    EXPECT_EQ(tall.page, 0);
    EXPECT_EQ(tall.y, 0);

    EXPECT_FALSE(packer.Free(CAtlasPlace()));
    packer.Clear();
    EXPECT_EQ(packer.GetPageCount(), 0);
}

// Low images open shelves of their own while a page has rows left, and only
// then take the spare room of taller shelves.
TEST(AtlasPackerTest, ShelvesKeepToTheirHeightUntilThePageIsFull)
{
    CAtlasPacker packer(100, 100);
    const CAtlasPlace big = packer.Place(50, 60);
    const CAtlasPlace small = packer.Place(50, 10);
    EXPECT_EQ(small.y, 60);
    const CAtlasPlace low = packer.Place(50, 30);
    EXPECT_EQ(low.y, 70);
    // Rows are gone: the next low image takes the spare half of the tall shelf.
    const CAtlasPlace spare = packer.Place(40, 20);
    EXPECT_EQ(spare.page, 0);
    EXPECT_EQ(spare.y, 0);
    EXPECT_EQ(spare.x, 50);
    ExpectApart(packer, {big, small, low, spare});
}

// Many images of mixed sizes placed and freed in a shuffled order never
// overlap, and freeing all empties every page.
TEST(AtlasPackerTest, MixedSizesPlacedAndFreedStayApart)
{
    CAtlasPacker packer(512, 512);
    std::vector<CAtlasPlace> live;
    std::uint32_t seed = 12345;
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(range));
    };
    for (int round = 0; round < 2000; ++round) {
        if (!live.empty() && next(3) == 0) {
            const size_t i = static_cast<size_t>(next(static_cast<int>(live.size())));
            packer.Free(live[i]);
            live.erase(live.begin() + static_cast<long>(i));
        } else {
            live.push_back(packer.Place(4 + next(130), 4 + next(130)));
        }
    }
    ExpectApart(packer, live);
    int held = 0;
    int pagesInUse = 0;
    for (int page = 0; page < packer.GetPageCount(); ++page) {
        held += packer.CountPlaces(page);
        pagesInUse += packer.CountPlaces(page) > 0 ? 1 : 0;
    }
    EXPECT_EQ(held, static_cast<int>(live.size()));

    int emptied = 0;
    for (const CAtlasPlace& place : live) emptied += packer.Free(place) ? 1 : 0;
    for (int page = 0; page < packer.GetPageCount(); ++page) EXPECT_EQ(packer.CountPlaces(page), 0) << page;
    EXPECT_EQ(emptied, pagesInUse);
}

} // namespace
