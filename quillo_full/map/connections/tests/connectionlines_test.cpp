/*
 * Checks the connection lines from single point lists up to finished drawings. The geometry tests
 * measure generated points against the straight line between the boxes, with tolerances wide
 * enough for the random wander. The classification test runs a table of level pairs through the
 * look rules, and the drawing test follows a small map through the same rules into the two
 * collections. Tests that depend on the course of a random line set a seed first. The last test
 * covers adding connections.
 */
#include "quillo_full/map/connections/connectionlines.h"

#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/map/mapdata/tests/mapentry.h"

#include "kest/utils/random/random.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillo;
using quillo_test::MapEntry;

namespace {

CVector2<float> F(const CVector2<int>& p) { return CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y)); }

// Distance of p from the infinite line through a and b.
float DistanceFromLine(const CVector2<float>& p, const CVector2<float>& a, const CVector2<float>& b)
{
    // With d of length one, the cross product of d and v is the perpendicular distance. For a line
    // along y = 300 from (100, 300), the point (200, 312) has v = (100, 12) and gives 12. The
    // points a and b must differ, or there is no direction.
    const CVector2<float> d = (b - a).Normalize();
    const CVector2<float> v = p - a;
    return std::fabs(v.x * d.y - v.y * d.x);
}

// Catches the NaN or infinity that normalizing a zero-length vector could bring in.
bool AllFinite(const std::vector<CVector2<float> >& points)
{
    for (const auto& p : points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    return true;
}

} // namespace

TEST(ConnectionLinesTest, AWobblyLineStartsAndEndsTheGapAwayOnTheStraightLineAndStaysNearIt)
{
    // All three cases draw from this one random sequence, so reordering or inserting a case
    // changes the lines of those after it.
    kest::SetRandomSeed(7);
    const struct { CVector2<int> a, b; } cases[] = {
        {CVector2<int>(100, 100), CVector2<int>(400, 100)},
        {CVector2<int>(530, 410), CVector2<int>(760, 530)},
        {CVector2<int>(300, 560), CVector2<int>(290, 200)},
    };
    for (const auto& c : cases) {
        const std::vector<CVector2<float> > line = MakeWobblyLine(c.a, c.b);
        // Below three points there would be no wandering part to test, just the two ends.
        ASSERT_GE(line.size(), 3u);
        const CVector2<float> d = (F(c.b) - F(c.a)).Normalize();
        const CVector2<float> start = F(c.a) + 32.5f * d, end = F(c.b) - 32.5f * d;
        EXPECT_NEAR((line.front() - start).Length(), 0, 1e-3);
        EXPECT_NEAR((line.back() - end).Length(), 0, 1e-3);
        // The line is steered back once it is more than 5 pixels off its reference; 12 leaves room
        // for the drift until the new heading takes effect.
        for (const auto& p : line) EXPECT_LT(DistanceFromLine(p, F(c.a), F(c.b)), 12.0f);
        // About one point every two pixels.
        const float length = (end - start).Length();
        // The cast drops the fraction as the generator does: the first case has length 235, so 117
        // steps plus the two ends make 119 points.
        EXPECT_EQ(line.size(), static_cast<std::size_t>(length * 0.5f) + 2);
    }
}

TEST(ConnectionLinesTest, CloseOrEqualBoxesGiveTheStraightLineBetweenThePulledInEnds)
{
    // These cases reach the early return in different ways. At 10 pixels the length of 55 would
    // allow 27 steps, so the distance check has to stop it; at 66 pixels one pixel is left, which
    // gives no step at all.
    const struct { CVector2<int> a, b; } cases[] = {
        {CVector2<int>(200, 200), CVector2<int>(210, 200)},   // 10 px apart: the ends cross
        {CVector2<int>(200, 200), CVector2<int>(200, 200)},   // equal
        {CVector2<int>(200, 200), CVector2<int>(265, 200)},   // exactly the two gaps
        {CVector2<int>(200, 200), CVector2<int>(200, 266)},   // one pixel left between
    };
    for (const auto& c : cases) {
        const std::vector<CVector2<float> > line = MakeWobblyLine(c.a, c.b);
        // An assertion, because line[1] is read below; the message names b to tell the cases
        // apart.
        ASSERT_EQ(line.size(), 2u) << c.b.x << "," << c.b.y;
        EXPECT_TRUE(AllFinite(line));
        // For equal boxes this normalizes a zero vector, so the expected ends rest on that giving
        // a finite result.
        const CVector2<float> d = (F(c.b) - F(c.a)).Normalize();
        EXPECT_NEAR((line[0] - (F(c.a) + 32.5f * d)).Length(), 0, 1e-3);
        EXPECT_NEAR((line[1] - (F(c.b) - 32.5f * d)).Length(), 0, 1e-3);
        // No seed is set in this test, so this has to hold whatever random numbers come up.
        EXPECT_TRUE(AllFinite(MakeScribbleLine(c.a, c.b)));
    }
}

TEST(ConnectionLinesTest, AScribbleZigZagsAlongTheLineWithinItsStrokeWidth)
{
    kest::SetRandomSeed(11);
    const CVector2<int> a(100, 300), b(500, 300);
    const std::vector<CVector2<float> > scribble = MakeScribbleLine(a, b);
    // A loose lower bound: boxes 400 apart leave 335 pixels, so 167 steps and 168 segments, each
    // giving at least one stroke.
    ASSERT_GT(scribble.size(), 40u);
    EXPECT_TRUE(AllFinite(scribble));
    // A point exactly at y = 300 is counted as below.
    int above = 0, below = 0;
    for (const auto& p : scribble) {
        // The sum of the wobbly line's tolerance, the longest stroke of 18 and the longest single
        // advance of 10.
        EXPECT_LT(DistanceFromLine(p, F(a), F(b)), 12.0f + 18.0f + 10.0f);
        // The line starts at x = 132.5, so a full stroke straight back from there still ends at
        // 114.5.
        EXPECT_GT(p.x, 100.0f);
        EXPECT_LT(p.x, 500.0f + 10.0f);
        (p.y < 300 ? above : below) += 1;
    }
    // Points on both sides show that the strokes alternate instead of leaning one way.
    EXPECT_GT(above, 5);
    EXPECT_GT(below, 5);
}

TEST(ConnectionLinesTest, TheLookOfAConnectionFollowsCompletionTheSeaWaysAndTheLevelJustPlayed)
{
    const LevelEntry open = MapEntry("data/levels/a.xml", 0, 2, false);
    const LevelEntry done = MapEntry("data/levels/b.xml", 0, 2, true);
    const LevelEntry done2 = MapEntry("data/levels/c.xml", 0, 2, true);
    // This entry and seaWayOne have an empty file name, which an empty played name must not match.
    const LevelEntry exitBoat = MapEntry("", 3, 2, true);
    const LevelEntry seaWayOne = MapEntry("", 1, 1, true);
    const LevelEntry openOne = MapEntry("data/levels/d.xml", 0, 1, false);
    const LevelEntry doneOne = MapEntry("data/levels/e.xml", 0, 1, true);
    const LevelEntry elsewhere = MapEntry("data/levels/f.xml", 0, 3, false);
    const struct
    {
        // The pair becomes levels 0 and 1, so swapped means that the line runs from level 1 to
        // level 0.
        LevelEntry first, second;
        int island;
        std::string played;
        EConnectionLook look;
        bool swapped;
    } cases[] = {
        {open, open, 2, "", CONNECTION_LIGHT, false},
        {open, done, 2, "", CONNECTION_DARK, false},
        {done, done2, 2, "", CONNECTION_DARK, false},
        {done, open, 2, "data/levels/b.xml", CONNECTION_PATH, false},
        {open, done, 2, "data/levels/b.xml", CONNECTION_PATH, true},
        {done, done2, 2, "data/levels/b.xml", CONNECTION_DARK, false},   // nothing newly opened
        {exitBoat, open, 2, "", CONNECTION_LIGHT, false},
        {exitBoat, done, 2, "", CONNECTION_DARK, false},   // a completed level leads on to the exit
        {seaWayOne, openOne, 1, "", CONNECTION_LIGHT, false},
        {seaWayOne, doneOne, 1, "", CONNECTION_DARK, false},
        {exitBoat, open, 2, "", CONNECTION_LIGHT, false},   // an empty name matches no boat
        {open, elsewhere, 2, "", CONNECTION_SKIPPED, false},
        {open, elsewhere, -1, "", CONNECTION_LIGHT, false},
    };
    for (const auto& c : cases) {
        const std::vector<LevelEntry> levels = {c.first, c.second};
        // Starts as the opposite of the expected value, so a call that never wrote it would fail.
        bool swapped = !c.swapped;
        EXPECT_EQ(ClassifyConnection(levels, Connection(0, 1), c.island, c.played, &swapped), c.look)
            << c.first.LevelFilename << " - " << c.second.LevelFilename << " played " << c.played;
        EXPECT_EQ(swapped, c.swapped) << c.first.LevelFilename << " - " << c.second.LevelFilename;
    }
    // Index 2 is one past the end and -1 is below the start. These calls also leave out swapped,
    // so its null default is exercised.
    const std::vector<LevelEntry> two = {open, done};
    EXPECT_EQ(ClassifyConnection(two, Connection(0, 2), 2, ""), CONNECTION_SKIPPED);
    EXPECT_EQ(ClassifyConnection(two, Connection(-1, 1), 2, ""), CONNECTION_SKIPPED);
}

TEST(ConnectionLinesTest, TheDrawingsHoldOneLinePerShownConnectionAndTheRoadJustOpenedAgain)
{
    kest::SetRandomSeed(3);
    const std::vector<LevelEntry> levels = {
        MapEntry("data/levels/a.xml", 0, 1, true, 100, 100), MapEntry("data/levels/b.xml", 0, 1, false, 400, 100),
        MapEntry("data/levels/c.xml", 0, 1, false, 400, 400), MapEntry("data/levels/d.xml", 0, 2, false, 700, 400)};
    // On island 1 with a.xml played, the first connection is the path and the second is light,
    // since both its ends are open. The third leaves the island and the fourth names a missing
    // level, so two lines and one path drawing remain.
    const std::vector<Connection> connections = {Connection(0, 1), Connection(1, 2), Connection(2, 3),
                                                 Connection(0, 9)};
    SConnectionDrawings drawings = BuildConnectionDrawings(levels, connections, 1, "data/levels/a.xml");
    ASSERT_TRUE(drawings.lines.Get() && drawings.path.Get());
    ASSERT_EQ(drawings.lines->myDrawings.size(), 2u);
    ASSERT_EQ(drawings.path->myDrawings.size(), 1u);
    // The road from the level just played: light beneath, dark scribble over it.
    EXPECT_EQ(drawings.lines->myDrawings[0]->myColor, kest::CColor<unsigned char>(125, 125, 125, 200));
    EXPECT_EQ(drawings.path->myDrawings[0]->myColor, kest::CColor<unsigned char>(65, 65, 65, 225));
    EXPECT_EQ(drawings.lines->myDrawings[0]->myBrushFile, "data/gfx/quillo_brush.xml");

    // Without an island filter the third connection is drawn as well, making three lines; the one
    // to level 9 is still skipped. With no played level the first is plain dark and the path
    // collection exists but is empty.
    drawings = BuildConnectionDrawings(levels, connections, -1, "");
    EXPECT_EQ(drawings.lines->myDrawings.size(), 3u);
    EXPECT_TRUE(drawings.path->myDrawings.empty());
    EXPECT_EQ(drawings.lines->myDrawings[0]->myColor, kest::CColor<unsigned char>(65, 65, 65, 225));
}

TEST(ConnectionLinesTest, MapEditingAddsAConnectionOnlyBetweenTwoLevelsNotYetJoined)
{
    std::vector<Connection> connections = {Connection(1, 2)};
    EXPECT_FALSE(AddConnectionOnce(connections, 3, 3));
    EXPECT_FALSE(AddConnectionOnce(connections, 1, 2));
    EXPECT_FALSE(AddConnectionOnce(connections, 2, 1));
    // Sharing level 2 with an existing connection is no obstacle; what counts is the pair.
    EXPECT_TRUE(AddConnectionOnce(connections, 2, 3));
    ASSERT_EQ(connections.size(), 2u);
    // The new entry comes last and keeps the pressed level first.
    EXPECT_EQ(connections[1].id_first, 2);
    EXPECT_EQ(connections[1].id_second, 3);
}
