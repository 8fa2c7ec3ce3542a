/*
 * Holds the drawing data to exact results: start values, bounds, moving, scaling, turning,
 * erasing, and what a collection accepts, flattens, copies and reports when destroyed. Single
 * drawings come from Line and are freed by the test; drawings put into a collection are left to
 * it. Many tests run a table of cases, with a trace naming the row that failed. Stamps are often
 * set by hand, so that the expected positions follow from the table and not from a brush.
 */
#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

using quillo::CQuilloDrawingData;
using quillo::CQuilloDrawingDataCollection;
using Points = std::vector<CVector2<float> >;

// Set up during static initialisation, before main runs a test; the log is deleted at tear-down.
kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

const kest::CColor<unsigned char> INK(10, 20, 30, 255);

std::unique_ptr<CQuilloDrawingData> Line(const Points& points, const CVector2<int>& position = CVector2<int>())
{
    return std::unique_ptr<CQuilloDrawingData>(new CQuilloDrawingData(points, INK, position));
}

void ExpectPoint(const CVector2<float>& p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

// The start bounds are inverted, the minimum at 1000000 and the maximum at -1000000, so they
// cannot pass for those of a real drawing. GetMinPoint has start values of its own, different for
// a drawing and a collection and different in x and y; the test holds each of them.
TEST(DrawingDataTest, EmptyDrawingsKeepTheirStartValues)
{
    const auto empty = Line(Points());
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_EQ(empty->GetDrawingType(), 1);
    ExpectPoint(empty->myMin, 1000000, 1000000);
    ExpectPoint(empty->myMax, -1000000, -1000000);
    ExpectPoint(empty->GetMinPoint(), 100000000, 10000000);
    EXPECT_EQ(empty->myBrushFile, "data/gfx/quillo_brush.xml");
    EXPECT_EQ(empty->myColor, INK);

    CQuilloDrawingDataCollection collection;
    EXPECT_TRUE(collection.IsEmpty());
    EXPECT_EQ(collection.GetDrawingType(), 2);
    ExpectPoint(collection.GetMinPoint(), 1000000, 100000);

    // A member's bounds merge in; its stamps do not count.
    auto* member = new CQuilloDrawingData(Points{{5, 40}, {30, 10}}, INK, CVector2<int>());
    member->myStamps = Points{{-100, -100}};
    collection.AddDrawingData(member);
    collection.AddDrawingData(new CQuilloDrawingData(Points{{50, 20}}, INK, CVector2<int>()));
    collection.UpdateBounds();
    // The corner need not be a point of the drawing: 5 comes from (5, 40) and 10 from (30, 10).
    // Had the stamp counted, both would be -100.
    ExpectPoint(collection.myMin, 5, 10);
    ExpectPoint(collection.myMax, 50, 40);
    ExpectPoint(collection.GetMinPoint(), 5, 10);
}

TEST(DrawingDataTest, MoveScaleAndRotateChangePointsStampsAndPosition)
{
    auto drawing = Line(Points{{10, 10}, {20, 30}}, CVector2<int>(7, 7));
    drawing->myStamps = Points{{12, 14}};

    drawing->MoveBy(CVector2<float>(0.9f, -0.9f));
    ExpectPoint(drawing->myPoints[0], 10.9f, 9.1f);
    ExpectPoint(drawing->myStamps[0], 12.9f, 13.1f);
    EXPECT_EQ(drawing->myPosition, CVector2<int>(7, 7));  // each component truncated: nothing
    ExpectPoint(drawing->myMin, 10.9f, 9.1f);
    drawing->MoveBy(CVector2<float>(-2.5f, 3.7f));
    // Truncation goes towards zero: 7 - 2 = 5 and 7 + 3 = 10, where rounding down would give x =
    // 4. The 0.9 lost by the first move is not carried over either, or x would be 6.
    EXPECT_EQ(drawing->myPosition, CVector2<int>(5, 10));

    auto scaled = Line(Points{{10, 10}, {20, 30}}, CVector2<int>(15, 3));
    scaled->ScaleAround(CVector2<float>(2.0f, 0.5f), CVector2<float>(10.9f, 10.0f));
    // Points use the centre unrounded: x = 10.9 + 9.1 * 2 = 29.1 and y = 10 + 20 * 0.5 = 20.
    ExpectPoint(scaled->myPoints[1], 29.1f, 20.0f);
    // cx, cy = 10, 10: x = 10 + trunc(5 * 2 + 0.5), y = 10 + trunc(-7 * 0.5 + 0.5)
    EXPECT_EQ(scaled->myPosition, CVector2<int>(20, 7));
    // The first point now lies at x = 10.9 - 0.9 * 2 = 9.1, outside these bounds, which shows that
    // scaling did not update them.
    ExpectPoint(scaled->myMin, 10, 10);  // the bounds stay as they were

    auto turned = Line(Points{{11.4f, 20.6f}}, CVector2<int>(100, 100));
    turned->RotateAround(static_cast<float>(M_PI), CVector2<float>(10.4f, 20.6f));
    // Half a turn takes the point from 1 right of the centre to 1 left of it. The sine of a float
    // pi is not quite zero, hence the tolerance.
    EXPECT_NEAR(turned->myPoints[0].x, 9.4f, 1e-4);
    EXPECT_NEAR(turned->myPoints[0].y, 20.6f, 1e-4);
    // The old position does not matter here: the result is the centre (10.4, 20.6) rounded to
    // whole numbers, not (100, 100) turned around it.
    EXPECT_EQ(turned->myPosition, CVector2<int>(10, 21));
}

// Erasing does not shorten the list: a stamp within the radius takes its neighbour's place, so the
// count stays and the gap shows only in the positions. Once the stamps all share one spot, nothing
// is left to draw and the drawing is emptied. The last row gets there without a hit, as its stamps
// are 8 away from the point and the radius is 3.
TEST(DrawingDataTest, EraseAtCollapsesStampsOntoTheirNeighbours)
{
    struct
    {
        const char* name;
        Points stamps;
        bool erasable;
        CVector2<float> point;
        float radius;
        Points expectedStamps;  // empty: the drawing is emptied (points too)
        // Tells the rows where nothing may happen from those that empty the drawing, since both
        // leave expectedStamps empty.
        bool unchanged;
    } const cases[] = {
        {"not erasable", {{10, 10}, {20, 10}}, false, {10, 10}, 5, {}, true},
        {"far outside the grown bounds", {{10, 10}, {20, 10}}, true, {40, 10}, 5, {}, true},
        {"first stamp takes the second", {{10, 10}, {20, 10}, {30, 10}}, true, {10, 10}, 3,
         {{20, 10}, {20, 10}, {30, 10}}, false},
        {"later stamps take the one before", {{10, 10}, {20, 10}, {30, 10}}, true, {20, 10}, 3,
         {{10, 10}, {10, 10}, {30, 10}}, false},
        {"the only stamp", {{10, 10}}, true, {10, 10}, 3, {}, false},
        {"every stamp on one spot, outside the radius", {{12, 10}, {12, 10}}, true, {20, 10}, 3, {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto drawing = Line(Points{{10, 10}, {30, 10}});
        drawing->myStamps = c.stamps;
        drawing->myIsErasable = c.erasable;
        drawing->EraseAt(c.point, c.radius);
        if (c.unchanged)
        {
            EXPECT_EQ(drawing->myStamps.size(), c.stamps.size());
            EXPECT_EQ(drawing->myPoints.size(), 2u);
            continue;
        }
        // Must stop the test on a mismatch, as the loop below reads both lists by the same index.
        ASSERT_EQ(drawing->myStamps.size(), c.expectedStamps.size());
        for (std::size_t i = 0; i < c.expectedStamps.size(); ++i)
            ExpectPoint(drawing->myStamps[i], c.expectedStamps[i].x, c.expectedStamps[i].y);
        EXPECT_EQ(drawing->IsEmpty(), c.expectedStamps.empty());
    }

    // One point gives no stamps, so nothing can be erased.
    auto dot = Line(Points{{10, 10}});
    dot->EraseAt(CVector2<float>(10, 10), 5);
    EXPECT_FALSE(dot->IsEmpty());
    EXPECT_TRUE(dot->myStamps.empty());
}

TEST(DrawingDataTest, EraseAtMakesStampsWithTheBrushAndFollowsTheTransform)
{
    auto drawing = Line(Points{{100, 100}, {200, 100}});
    // The body has moved by (50, 0): the world point (100, 100) is (150, 100)
    // of the drawing.
    drawing->SetTransform(new quillo::DrawingTransform{0.0f, CVector2<float>(), CVector2<float>(50, 0)});
    drawing->EraseAt(CVector2<float>(100, 100), 6);
    // The drawing had no stamps before the call, so EraseAt made them. Without this check the loop
    // below would pass on an empty list.
    ASSERT_GT(drawing->myStamps.size(), 10u);
    for (const CVector2<float>& s : drawing->myStamps)
        EXPECT_GE((s - CVector2<float>(150, 100)).Length(), 6.0f) << s.x;
    EXPECT_FALSE(drawing->IsEmpty());
    EXPECT_FALSE(drawing->myBrush.IsEmpty());
}

TEST(DrawingDataTest, AddDrawingDataRefusesDrawingsFarOutsideTheField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct
    {
        float x0;
        bool added;
        // How many of the two messages are expected: 1 is the warning about the structure alone,
        // with the drawing still added; 2 means that it is also skipped.
        int errors;
    } const cases[] = {
        {2048, true, 0}, {2049, true, 1}, {11025, false, 2}, {-10000, true, 1}, {-10001, false, 2},
        {nan, false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.x0);
        kest_test::CLogCapture log;
        CQuilloDrawingDataCollection collection;
        // The second point lies inside the field, so the outcome hangs on x0 alone. NaN has its
        // own row because every ordered comparison with it is false, and a plain range check could
        // let it through.
        collection.AddDrawingData(new CQuilloDrawingData(Points{{c.x0, 5}, {0, 0}}, INK, CVector2<int>()));
        EXPECT_EQ(collection.myDrawings.size(), c.added ? 1u : 0u);
        // The bool is compared as 0 or 1, so a message logged twice fails as well.
        EXPECT_EQ(log.Count("Level structure corrupted contains #ind elements", kest::LOG_ERROR), c.errors > 0);
        EXPECT_EQ(log.Count("Skipping this drawing for safty", kest::LOG_ERROR), c.errors > 1);
    }

    // A later point that is no number is refused too; so is a drawing
    // without points, silently.
    kest_test::CLogCapture log;
    CQuilloDrawingDataCollection collection;
    collection.AddDrawingData(new CQuilloDrawingData(Points{{5, 5}, {5, INFINITY}}, INK, CVector2<int>()));
    collection.AddDrawingData(new CQuilloDrawingData(Points(), INK, CVector2<int>()));
    collection.AddDrawingData(nullptr);
    EXPECT_TRUE(collection.myDrawings.empty());
    // One message for three refusals: the null pointer is turned away silently too.
    EXPECT_EQ(log.Count("Skipping this drawing for safty"), 1);
}

TEST(DrawingDataTest, CollectionsAreFlattenedAndCopiedDeeply)
{
    auto* inner = new CQuilloDrawingDataCollection;
    // Pushed straight into the list, because AddDrawingData would flatten the nesting this test
    // needs.
    inner->myDrawings.push_back(new CQuilloDrawingData(Points{{1, 1}, {9, 9}}, INK, CVector2<int>()));
    inner->myDrawings.push_back(new CQuilloDrawingData(Points{{2, 2}}, INK, CVector2<int>()));
    auto* outer = new CQuilloDrawingDataCollection;
    outer->myDrawings.push_back(inner);
    outer->myDrawings.push_back(new CQuilloDrawingData(Points{{3, 3}}, INK, CVector2<int>()));

    CQuilloDrawingDataCollection flat;
    flat.AddDrawingData(outer);  // destroyed by the call
    ASSERT_EQ(flat.myDrawings.size(), 3u);
    for (const CQuilloDrawingData* member : flat.myDrawings) EXPECT_EQ(member->GetDrawingType(), 1);
    // The order survives flattening: the two inner drawings come first, then the outer one's own.
    ExpectPoint(flat.myDrawings[2]->myPoints[0], 3, 3);

    flat.myMoveBy = CVector2<int>(4, 5);
    flat.myDrawings[0]->myStamps = Points{{1, 1}, {1, 1}};
    std::unique_ptr<CQuilloDrawingData> copy(quillo::CloneDrawingData(&flat));
    ASSERT_EQ(copy->GetDrawingType(), 2);
    // The cast rests on the type check above, which ends the test for anything but a collection.
    auto* clone = static_cast<CQuilloDrawingDataCollection*>(copy.get());
    EXPECT_EQ(clone->myMoveBy, CVector2<int>(4, 5));
    clone->EraseAt(CVector2<float>(1, 1), 3);
    EXPECT_TRUE(clone->myDrawings[0]->IsEmpty());
    // The erasing emptied the clone's member; had the two shared it, the original would be empty
    // now.
    EXPECT_FALSE(flat.myDrawings[0]->IsEmpty());
    EXPECT_EQ(quillo::CloneDrawingData(nullptr), nullptr);

    // The player's sketches go, the level's own stay in order.
    flat.myDrawings[1]->myIsErasable = false;
    flat.myDrawings[2]->myIsErasable = false;
    const CQuilloDrawingData* second = flat.myDrawings[1];
    quillo::RemoveErasableDrawings(&flat);
    ASSERT_EQ(flat.myDrawings.size(), 2u);
    // The same object, moved up from index 1 to 0: kept members are neither copied nor replaced.
    // The first member went because it was still erasable.
    EXPECT_EQ(flat.myDrawings[0], second);
    quillo::RemoveErasableDrawings(nullptr);
}

// Records where it is erased.
class CEraseRecorder : public CQuilloDrawingData
{
public:
    void EraseAt(const CVector2<float>& point, float) override { myErased.push_back(point); }
    Points myErased;
};

// The first erasing point lies one spacing past the segment's start, and the walk goes on until
// the end is reached or passed: length 5 with spacing 2 gives 2, 4 and 6, length 4 just 2 and 4. A
// segment shorter than the spacing gives its start instead. Each segment starts afresh, which is
// why (0, 4) appears twice.
TEST(DrawingDataTest, EraseAlongPathStepsBySpacing)
{
    struct
    {
        const char* name;
        Points path;
        Points erased;
    } const cases[] = {
        {"one point", {{0, 0}}, {}},
        {"short segment: its start", {{0, 0}, {1, 0}}, {{0, 0}}},
        {"long segment: past its end", {{0, 0}, {5, 0}}, {{2, 0}, {4, 0}, {6, 0}}},
        {"two segments", {{0, 0}, {0, 4}, {1, 4}}, {{0, 2}, {0, 4}, {0, 4}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CEraseRecorder recorder;
        quillo::EraseDrawingAlongPath(&recorder, c.path, 3.0f, 2.0f);
        ASSERT_EQ(recorder.myErased.size(), c.erased.size());
        for (std::size_t i = 0; i < c.erased.size(); ++i)
            ExpectPoint(recorder.myErased[i], c.erased[i].x, c.erased[i].y);
    }
    // A spacing that would never end the walk erases nothing.
    CEraseRecorder recorder;
    quillo::EraseDrawingAlongPath(&recorder, Points{{0, 0}, {5, 0}}, 3.0f, 0.0f);
    EXPECT_TRUE(recorder.myErased.empty());
}

TEST(DrawingDataTest, JitterReverseAndMarker)
{
    CQuilloDrawingDataCollection collection;
    auto* member = new CQuilloDrawingData(Points{{10, 10}, {20, 20}, {30, 30}}, INK, CVector2<int>());
    // Fifty stamps on one spot, because a single random offset might happen to be zero; that none
    // of fifty moves in x is as good as impossible.
    member->myStamps = Points(50, CVector2<float>(5, 5));
    collection.myDrawings.push_back(member);
    quillo::JitterDrawing(&collection, 2.0f);
    for (std::size_t i = 0; i < 3; ++i)
    {
        const float base = 10.0f * (i + 1);
        EXPECT_LE(std::fabs(member->myPoints[i].x - base), 2.0f);
        EXPECT_LE(std::fabs(member->myPoints[i].y - base), 2.0f);
    }
    bool moved = false;
    for (const CVector2<float>& s : member->myStamps)
    {
        EXPECT_LE(std::fabs(s.x - 5.0f), 2.0f);
        EXPECT_LE(std::fabs(s.y - 5.0f), 2.0f);
        moved = moved || s.x != 5.0f;
    }
    EXPECT_TRUE(moved);

    // Jitter left random values behind, so the reversal starts from known ones.
    member->myPoints = Points{{1, 1}, {2, 2}};
    member->myStamps = Points{{3, 3}, {4, 4}};
    quillo::ReverseDrawingPoints(member);
    ExpectPoint(member->myPoints[0], 2, 2);
    ExpectPoint(member->myStamps[0], 4, 4);
    quillo::ReverseDrawingPoints(nullptr);

    std::unique_ptr<CQuilloDrawingData> marker(quillo::CreateMarkerDrawing(CVector2<int>(1024, 768)));
    ASSERT_EQ(marker->myPoints.size(), 1u);
    ExpectPoint(marker->myPoints[0], 1024, 768);
    EXPECT_EQ(marker->myColor, kest::CColor<unsigned char>(0, 0, 0, 0));
}

class CWatcher : public quillo::IDrawingDestroyWatcher
{
public:
    void OnDrawingDestroyed(const CQuilloDrawingData* drawing) override { myGone.push_back(drawing); }
    std::vector<const CQuilloDrawingData*> myGone;
};

TEST(DrawingDataTest, TheWatcherHearsOfEveryDrawingThatGoes)
{
    CWatcher watcher;
    quillo::SetDrawingDestroyWatcher(&watcher);
    auto* collection = new CQuilloDrawingDataCollection;
    auto* member = new CQuilloDrawingData(Points{{1, 1}}, INK, CVector2<int>());
    collection->myDrawings.push_back(member);
    delete collection;
    // The watcher is a local object, so it must be taken out before it goes out of scope; a later
    // drawing's end would otherwise reach a dead object.
    quillo::SetDrawingDestroyWatcher(nullptr);
    // Members are reported before their collection. Both objects are gone by now, so their
    // addresses may be compared but not followed.
    EXPECT_EQ(watcher.myGone,
              (std::vector<const CQuilloDrawingData*>{member, static_cast<CQuilloDrawingData*>(collection)}));
}

} // namespace
