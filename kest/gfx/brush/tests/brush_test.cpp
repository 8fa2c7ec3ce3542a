// Colour mixers, mask sampling and turning, the stamping walk along strokes
// (positions for steps, dashes and cuts into segments), turning toward the
// stroke, and stamps landing in the target's pixels.
#include "kest/gfx/brush/tests/brushfixture.h"

#include "kest/utils/random/random.h"

#include <cmath>
#include <set>
#include <vector>

namespace {

using kest::CAlphaMap;
using kest::CBrush;
using kest::CColor;
using Color = kest::CColor<unsigned char>;
using Point = CVector2<int>;
using kest_test::BrushFixture;
using kest_test::CBufferPixel;
using kest_test::FullMask;

// --- mixers -----------------------------------------------------------------

struct SMixCase
{
    // A number for GetColorMixer. The coverage a mask would supply travels in the alpha of source,
    // as Mix takes both in one colour.
    int mixer;
    Color source;
    Color destination;
    int maxAlpha;
    Color expected;
    const char* what;
};

// Each row is one pixel mixed once, with exact integer results, so a change of rounding inside a
// mixer shows up here. The third normal row, for instance, adds alpha 10 + 20 = 30, while the
// first would reach 265 and is held at 100.
TEST(ColorMixerTest, MixersGiveTheirFormulaValues)
{
    // The maximum alpha acts differently per mixer, and the rows pin that down: quillo leaves a
    // pixel of alpha 200 at 200 under a maximum of 100, whereas normal brings 255 down to 100. The
    // eraser rows keep the destination's colour and change alpha alone; half coverage leaves 200 *
    // 127 / 255 = 99.6, stored as 99.
    const SMixCase cases[] = {
        {0, Color(200, 0, 0, 128), Color(100, 100, 100, 50), 255, Color(150, 49, 49, 89), "quillo: the worked example"},
        {0, Color(200, 0, 0, 0), Color(100, 100, 100, 50), 255, Color(100, 100, 100, 50), "quillo: no coverage"},
        {0, Color(200, 100, 50, 40), Color(0, 0, 0, 10), 255, Color(200, 100, 50, 14), "quillo: black takes the colour"},
        {0, Color(9, 9, 9, 50), Color(100, 100, 100, 100), 255, Color(82, 82, 82, 125), "quillo: thin over thick adds half"},
        {0, Color(9, 9, 9, 255), Color(100, 100, 100, 200), 100, Color(9, 9, 9, 200), "quillo: never lowers alpha"},
        {0, Color(9, 9, 9, 255), Color(100, 100, 100, 90), 100, Color(9, 9, 9, 100), "quillo: capped at the maximum"},
        {1, Color(220, 220, 220, 10), Color(20, 20, 20, 255), 100, Color(27, 27, 27, 100), "normal: lowered to the maximum"},
        {1, Color(1, 2, 3, 10), Color(0, 0, 0, 20), 255, Color(1, 2, 3, 30), "normal: black takes the colour"},
        {1, Color(1, 2, 3, 0), Color(5, 5, 5, 20), 255, Color(5, 5, 5, 20), "normal: no coverage"},
        {2, Color(1, 2, 3, 255), Color(40, 50, 60, 200), 7, Color(40, 50, 60, 0), "eraser: full coverage clears"},
        {2, Color(1, 2, 3, 128), Color(40, 50, 60, 200), 255, Color(40, 50, 60, 99), "eraser: half coverage"},
        {2, Color(1, 2, 3, 128), Color(40, 50, 60, 0), 255, Color(40, 50, 60, 0), "eraser: nothing to erase"},
    };
    for (const SMixCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Color mixed =
            kest::GetColorMixer(c.mixer)->Mix(c.source, c.destination, static_cast<unsigned char>(c.maxAlpha));
        // Compared channel by channel, so a failure names the channel that is off.
        EXPECT_EQ(mixed.r, c.expected.r);
        EXPECT_EQ(mixed.g, c.expected.g);
        EXPECT_EQ(mixed.b, c.expected.b);
        EXPECT_EQ(mixed.a, c.expected.a);
    }
}

// The stamp goes through MixRow: it must agree with Mix everywhere.
TEST(ColorMixerTest, RowMixingAgreesWithMix)
{
    // Both ends of the byte range, their neighbours, and the two values around the middle, where
    // rounding and clamping are most likely to differ between the two code paths.
    const int values[] = {0, 1, 37, 127, 128, 200, 254, 255};
    for (int type = 0; type < 3; ++type) {
        kest::IColorMixer* mixer = kest::GetColorMixer(type);
        for (int coverage : values)
            for (int da : values)
                for (int dc : values)
                    for (int m : {0, 100, 255}) {
                        // Alpha is 0 here because MixRow gets the coverage from its own array; the
                        // call to Mix below puts the same coverage into the source's alpha
                        // instead.
                        const Color colour(200, 17, 90, 0);
                        // Red rises while blue falls, so one pass covers a channel being raised
                        // and another being lowered, and swapped channels in the packed pixel
                        // would be noticed.
                        const Color destination(static_cast<unsigned char>(dc), 60, static_cast<unsigned char>(255 - dc),
                                                static_cast<unsigned char>(da));
                        const Color one = mixer->Mix(Color(200, 17, 90, static_cast<unsigned char>(coverage)),
                                                     destination, static_cast<unsigned char>(m));
                        std::uint32_t pixel = destination.Get32();
                        mixer->MixRow(&coverage, &pixel, 1, colour, static_cast<unsigned char>(m));
                        // MixRow works in place on the packed pixel. With coverage 0 the pixel has
                        // to keep its exact bits, so the expected value is then the untouched
                        // destination and not the result of Mix. ASSERT ends the run at the first
                        // mismatch, which keeps thousands of combinations from flooding the log.
                        ASSERT_EQ(pixel, coverage == 0 ? destination.Get32() : one.Get32())
                            << "mixer " << type << " coverage " << coverage << " alpha " << da << " channel " << dc
                            << " max " << m;
                    }
    }
}

// The two directions are not symmetric: a number out of range becomes the empty text, but unknown
// text, the empty one included, becomes 0. Number 3 sent through both therefore comes back as the
// quillo type.
TEST(ColorMixerTest, NamesAndTypes)
{
    EXPECT_EQ(kest::MixerTypeToName(0), "brush_quillo");
    EXPECT_EQ(kest::MixerTypeToName(1), "brush_normal_alpha");
    EXPECT_EQ(kest::MixerTypeToName(2), "brush_eraser");
    EXPECT_EQ(kest::MixerTypeToName(3), "");
    EXPECT_EQ(kest::MixerTypeToName(-1), "");
    EXPECT_EQ(kest::MixerNameToType("brush_eraser"), 2);
    EXPECT_EQ(kest::MixerNameToType("brush_normal_alpha"), 1);
    EXPECT_EQ(kest::MixerNameToType("Brush_Eraser"), 0);
    EXPECT_EQ(kest::MixerNameToType(""), 0);
    // Unknown numbers share the quillo mixer.
    EXPECT_EQ(kest::GetColorMixer(7), kest::GetColorMixer(0));
    // Mixers are compared by address, which works because each type has one shared instance.
    EXPECT_NE(kest::GetColorMixer(1), kest::GetColorMixer(0));
    EXPECT_NE(kest::GetColorMixer(2), kest::GetColorMixer(1));
}

// --- masks ------------------------------------------------------------------

long Total(const CAlphaMap& mask)
{
    // The sum of all cells serves as the amount of content in a mask, so masks of different sizes
    // can be compared before and after a turn.
    long total = 0;
    for (int v : mask.values) total += v;
    return total;
}

// Sample takes coordinates measured from the middle, so half the size is added to reach a cell: in
// a 2 x 2 mask (-1, -1) becomes (0, 0). The lower row is never set and counts as 0.
TEST(AlphaMapTest, SampleIsBilinearAboutTheMiddle)
{
    CAlphaMap mask(2, 2);
    mask.Set(0, 0, 100);
    mask.Set(1, 0, 200);
    // (-1, -1) is cell (0, 0); half-way to the right is the mean of two cells.
    EXPECT_EQ(CAlphaMap::Sample(CVector2<float>(-1.0f, -1.0f), mask), 100);
    // Cell position (0.5, 0): (100 + 200) / 2 = 150.
    EXPECT_EQ(CAlphaMap::Sample(CVector2<float>(-0.5f, -1.0f), mask), 150);
    // Cell position (0, 0.5): halfway between 100 and the empty cell below it, hence 50.
    EXPECT_EQ(CAlphaMap::Sample(CVector2<float>(-1.0f, -0.5f), mask), 50);
    // Cell position -0.5 lies before the first cell and gives 0, not a blend of half the edge
    // cell.
    EXPECT_EQ(CAlphaMap::Sample(CVector2<float>(-1.5f, -1.0f), mask), 0);  // left of the mask
    EXPECT_EQ(CAlphaMap::Sample(CVector2<float>(5.0f, 5.0f), mask), 0);
}

// size is the expected side of the square result; angle is in radians.
struct SRotateCase
{
    int w, h;
    float angle;
    int size;
};

// The side follows from the larger extent of the turned rectangle. For 20 x 4 at 30 degrees that
// is 20 * 0.866 + 4 * 0.5 = 19.3, so 20 cells; the other diagonal reaches only 17.3 - 2 = 15.3,
// which is where 16 would come from. A 10 x 10 mask at 45 degrees needs 14.1, so 15.
TEST(AlphaMapTest, TurnedMasksAreSizedForBothDiagonalsAndKeepTheirContent)
{
    const SRotateCase cases[] = {
        {10, 10, 0.0f, 11},          {10, 10, 0.7853982f, 15}, {10, 10, 3.1415927f, 11},
        {20, 4, 0.0f, 21},           {20, 4, 1.5707964f, 21},
        // One corner alone would give 16 here and cut the ends off.
        {20, 4, 0.5235988f, 20},     {4, 20, -0.5235988f, 20},
    };
    for (const SRotateCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " by " + std::to_string(c.angle));
        std::unique_ptr<CAlphaMap> source(FullMask(c.w, c.h));
        std::unique_ptr<CAlphaMap> turned(kest::RotateAlphaMap(*source, c.angle));
        EXPECT_EQ(turned->width, c.size);
        EXPECT_EQ(turned->height, c.size);
        // A pitch equal to the width means the rows follow each other without padding.
        EXPECT_EQ(turned->pitch, c.size);
        EXPECT_TRUE(turned->name.empty());
        // Sampling softens the right and lower edges (a thin mask loses up to
        // a sixth); a mask cut by too small a size loses far more.
        EXPECT_GE(Total(*turned), Total(*source) * 8 / 10);
        // The upper bound catches cells being counted twice; two percent is left for rounding.
        EXPECT_LE(Total(*turned), Total(*source) * 102 / 100);
    }
}

TEST(AlphaMapTest, TurningByNothingKeepsTheCellsAndAQuarterTurnMovesThem)
{
    CAlphaMap mask(4, 2);
    mask.Set(3, 0, 255);  // top right
    // The 4 x 2 mask lands in a 5 x 5 one with the middles aligned: columns keep their number,
    // rows move down by one. Row 0 and column 4 of the result are compared with reads outside the
    // source, for which row 99 stands in.
    std::unique_ptr<CAlphaMap> same(kest::RotateAlphaMap(mask, 0.0f));
    ASSERT_EQ(same->width, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(same->Get(x, y), mask.Get(x, y - 1 >= 0 ? y - 1 : 99)) << x << "," << y;

    // A quarter turn (y down): the top right cell goes to the bottom right.
    std::unique_ptr<CAlphaMap> quarter(kest::RotateAlphaMap(mask, 1.5707964f));
    // Finds the brightest cell, the first one in row order on a tie. An empty result leaves best
    // at 0 and fails the check below.
    int bestX = -1, bestY = -1, best = 0;
    for (int y = 0; y < quarter->height; ++y)
        for (int x = 0; x < quarter->width; ++x)
            if (quarter->Get(x, y) > best) {
                best = quarter->Get(x, y);
                bestX = x;
                bestY = y;
            }
    EXPECT_GT(best, 200);
    // Cell (3, 0) lies at (1, -1) from the middle; a quarter turn with y down makes that (1, 1),
    // so it lands near (3, 3). The bounds are loose because sampling may spread the cell over its
    // neighbours.
    EXPECT_GE(bestX, 2);
    EXPECT_GE(bestY, 3);
}

TEST_F(BrushFixture, ImagesTurnFromTheirBaseMaskAndWithoutOneStayEmpty)
{
    kest::CBrushImage image;
    // A new image has the 10 x 10 test gradient.
    ASSERT_NE(image.GetAlphaMap(), nullptr);
    EXPECT_EQ(image.GetWidth(), 10);
    EXPECT_EQ(image.GetAlphaMap()->Get(9, 9), 198);
    EXPECT_EQ(image.GetMixer(), kest::GetColorMixer(0));

    image.SetAlphaMap(FullMask(10, 10));
    // Kept to show that a turn replaces only the current mask and leaves the base object in place.
    const CAlphaMap* base = image.GetBaseAlphaMap();
    image.RotateTo(0.7853982f);
    EXPECT_EQ(image.GetWidth(), 15);
    EXPECT_EQ(image.GetBaseAlphaMap(), base);
    image.RotateTo(0.7853982f);
    // Turning the 15 wide result again would need 15 * 1.414 = 21.2, so 22 cells.
    EXPECT_EQ(image.GetWidth(), 15);  // not 15 turned again
    image.RotateTo(0.0f);
    // An angle of 0 still goes through the resampling, which gives 11 cells and not the base
    // mask's 10.
    EXPECT_EQ(image.GetWidth(), 11);

    image.SetAlphaMap(nullptr);
    EXPECT_EQ(image.GetWidth(), 0);
    EXPECT_EQ(image.GetHeight(), 0);
    // Without a base mask there is nothing to turn, and neither the turn nor the blit may fail or
    // create a mask.
    image.RotateTo(1.0f);
    EXPECT_EQ(image.GetAlphaMap(), nullptr);
    kest::CSprite* canvas = Canvas(0, 0, 8, 8);
    image.SetPosition(4, 4);
    image.Blit(canvas);
    EXPECT_EQ(Surface(canvas)->GetPixel(4, 4), Color());
}

// --- the walk ---------------------------------------------------------------

// A brush of one 2 x 2 full mask (it covers the pixel at the stamp and the
// ones left of and above it), no scatter.
CBrush MakeBrush(float step, float spacing)
{
    // The returned copy shares its image with the local brush through the handle, so the mask
    // outlives this function.
    CBrush brush;
    brush.AddImage(FullMask(2, 2));
    brush.SetRepeat(step);
    brush.SetSpacing(spacing);
    return brush;
}

// Sends every pair of neighbouring cuts through the same brush as a segment on y = 0 and returns
// the x of each stamp. The brush is changed by this: carried distance and dash state stay in it,
// so a second call continues the stroke.
std::vector<float> Distances(CBrush& brush, const std::vector<int>& cuts)
{
    std::vector<CVector2<float> > positions;
    // Written as i + 1 < size, since size - 1 would wrap around for an empty list.
    for (size_t i = 0; i + 1 < cuts.size(); ++i)
        CBrush::GetStampPositions(Point(cuts[i], 0), Point(cuts[i + 1], 0), &brush, positions);
    std::vector<float> distances;
    for (const CVector2<float>& p : positions) {
        EXPECT_EQ(p.y, 0.0f);
        distances.push_back(p.x);
    }
    return distances;
}

// Both ends are included when the step hits them: Range(2, 10, 2) is 2, 4, 6, 8, 10. The step has
// to be positive for the loop to end.
std::vector<float> Range(int from, int to, int by = 1)
{
    std::vector<float> values;
    for (int v = from; v <= to; v += by) values.push_back(static_cast<float>(v));
    return values;
}

std::vector<float> Join(std::vector<float> a, const std::vector<float>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// expected holds x coordinates, not distances walked, which matters for the backwards stroke: from
// 10 to 3 in steps of 2 gives 8, 6, 4.
struct SWalkCase
{
    const char* what;
    float step;
    float spacing;
    std::vector<int> cuts;  // the stroke's points along x
    std::vector<float> expected;
};

TEST(BrushWalkTest, StampsFallAtMultiplesOfTheStepWithDashesAndCuts)
{
    // Cuts must not move stamps. With step 3 and cuts 0, 4, 5, 7, the first segment stamps at 3
    // and carries 1, the next carries 2, and the third stamps 1 further on, at 6. Dashes of 4
    // repeat every 8 pixels: 1 to 5 are stamped, 6 to 8 skipped, and 9 starts the next dash. Steps
    // below MIN_STEP, negative ones too, are walked as 1.
    const SWalkCase cases[] = {
        {"one segment", 2.0f, 0.0f, {0, 10}, Range(2, 10, 2)},
        {"start point not stamped, carried over cuts", 3.0f, 0.0f, {0, 4, 5, 7, 8, 13}, Range(3, 12, 3)},
        {"cuts shorter than the step", 5.0f, 0.0f, {0, 1, 2, 3, 4, 6, 9, 10, 11}, {5.0f, 10.0f}},
        {"dashes of 4", 1.0f, 4.0f, {0, 20}, Join(Join(Range(1, 5), Range(9, 13)), Range(17, 20))},
        {"dashes of 4 over cuts", 1.0f, 4.0f, {0, 3, 7, 11, 20}, Join(Join(Range(1, 5), Range(9, 13)), Range(17, 20))},
        {"step 3 over dashes of 2: counter held", 3.0f, 2.0f, {0, 15}, Range(3, 15, 3)},
        {"no step: walked by pixels", 0.0f, 0.0f, {0, 5}, Range(1, 5)},
        {"negative step: walked by pixels", -2.0f, 0.0f, {0, 4}, Range(1, 4)},
        {"step below a pixel", 0.25f, 0.0f, {0, 3}, Range(1, 3)},
        {"backwards", 2.0f, 0.0f, {10, 3}, {8.0f, 6.0f, 4.0f}},
        {"zero-length segments", 2.0f, 0.0f, {0, 0, 3, 3, 4}, {2.0f, 4.0f}},
    };
    for (const SWalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh brush per row, as stroke state left by one row would shift the stamps of the
        // next.
        CBrush brush = MakeBrush(c.step, c.spacing);
        // Exact float comparison is fine here: the positions are small whole numbers along an
        // axis.
        EXPECT_EQ(Distances(brush, c.cuts), c.expected);
    }
}

// The segment (3, 4) has length 5, half a step, so it stamps nothing and carries 5. A zero-length
// segment has no direction and has to leave the carried distance and the dash counter as they are.
TEST(BrushWalkTest, AShortSegmentCarriesItsLengthAndAZeroOneChangesNothing)
{
    CBrush brush = MakeBrush(10.0f, 0.0f);
    std::vector<CVector2<float> > positions;
    CBrush::GetStampPositions(Point(0, 0), Point(3, 4), &brush, positions);
    EXPECT_TRUE(positions.empty());
    EXPECT_FLOAT_EQ(brush.GetCarriedDistance(), 5.0f);
    EXPECT_FLOAT_EQ(brush.GetDashCounter(), 5.0f);
    CBrush::GetStampPositions(Point(3, 4), Point(3, 4), &brush, positions);
    EXPECT_FLOAT_EQ(brush.GetCarriedDistance(), 5.0f);
    EXPECT_FLOAT_EQ(brush.GetDashCounter(), 5.0f);
    // The next segment's first stamp comes 5 early; along a diagonal.
    CBrush::GetStampPositions(Point(3, 4), Point(33, 44), &brush, positions);
    // The segment (30, 40) has length 50 and direction (0.6, 0.8). With 5 carried, stamps fall 5,
    // 15, 25, 35 and 45 along it: the first at (3 + 3, 4 + 4), the last at (3 + 27, 4 + 36), and 5
    // is carried on.
    ASSERT_EQ(positions.size(), 5u);
    EXPECT_FLOAT_EQ(positions[0].x, 6.0f);
    EXPECT_FLOAT_EQ(positions[0].y, 8.0f);
    EXPECT_NEAR(positions[4].x, 30.0f, 1e-4);
    EXPECT_NEAR(positions[4].y, 40.0f, 1e-4);
    EXPECT_NEAR(brush.GetCarriedDistance(), 5.0f, 1e-4);
}

TEST(BrushWalkTest, ScatterStaysWithinItsBoundsAndRepeatsWithTheSeed)
{
    CBrush brush = MakeBrush(1.0f, 0.0f);
    brush.SetScatter(CVector2<float>(2.0f, 3.0f));
    auto walk = [&brush]() {
        // Both the stroke state and the random sequence must start afresh, or the second walk
        // could not equal the first.
        brush.ResetStroke();
        kest::SetRandomSeed(1234);
        std::vector<CVector2<float> > positions;
        CBrush::GetStampPositions(Point(0, 0), Point(200, 0), &brush, positions);
        return positions;
    };
    const std::vector<CVector2<float> > first = walk();
    ASSERT_EQ(first.size(), 200u);
    float spreadX = 0.0f, spreadY = 0.0f;
    for (size_t i = 0; i < first.size(); ++i) {
        // The start point is not stamped, so stamp i belongs at x = i + 1 before scatter.
        const float dx = first[i].x - static_cast<float>(i + 1);
        EXPECT_LE(std::fabs(dx), 2.0f);
        EXPECT_LE(std::fabs(first[i].y), 3.0f);
        spreadX = std::max(spreadX, std::fabs(dx));
        spreadY = std::max(spreadY, std::fabs(first[i].y));
    }
    // Some offsets must pass half the bound; otherwise a scatter that is ignored or far too small
    // would go unnoticed.
    EXPECT_GT(spreadX, 1.0f);
    EXPECT_GT(spreadY, 1.5f);
    EXPECT_EQ(walk(), first);
}

TEST(BrushWalkTest, AnEmptyOrMissingBrushDoesNothing)
{
    CBrush empty;
    std::vector<CVector2<float> > positions;
    CBrush::GetStampPositions(Point(0, 0), Point(50, 0), &empty, positions);
    CBrush::GetStampPositions(Point(0, 0), Point(50, 0), nullptr, positions);
    CBrush::DrawLine(Point(0, 0), Point(50, 0), &empty, nullptr);
    CBrush::DrawLine(Point(0, 0), Point(50, 0), nullptr, nullptr);
    CBrush::Stamp(Point(0, 0), nullptr, nullptr);
    EXPECT_TRUE(positions.empty());
    EXPECT_TRUE(empty.IsEmpty());
    // A brush without images does not advance its state either: two walks of 50 pixels have
    // carried nothing.
    EXPECT_EQ(empty.GetCarriedDistance(), 0.0f);
}

// A segment so long that a pixel step vanishes in its float length still
// ends (and starts).
TEST(BrushWalkTest, AHugeSegmentEnds)
{
    CBrush brush = MakeBrush(1.0f, 0.0f);
    std::vector<CVector2<float> > positions;
    // The x difference of 4000000000 exceeds a 32-bit int, and floats of that size are 256 apart,
    // so adding a step of 1 to such a distance changes nothing.
    CBrush::GetStampPositions(Point(-2000000000, 0), Point(2000000000, 1), &brush, positions);
    EXPECT_GE(positions.size(), 1u);
}

// --- turning ----------------------------------------------------------------

struct STurnCase
{
    // start is the brush's angle before the stroke, in radians; the stroke runs from the origin to
    // the point and is given a step that yields the wanted number of stamps.
    const char* what;
    float start;
    Point to;
    int stamps;
    float expected;
};

// The first stamp leaves the angle alone, so n stamps give n - 1 turns of at most 0.2: from 0.1,
// five stamps reach 0.9, and the sixth adds only the 0.09945 left. An angle of exactly 0 takes the
// stroke's direction at once. From 3.0 toward -3.00115 the short way leads up through 3.28204, so
// one turn gives 3.2, which is not wrapped back below pi.
TEST(BrushTurnTest, TheBrushTurnsTowardTheStrokeByAtMostItsTurnPerStamp)
{
    // atan2(84, 54) = 0.99945 and atan2(-14, -99) = -3.00115 radians.
    const float toward = std::atan2(84.0f, 54.0f);
    const STurnCase cases[] = {
        {"one stamp: never turned", 0.1f, Point(54, 84), 1, 0.1f},
        {"first turn", 0.1f, Point(54, 84), 2, 0.3f},
        {"second turn", 0.1f, Point(54, 84), 3, 0.5f},
        {"fourth turn", 0.1f, Point(54, 84), 5, 0.9f},
        {"the last step is smaller", 0.1f, Point(54, 84), 6, toward},
        {"and then it holds", 0.1f, Point(54, 84), 9, toward},
        {"closer than 0.005: no turn", toward + 0.004f, Point(54, 84), 4, toward + 0.004f},
        {"from 0 it jumps", 0.0f, Point(54, 84), 2, toward},
        {"the short way round", 3.0f, Point(-99, -14), 2, 3.2f},
        {"the other way", -0.3f, Point(54, 84), 3, 0.1f},
    };
    for (const STurnCase& c : cases) {
        SCOPED_TRACE(c.what);
        CBrush brush = MakeBrush(1.0f, 0.0f);
        brush.SetRotateBasedOnVelocity(true);
        const float length = std::sqrt(static_cast<float>(c.to.x * c.to.x + c.to.y * c.to.y));
        // The extra half step leaves the last stamp well clear of the end, so rounding cannot add
        // or drop one.
        brush.SetRepeat(length / (static_cast<float>(c.stamps) + 0.5f));
        brush.SetCurrentAngle(c.start);
        // No target is needed, as the turn is part of the state that advances without one.
        CBrush::DrawLine(Point(0, 0), c.to, &brush, nullptr);
        EXPECT_NEAR(brush.GetCurrentAngle(), c.expected, 1e-5);
    }
}

TEST_F(BrushFixture, TurningTurnsTheStampedMaskAndTheRecordingWalkDoesNot)
{
    CBrush brush;
    brush.AddImage(FullMask(10, 2));
    brush.SetRepeat(5.0f);
    brush.SetRotateBasedOnVelocity(true);
    kest::CSprite* canvas = Canvas(0, 0, 64, 64);
    CBrush::DrawLine(Point(10, 10), Point(10, 40), &brush, canvas);
    // The brush starts at angle 0, so it takes the downward direction, a quarter turn, in one go.
    EXPECT_NEAR(brush.GetCurrentAngle(), 1.5707964f, 1e-5);
    EXPECT_EQ(brush.GetCurrentImage()->GetWidth(), 11);
    // Turned upright, the 10 x 2 mask paints a thin vertical line.
    CBufferPixel* surface = Surface(canvas);
    EXPECT_NE(surface->GetPixel(10, 30).a, 0);
    // The unturned mask would cover x = 5 to 14 and paint this pixel. Row 30 is far enough from
    // the first stamp at y = 15, which is still unturned.
    EXPECT_EQ(surface->GetPixel(14, 30).a, 0);

    CBrush recorder;
    recorder.AddImage(FullMask(10, 2));
    recorder.SetRepeat(5.0f);
    recorder.SetRotateBasedOnVelocity(true);
    std::vector<CVector2<float> > positions;
    CBrush::GetStampPositions(Point(10, 10), Point(10, 40), &recorder, positions);
    // A length of 30 at step 5 gives six positions, yet angle and mask stay as they were, so
    // recording a stroke does not alter the images shared with copies of the brush.
    EXPECT_EQ(positions.size(), 6u);
    EXPECT_EQ(recorder.GetCurrentAngle(), 0.0f);
    EXPECT_EQ(recorder.GetCurrentImage()->GetWidth(), 10);
}

// --- stamping ---------------------------------------------------------------

TEST_F(BrushFixture, AStrokePaintsItsPathInTheTargetsCoordinatesAndNothingElse)
{
    CBrush brush = MakeBrush(1.0f, 0.0f);
    brush.SetColor(Color(10, 20, 30, 0));  // alpha 0 is kept as 255
    EXPECT_EQ(brush.GetColor().a, 255);
    kest::CSprite* canvas = Canvas(100, 50, 40, 30);
    // The stamp counter outlives a single stroke, so only its difference is meaningful.
    const long before = CBufferPixel::Stamper().stamps;
    // Along y = 60 from x = 105 to 130 in screen coordinates.
    CBrush::DrawLine(Point(105, 60), Point(130, 60), &brush, canvas);
    EXPECT_EQ(CBufferPixel::Stamper().stamps - before, 25);

    CBufferPixel* surface = Surface(canvas);
    // The canvas sits at (100, 50), so screen point (105, 60) is pixel (5, 10). The start is not
    // stamped: the first stamp is at 6, and its mask reaches back to 5.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const Color pixel = surface->GetPixel(x, y);
            // 2 x 2 stamps at x = 6 .. 30 cover x = 5 .. 30 on rows 9 and 10.
            const bool onPath = (y == 9 || y == 10) && x >= 5 && x <= 30;
            if (onPath) {
                EXPECT_EQ(pixel, Color(10, 20, 30, 255)) << x << "," << y;
            } else {
                EXPECT_EQ(pixel.a, 0) << x << "," << y;
            }
        }
}

TEST_F(BrushFixture, StampsPickAmongTheImagesAndJitterTurnsThem)
{
    CBrush brush;
    brush.AddImage(FullMask(2, 2));
    brush.AddImage(FullMask(4, 4));
    brush.SetRepeat(1.0f);
    kest::CSprite* canvas = Canvas(0, 0, 8, 8);
    std::set<kest::CBrushImage*> used;
    for (int i = 0; i < 60; ++i) {
        // Read before stamping, because Stamp chooses the next image as its last act.
        used.insert(brush.GetCurrentImage());
        CBrush::Stamp(Point(4, 4), &brush, canvas);
    }
    EXPECT_EQ(used.size(), 2u);

    brush.SetAngleJitter(0.01f);
    // Held on to because the jitter turns the image just stamped, while the brush may already have
    // moved on to the other one.
    kest::CBrushImage* stamped = brush.GetCurrentImage();
    const int before = stamped->GetWidth();
    CBrush::Stamp(Point(4, 4), &brush, canvas);
    // Turned by a random angle after the stamp: a rotated copy, squared.
    EXPECT_EQ(stamped->GetWidth(), stamped->GetHeight());
    EXPECT_NE(stamped->GetAlphaMap(), stamped->GetBaseAlphaMap());
    EXPECT_GE(stamped->GetWidth(), before);
}

TEST_F(BrushFixture, TheMixerOfTheBrushDecidesWhatAStampDoes)
{
    CBrush brush = MakeBrush(1.0f, 0.0f);
    brush.SetColor(Color(200, 0, 0, 255));
    kest::CSprite* canvas = Canvas(0, 0, 4, 4);
    CBrush::Stamp(Point(2, 2), &brush, canvas);
    // A 2 x 2 mask at (2, 2) covers pixels 1 and 2 on both axes, so (1, 1) is inside.
    EXPECT_EQ(Surface(canvas)->GetPixel(1, 1), Color(200, 0, 0, 255));
    brush.SetMixerType(kest::MIXER_ERASER);
    // Changing the type has to reach images that were added earlier, not just later ones.
    EXPECT_EQ(brush.GetCurrentImage()->GetMixer(), kest::GetColorMixer(2));
    CBrush::Stamp(Point(2, 2), &brush, canvas);
    // The eraser clears alpha and leaves red at 200, so a check for an erased pixel must look at
    // alpha, not at the colour.
    EXPECT_EQ(Surface(canvas)->GetPixel(1, 1), Color(200, 0, 0, 0));
}

} // namespace
