/*
 * Checks the sprites made from drawing data, painted at once or bit by bit by slow drawers. A
 * gradual test switches the animation on, builds the sprite, moves the fixture's time forward and
 * compares the painted pixels with those of a sprite built at once. The animation and the
 * permission for slow drawing are set through free functions and not per sprite, so they must be
 * set before the step they are meant for. The remaining tests cover erased drawings, collections,
 * and points too far out for a surface.
 */
#include "quillo_full/look/drawing/drawingrenderer.h"

#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/tests/rendererfixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using quillo::CQuilloDrawingData;
using quillo::CQuilloDrawingDataCollection;
using quillo::CSlowDrawer;
using quillo_test::Painted;
using quillo_test::PaintedAt;
using Points = std::vector<CVector2<float> >;

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

const kest::CColor<unsigned char> INK(20, 30, 200, 255);

// Sets the brush directly, so that the pixel counts below do not hang on a brush file. The caller
// owns the result: tests wrap it or give it to a collection.
CQuilloDrawingData* NewDrawing(const Points& points, const CVector2<int>& position = CVector2<int>(150, 120))
{
    CQuilloDrawingData* drawing = new CQuilloDrawingData(points, INK, position);
    drawing->myBrush = quillo_test::SquareBrush();
    return drawing;
}

class DrawingRendererTest : public quillo_test::RendererFixture
{
protected:
    // Runs the drawers to their end; false when one is still running after
    // the time.
    static bool RunDrawersOut(unsigned ms = 5000)
    {
        // The time limit turns a drawer that never ends into a failed test instead of a hang.
        for (unsigned t = 0; t < ms && quillo::AreSlowDrawersRunning(); t += 5) Advance(5);
        return !quillo::AreSlowDrawersRunning();
    }
};

TEST_F(DrawingRendererTest, AtOnceDrawingCoversItsPointsWithTheBrushMargin)
{
    std::unique_ptr<CQuilloDrawingData> drawing(NewDrawing(Points{{100, 100}, {200, 140}}));
    const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
    ASSERT_TRUE(sprite.Get());
    const int margin = drawing->myBrush.GetRadius();
    EXPECT_EQ(sprite->GetX(), 100 - margin);
    EXPECT_EQ(sprite->GetY(), 100 - margin);
    // The points span 200 - 100 = 100 across and 140 - 100 = 40 down; the brush's radius is added
    // on both sides.
    EXPECT_EQ(sprite->GetRect().w, 100 + 2 * margin);
    EXPECT_EQ(sprite->GetRect().h, 40 + 2 * margin);
    EXPECT_EQ(sprite->GetLayer(), 110);
    EXPECT_EQ(sprite->GetParent(), kest::CScreenLayer::GetSingletonPtr());
    ASSERT_TRUE(sprite->GetCenterPoint());
    // The centre point counts from the sprite's corner, while the drawing's position (150, 120) is
    // in screen coordinates.
    EXPECT_FLOAT_EQ(sprite->GetCenterPoint()->centerX, 150.0f - sprite->GetX());
    EXPECT_FLOAT_EQ(sprite->GetCenterPoint()->centerY, 120.0f - sprite->GetY());
    EXPECT_TRUE(PaintedAt(sprite.Get(), 100, 100));
    EXPECT_TRUE(PaintedAt(sprite.Get(), 150, 120));
    EXPECT_TRUE(PaintedAt(sprite.Get(), 199, 139));
    // The lower left corner lies within the sprite but off the slanted line, so it must stay
    // empty.
    EXPECT_FALSE(PaintedAt(sprite.Get(), 100, 139));
    EXPECT_EQ(quillo_test::Surface(sprite.Get())->GetPixel(150 - sprite->GetX(), 120 - sprite->GetY()), INK);
}

TEST_F(DrawingRendererTest, NullOrUnknownDrawingsAreLoggedAndGiveNoSprite)
{
    kest_test::CLogCapture log;
    EXPECT_FALSE(quillo::CreateDrawing(nullptr, 0, 1.0f).Get());
    EXPECT_TRUE(log.Has("CreateDrawing - couldn't recognize the type of CQuilloDrawingData", kest::LOG_ERROR));
}

TEST_F(DrawingRendererTest, GradualDrawingEndsWithThePicture)
{
    // The speed of a 300 long path: 10 to 12.5 per step raised to 25 below
    // 1500 ms, so about 12 steps after a delay of up to 650 ms.
    struct SCase
    {
        unsigned duration;
        float low, high;
    };
    // The two halves of the path are 150 long each. Twice the time halves the speed, from 10 to
    // 12.5 down to 5 to 6.25, and at 2000 ms it is not raised, so the two rows cover both rules.
    for (const SCase& c : {SCase{1000, 25.0f, 25.0f}, SCase{2000, 5.0f, 6.25f}})
    {
        SCOPED_TRACE(c.duration);
        std::unique_ptr<CQuilloDrawingData> atOnce(NewDrawing(Points{{100, 200}, {250, 200}, {400, 200}}));
        const kest::CSpritePtr reference = quillo::CreateDrawing(atOnce.get(), 0, 1.0f);

        quillo::SetDrawingAnimation(true, c.duration);
        std::unique_ptr<CQuilloDrawingData> drawing(NewDrawing(atOnce->myPoints));
        const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
        // Switched off again right after building: the drawer already made goes on by itself.
        quillo::SetDrawingAnimation(false, 1000);
        ASSERT_TRUE(sprite.Get());
        EXPECT_EQ(Painted(sprite.Get()), 0);
        ASSERT_EQ(CSlowDrawer::GetLiveDrawers().size(), 1u);
        const CSlowDrawer* drawer = CSlowDrawer::GetLiveDrawers()[0];
        EXPECT_GE(drawer->GetSpeed(), c.low);
        EXPECT_LE(drawer->GetSpeed(), c.high);
        EXPECT_LE(drawer->GetStartDelay(), 650);

        // Nothing before the start delay is over.
        Advance(static_cast<unsigned>(drawer->GetStartDelay()) / 5 * 5);
        // The time was rounded down to whole steps of 5 ms, a delay of 333 to 330 for instance, so
        // the clock has not passed the delay yet.
        EXPECT_EQ(Painted(sprite.Get()), 0);
        Advance(50);
        const int early = Painted(sprite.Get());
        EXPECT_GT(early, 0);
        EXPECT_LT(early, Painted(reference.Get()));
        // Counted with the slowest speed allowed, plus two to spare: 300 / 25 + 2 = 14 steps for
        // the first row, 300 / 5 + 2 = 62 for the second.
        const unsigned steps = static_cast<unsigned>(300.0f / c.low) + 2;
        Advance(steps * CSlowDrawer::STEP_MS);
        EXPECT_FALSE(quillo::AreSlowDrawersRunning());
        EXPECT_EQ(Painted(sprite.Get()), Painted(reference.Get()));
        EXPECT_TRUE(PaintedAt(sprite.Get(), 399, 200));
    }
}

TEST_F(DrawingRendererTest, SlowDrawersWaitWhileSlowDrawingIsNotAllowed)
{
    quillo::SetDrawingAnimation(true, 1000);
    std::unique_ptr<CQuilloDrawingData> drawing(NewDrawing(Points{{100, 200}, {400, 200}}));
    const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
    quillo::SetSlowDrawingAllowed(false);
    // Longer than the greatest delay of 650 ms and the 1000 ms of drawing together, so a drawer
    // that ignored the ban would have painted by now.
    Advance(2000);
    EXPECT_EQ(Painted(sprite.Get()), 0);
    EXPECT_TRUE(quillo::AreSlowDrawersRunning());
    quillo::SetSlowDrawingAllowed(true);
    EXPECT_TRUE(RunDrawersOut());
    EXPECT_TRUE(PaintedAt(sprite.Get(), 399, 200));
}

TEST_F(DrawingRendererTest, DestroyingTheDrawingCompletesThePictureAtOnce)
{
    std::unique_ptr<CQuilloDrawingData> atOnce(NewDrawing(Points{{100, 200}, {400, 260}}));
    const kest::CSpritePtr reference = quillo::CreateDrawing(atOnce.get(), 0, 1.0f);
    quillo::SetDrawingAnimation(true, 3000);
    CQuilloDrawingData* drawing = NewDrawing(atOnce->myPoints);
    const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing, 0, 1.0f);
    // Past the longest start delay of 650 ms but far from the 3000 ms of the whole drawing, so the
    // picture is caught half done.
    Advance(700);
    EXPECT_LT(Painted(sprite.Get()), Painted(reference.Get()));
    delete drawing;
    // The pen stands on whole pixels between steps: a slant may differ by a
    // stamp or so.
    EXPECT_NEAR(Painted(sprite.Get()), Painted(reference.Get()), 10);
    // The stopped drawer leaves once the run has deleted it.
    EXPECT_TRUE(quillo::AreSlowDrawersRunning());
    // A run without any time passing is enough to remove the stopped drawer.
    kest::RunFakeThreads(0);
    EXPECT_FALSE(quillo::AreSlowDrawersRunning());
}

TEST_F(DrawingRendererTest, ErasedDrawingsAreDrawnByTheirStampsAloneAlsoGradually)
{
    // The gap between the second and third stamp was erased: it stays empty
    // whether the drawer runs out or is stopped early.
    const Points stamps{{110, 110}, {130, 110}, {170, 110}};
    // Way 0 draws at once, way 1 lets the drawer run to its end, and way 2 stops it before any
    // time has passed. All three must give the same pixels.
    for (int way = 0; way < 3; ++way)
    {
        SCOPED_TRACE(way);
        std::unique_ptr<CQuilloDrawingData> drawing(NewDrawing(Points{{110, 110}, {170, 110}}));
        drawing->myStamps = stamps;
        quillo::SetDrawingAnimation(way > 0, 1000);
        const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
        if (way == 1) { EXPECT_TRUE(RunDrawersOut()); }
        if (way == 2) quillo::StopAllSlowDrawers();
        for (const CVector2<float>& stamp : stamps)
            EXPECT_TRUE(PaintedAt(sprite.Get(), static_cast<int>(stamp.x), 110)) << stamp.x;
        EXPECT_FALSE(PaintedAt(sprite.Get(), 120, 110));
        EXPECT_FALSE(PaintedAt(sprite.Get(), 150, 110));
        // Nine pixels for each of the three stamps, which are too far apart to overlap. A line
        // along the two points would paint many more.
        EXPECT_EQ(Painted(sprite.Get()), 27);
    }
}

TEST_F(DrawingRendererTest, NoTimeOrNoLengthIsDrawnAtOnce)
{
    // Such a drawer would otherwise never end.
    struct SCase
    {
        unsigned duration;
        Points points;
    };
    // No time in the first row, a single point in the second, and two equal points, so a path of
    // length zero, in the third.
    for (const SCase& c : {SCase{0, Points{{100, 100}, {160, 100}}}, SCase{1000, Points{{120, 130}}},
                           SCase{1000, Points{{120, 130}, {120, 130}}}})
    {
        SCOPED_TRACE(c.points.size());
        quillo::SetDrawingAnimation(true, c.duration);
        std::unique_ptr<CQuilloDrawingData> drawing(NewDrawing(c.points));
        const kest::CSpritePtr sprite = quillo::CreateDrawing(drawing.get(), 0, 1.0f);
        // Only the first row has a line reaching this pixel; the others paint around (120, 130).
        if (c.duration == 0) { EXPECT_TRUE(PaintedAt(sprite.Get(), 159, 100)); }
        kest::RunFakeThreads(0);
        EXPECT_FALSE(quillo::AreSlowDrawersRunning());
    }
}

TEST_F(DrawingRendererTest, CollectionsApplyTheirOffsetOnceAndAnchorOnTheirLastMember)
{
    CQuilloDrawingDataCollection collection;
    collection.myBrush = quillo_test::SquareBrush();
    collection.AddDrawingData(NewDrawing(Points{{100, 100}, {140, 100}}, CVector2<int>(0, 0)));
    collection.AddDrawingData(NewDrawing(Points{{120, 150}, {120, 180}}, CVector2<int>(130, 140)));
    collection.myMoveBy = CVector2<int>(10, 5);
    // The second build must give the same numbers as the first; an offset added again would move
    // the picture by another (10, 5).
    for (int build = 0; build < 2; ++build)
    {
        SCOPED_TRACE(build);
        const kest::CSpritePtr sprite = quillo::CreateDrawing(&collection, 0, 1.0f);
        ASSERT_TRUE(sprite.Get());
        const int margin = collection.myBrush.GetRadius();
        EXPECT_EQ(sprite->GetX(), 110 - margin);
        EXPECT_EQ(sprite->GetY(), 105 - margin);
        EXPECT_EQ(sprite->GetRect().h, 80 + 2 * margin);
        EXPECT_TRUE(PaintedAt(sprite.Get(), 110, 105));
        EXPECT_TRUE(PaintedAt(sprite.Get(), 130, 184));
        // The last member's position (130, 140) plus the offset (10, 5). The first member's (0, 0)
        // plays no part.
        EXPECT_FLOAT_EQ(sprite->GetCenterPoint()->centerX, 140.0f - sprite->GetX());
        EXPECT_FLOAT_EQ(sprite->GetCenterPoint()->centerY, 145.0f - sprite->GetY());
        // Building changes the data: the member itself now holds the moved position, also after
        // the second round.
        EXPECT_EQ(collection.myDrawings[1]->myPosition, CVector2<int>(140, 145));
    }
    CQuilloDrawingDataCollection empty;
    EXPECT_FALSE(quillo::CreateDrawing(&empty, 0, 1.0f).Get());
}

TEST_F(DrawingRendererTest, CanvasSpritesStayWithinTheLargestSurface)
{
    // A drawing file may hold points far beyond any level: a stroke to one
    // walks no further than 100000 pixels (the fuzzer found one that took
    // minutes).
    std::unique_ptr<CQuilloDrawingData> far(NewDrawing(Points{{5, 5}, {1e30f, 5}, {-90000, 12}}));
    // The counter runs on through the tests, so only the difference belongs to this drawing.
    const long before = kest_test::CBufferPixel::Stamper().stamps;
    const kest::CSpritePtr farSprite = quillo::CreateDrawing(far.get(), 0, 1.0f);
    EXPECT_LE(kest_test::CBufferPixel::Stamper().stamps - before, 400000);
    EXPECT_EQ(farSprite->GetImage()->GetWidth(), quillo::MAX_CANVAS_SIDE);

    kest::CBrush brush = quillo_test::SquareBrush();
    const kest::CSpritePtr huge(quillo::CreateCanvasSprite(Points{{0, 0}, {9000, 10}}, brush, INK, 2, 0.5f));
    EXPECT_EQ(huge->GetImage()->GetWidth(), quillo::MAX_CANVAS_SIDE);
    // Each side is limited on its own: the height keeps its 24 pixels while the width is cut.
    EXPECT_EQ(huge->GetImage()->GetHeight(), 24);
    EXPECT_FLOAT_EQ(huge->GetScale().x, 0.5f);
    // The brush passed in is changed by the call and comes back with the drawing's colour.
    EXPECT_EQ(brush.GetColor(), INK);
    const kest::CSpritePtr none(quillo::CreateCanvasSprite(Points(), brush, INK, 2, 1.0f));
    // Without points there is still a sprite, with a surface one pixel wide, whereas CreateDrawing
    // gives none for an empty collection.
    EXPECT_EQ(none->GetImage()->GetWidth(), 1);
}

} // namespace
