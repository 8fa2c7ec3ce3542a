/*
 * Drives a stroke canvas through BeginStroke, StrokeTo and FinishStroke and checks what it leaves
 * behind. Two rectangles matter: the dirty rectangle, which also clips the canvas sprite during a
 * stroke and grows in limited steps, and the stroke bounds, which take in a new point at once and
 * give the cut-out sprite its place and width. Pixels are read from the processor-side surfaces of
 * the shared fixture.
 */
#include "quillo_full/look/drawing/strokecanvas.h"

#include "quillo_full/look/drawing/tests/rendererfixture.h"

#include <gtest/gtest.h>

namespace {

using quillo::CStrokeCanvas;
using quillo_test::Painted;
using quillo_test::PaintedAt;
using Rect = kest::CRect<int>;

class StrokeCanvasTest : public quillo_test::RendererFixture
{
protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        myCanvas.reset(new CStrokeCanvas(true));
        // A 5 x 5 square: extent 5, half extent 2 or 3 as the brush rounds.
        myCanvas->GetBrush() = quillo_test::SquareBrush(5);
    }
    void TearDown() override
    {
        // The canvas has to go before the base class deletes the screen layer, and while the
        // buffer factory is still current.
        myCanvas.reset();
        RendererFixture::TearDown();
    }
    std::unique_ptr<CStrokeCanvas> myCanvas;
};

TEST_F(StrokeCanvasTest, TheDirtyRectangleStartsAroundThePointAndEndsAtTheCanvasEdge)
{
    struct SCase
    {
        CVector2<int> start;
        Rect dirty;
    };
    // The square of 200 is centred on the start: 500 - 100 = 400. The canvas ends at x = 1074 and
    // y = 818, so the other two are cut to 1074 - 900 = 174 and 818 - 700 = 118.
    for (const SCase& c : {SCase{{500, 400}, Rect(400, 300, 200, 200)}, SCase{{1000, 400}, Rect(900, 300, 174, 200)},
                           SCase{{300, 800}, Rect(200, 700, 200, 118)}})
    {
        SCOPED_TRACE(c.start.x);
        myCanvas->BeginStroke(c.start);
        EXPECT_EQ(myCanvas->GetDirtyRect(), c.dirty);
        EXPECT_EQ(myCanvas->GetCanvasSprite()->GetClipRect(), c.dirty);
        myCanvas->FinishStroke();
    }
}

TEST_F(StrokeCanvasTest, AFastMoveGrowsTheDirtyRectangleByFiftyAndTheBoundsInFull)
{
    myCanvas->BeginStroke(CVector2<int>(500, 400));
    const CVector2<int> e = myCanvas->GetBrush().GetExtent();
    const CVector2<int> h = myCanvas->GetBrush().GetHalfExtent();
    EXPECT_EQ(myCanvas->GetStrokeBounds(), Rect(500 - h.x, 400 - h.y, 2 * h.x, 2 * h.y));
    myCanvas->StrokeTo(CVector2<int>(900, 100));
    // The right edge goes from 600 to 650 and the top from 300 to 250, though the point is much
    // farther; giving the same point again moves both by another 50.
    EXPECT_EQ(myCanvas->GetDirtyRect(), Rect(400, 250, 250, 250));
    // The start counts with the half extent, the later point with the full one: 900 + 5 = 905 on
    // the right, 100 - 5 = 95 at the top.
    EXPECT_EQ(myCanvas->GetStrokeBounds(), Rect(500 - h.x, 100 - e.y, 900 + e.x - (500 - h.x), 400 + h.y - (100 - e.y)));
    myCanvas->StrokeTo(CVector2<int>(900, 100));
    EXPECT_EQ(myCanvas->GetDirtyRect(), Rect(400, 200, 300, 300));
    EXPECT_EQ(myCanvas->GetCanvasSprite()->GetClipRect(), myCanvas->GetDirtyRect());
}

TEST_F(StrokeCanvasTest, AFinishedStrokeIsCutOutAndTheCanvasCleaned)
{
    kest::CSprite* canvas = myCanvas->GetCanvasSprite();
    EXPECT_FALSE(myCanvas->FinishStroke().Get());
    EXPECT_EQ(Painted(canvas), 0);
    EXPECT_EQ(canvas->GetClipRect(), Rect(0, 0, 1, 1));
    EXPECT_EQ(canvas->GetX(), -50);
    EXPECT_EQ(canvas->GetImage()->GetWidth(), 1124);
    EXPECT_EQ(canvas->GetImage()->GetHeight(), 868);

    myCanvas->SetColor(kest::CColor<unsigned char>(200, 10, 10, 0));
    EXPECT_EQ(myCanvas->GetBrush().GetColor(), kest::CColor<unsigned char>(200, 10, 10, 255));
    myCanvas->SetStrokeZ(59);
    // x = -20 is off the screen but inside the canvas, which starts at -50, so the paint there
    // must survive into the cut-out sprite.
    myCanvas->BeginStroke(CVector2<int>(-20, 300));
    myCanvas->StrokeTo(CVector2<int>(100, 300));
    myCanvas->StrokeTo(CVector2<int>(100, 340));
    const int painted = Painted(canvas);
    EXPECT_GT(painted, 0);
    EXPECT_TRUE(PaintedAt(canvas, -10, 300));

    const kest::CSpritePtr stroke = myCanvas->FinishStroke();
    ASSERT_TRUE(stroke.Get());
    EXPECT_EQ(stroke->GetX(), myCanvas->GetStrokeBounds().x);
    EXPECT_EQ(stroke->GetRect().w, myCanvas->GetStrokeBounds().w);
    EXPECT_EQ(stroke->GetLayer(), 59);
    EXPECT_EQ(Painted(stroke.Get()), painted);
    EXPECT_TRUE(PaintedAt(stroke.Get(), -10, 300));
    EXPECT_TRUE(PaintedAt(stroke.Get(), 100, 330));
    EXPECT_EQ(Painted(canvas), 0);
    EXPECT_FALSE(myCanvas->IsStrokeInProgress());
    EXPECT_EQ(canvas->GetClipRect(), Rect(0, 0, 1, 1));
}

TEST_F(StrokeCanvasTest, FinishingAStrokeCleansOnlyTheAreaTheStrokeCouldPaint)
{
    // Paint far from the stroke, behind the canvas's back: no stroke drew it,
    // so the stroke's cleaning must not reach it.
    kest::CSprite* canvas = myCanvas->GetCanvasSprite();
    kest::CBrush::DrawLine(CVector2<int>(900, 700), CVector2<int>(910, 700), &myCanvas->GetBrush(), canvas);
    ASSERT_TRUE(PaintedAt(canvas, 905, 700));
    myCanvas->BeginStroke(CVector2<int>(100, 100));
    myCanvas->StrokeTo(CVector2<int>(300, 150));
    // (200, 125) is the middle of the line. Without this check the later ones could pass on a
    // canvas that was never painted.
    ASSERT_TRUE(PaintedAt(canvas, 200, 125));
    ASSERT_TRUE(myCanvas->FinishStroke().Get());
    EXPECT_FALSE(PaintedAt(canvas, 200, 125));
    EXPECT_FALSE(PaintedAt(canvas, 100, 100));
    EXPECT_FALSE(PaintedAt(canvas, 300, 150));
    EXPECT_TRUE(PaintedAt(canvas, 905, 700));
}

} // namespace
