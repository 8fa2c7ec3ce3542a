// The drawing eraser: the stroke it keeps, the hit test against turned and
// scaled sprites, the painting on processor-side surfaces, and the stroke
// applied to drawing data at a working scale.
#include "quillo_full/map/eraser/drawingeraser.h"

#include "quillo_full/look/drawing/drawingdata.h"

#include "kest/testing/bufferpixel.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

typedef std::vector<CVector2<float> > Points;

// Keeps the points it is asked to erase at, in the coordinates of the call.
class CEraseRecorder : public CQuilloDrawingData
{
public:
    explicit CEraseRecorder(const Points& points) : CQuilloDrawingData(points, kest::CColor<unsigned char>(), CVector2<int>()) {}
    void EraseAt(const CVector2<float>& point, float radius) override
    {
        erased.push_back(point);
        radii.push_back(radius);
    }
    Points erased;
    std::vector<float> radii;
};

// An opaque sprite of w x h at (x, y) on a processor-side surface.
kest::CSpritePtr OpaqueSprite(int x, int y, int w, int h)
{
    kest_test::CBufferPixel* surface = new kest_test::CBufferPixel(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) surface->pixels.At(i, j) = 0xff000000u;
    kest::CSpritePtr sprite(new kest::CSprite(surface));
    sprite->MoveTo(x, y);
    return sprite;
}

int AlphaAt(const kest::CSpritePtr& sprite, int x, int y)
{
    return static_cast<int>(static_cast<kest_test::CBufferPixel*>(sprite->GetImage())->pixels.At(x, y) >> 24);
}

class DrawingEraserTest : public ::testing::Test
{
protected:
    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope{&myFactory};
};

} // namespace

TEST_F(DrawingEraserTest, TheStrokeDropsPointsCloseToTheLastOne)
{
    CDrawingEraser eraser;
    EXPECT_FLOAT_EQ(eraser.myRadius, 5.0f);
    eraser.EraseTo(CVector2<float>(10, 10));
    eraser.EraseTo(CVector2<float>(12, 10));      // 2.0 away: dropped
    eraser.EraseTo(CVector2<float>(11.4f, 11.4f));  // closer still
    EXPECT_EQ(eraser.myStroke.size(), 1u);
    eraser.EraseTo(CVector2<float>(12.01f, 10));
    EXPECT_EQ(eraser.myStroke, (Points{{10, 10}, {12.01f, 10}}));
}

TEST_F(DrawingEraserTest, HitTestAgainstTurnedAndScaledSprites)
{
    CDrawingEraser eraser;
    kest::CSpritePtr plain = OpaqueSprite(100, 100, 40, 20);
    struct SCase
    {
        CVector2<float> a, b;
        bool hit;
    };
    const SCase cases[] = {
        {{110, 110}, {111, 111}, true},   // inside
        {{96, 90}, {96, 130}, true},      // within the radius of the left edge
        {{94, 90}, {94, 130}, false},
        {{50, 110}, {200, 110}, true},    // across, both ends outside
        {{120, 60}, {120, 94}, false},
    };
    for (const SCase& c : cases) EXPECT_EQ(eraser.SegmentTouchesSprite(c.a, c.b, plain), c.hit) << c.a.x << "," << c.a.y;
    // Turned by 90 degrees the box stands upright about its centre (120, 110).
    kest::CSpritePtr turned = OpaqueSprite(100, 100, 40, 20);
    turned->SetAngle(static_cast<float>(M_PI / 2));
    EXPECT_EQ(RotatedRectBounds(turned->GetRect(), turned->GetAngle()), kest::CRect<int>(110, 90, 20, 40));
    EXPECT_TRUE(eraser.SegmentTouchesSprite(CVector2<float>(120, 86), CVector2<float>(121, 86), turned));
    EXPECT_FALSE(eraser.SegmentTouchesSprite(CVector2<float>(102, 110), CVector2<float>(103, 110), turned));
    EXPECT_FALSE(eraser.SegmentTouchesSprite(CVector2<float>(0, 0), CVector2<float>(1, 1), kest::CSpritePtr()));
}

TEST_F(DrawingEraserTest, PaintsWhereTheMouseWentAlsoOnATurnedSprite)
{
    CDrawingEraser eraser;
    kest::CSpritePtr plain = OpaqueSprite(0, 0, 60, 60);
    kest::CSpritePtr far = OpaqueSprite(500, 500, 20, 20);
    eraser.mySprites = {plain, kest::CSpritePtr(), far};
    // A click without movement still erases a dot.
    eraser.EraseTo(CVector2<float>(30, 30));
    EXPECT_LT(AlphaAt(plain, 30, 30), 255);
    EXPECT_EQ(AlphaAt(plain, 5, 5), 255);
    EXPECT_EQ(AlphaAt(far, 10, 10), 255);
    eraser.EraseTo(CVector2<float>(30, 50));
    EXPECT_LT(AlphaAt(plain, 30, 40), 255);

    // Turned by 90 degrees about its centre (30, 30): a stroke along the
    // screen's x axis at y = 20 lands on the image's column x = 20.
    kest::CSpritePtr turned = OpaqueSprite(0, 0, 60, 60);
    turned->SetAngle(static_cast<float>(M_PI / 2));
    CDrawingEraser second;
    second.mySprites = {turned};
    second.EraseTo(CVector2<float>(10, 20));
    second.EraseTo(CVector2<float>(50, 20));
    EXPECT_LT(AlphaAt(turned, 20, 30), 255);
    EXPECT_EQ(AlphaAt(turned, 30, 20), 255);
}

TEST_F(DrawingEraserTest, ApplyToDrawingAtAWorkingScale)
{
    CDrawingEraser eraser;
    CEraseRecorder drawing(Points{{100, 100}, {140, 120}});
    // Without a target, or with no points, nothing happens.
    eraser.ApplyToDrawing();
    eraser.myTarget = &drawing;
    eraser.ApplyToDrawing();
    EXPECT_TRUE(drawing.erased.empty());
    EXPECT_EQ(eraser.myTarget, &drawing);

    eraser.EraseTo(CVector2<float>(100, 110));
    eraser.EraseTo(CVector2<float>(104, 110));
    eraser.myScale = 2.0f;
    eraser.ApplyToDrawing();
    // The stroke scaled about the drawing's smallest point (100, 100), walked
    // every 2.0 with radius 5: the radius acts as 2.5 in the drawing's units.
    EXPECT_EQ(drawing.erased, (Points{{102, 120}, {104, 120}, {106, 120}, {108, 120}}));
    EXPECT_EQ(drawing.radii.front(), 5.0f);
    // Scaled back; the stroke and the target are gone.
    EXPECT_NEAR(drawing.myPoints[1].x, 140.0f, 0.001f);
    EXPECT_NEAR(drawing.myPoints[1].y, 120.0f, 0.001f);
    EXPECT_TRUE(eraser.myStroke.empty());
    EXPECT_EQ(eraser.myTarget, nullptr);

    // An empty drawing keeps the stroke for the next EraseTo.
    CEraseRecorder empty(Points{});
    eraser.myTarget = &empty;
    eraser.EraseTo(CVector2<float>(0, 0));
    eraser.ApplyToDrawing();
    EXPECT_EQ(eraser.myStroke.size(), 1u);
    eraser.mySprites = {OpaqueSprite(0, 0, 4, 4)};
    eraser.Clear();
    EXPECT_TRUE(eraser.mySprites.empty());
    EXPECT_EQ(eraser.myTarget, nullptr);
    EXPECT_EQ(eraser.myStroke.size(), 1u);
}
