/*
 * Checks the camera's mappings between physics units, world pixels and the screen, and their
 * inverses. SetUp fetches the camera singleton and TearDown deletes it, so a zoom, offset or angle
 * set in one test does not reach the next. The expected numbers are worked by hand from the screen
 * centre M = (512, 384) and, for physics, from the origin (512, 584) at 32 pixels a unit.
 */
#include "quillo_full/base/camera/camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using quillo::CCamera;

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override { myCamera = CCamera::GetSingletonPtr(); }
    void TearDown() override { CCamera::Delete(); }

    kest::CRect<float> Transform(const kest::CRect<float>& rect, float angle, float* angleOut = nullptr)
    {
        kest::CRect<float> out;
        float outAngle = 0;
        myCamera->GetTransformer()->Transform(out, outAngle, rect, angle);
        if (angleOut) *angleOut = outAngle;
        return out;
    }

    CCamera* myCamera = nullptr;
};

void ExpectRect(const kest::CRect<float>& r, float x, float y, float w, float h)
{
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.w, w);
    EXPECT_FLOAT_EQ(r.h, h);
}

void ExpectPoint(const CVector2<float>& p, float x, float y)
{
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
}

TEST_F(CameraTest, IsTheEngineCameraWhileItLives)
{
    EXPECT_EQ(kest::GetCamera(), myCamera->GetTransformer());
    EXPECT_FALSE(kest::GetCamera()->IsNull());
    // With the camera gone the engine still hands out an object that can be asked IsNull, not a
    // null pointer. The deleted camera leaves myCamera dangling, so it is fetched again before its
    // next use.
    CCamera::Delete();
    EXPECT_TRUE(kest::GetCamera()->IsNull());
    myCamera = CCamera::GetSingletonPtr();
    EXPECT_EQ(kest::GetCamera(), myCamera->GetTransformer());
}

TEST_F(CameraTest, PhysicsAndWorldPixels)
{
    // Each unit is 32 pixels: 1.0 gives 512 + 32 = 544 and 584 + 32 = 616, and -1.5 gives 512 - 48
    // = 464. 0.99 gives 31.68, cut to 31, hence 615. The huge values stop at a thousand million
    // either way before the origin is added.
    struct
    {
        float px, py;
        int x, y;
    } const toWorld[] = {
        {1.0f, 1.0f, 544, 616},
        {-0.01f, 0.99f, 512, 615},  // each product is truncated before the origin is added
        {0.0f, 0.0f, 512, 584},
        {-1.5f, -2.0f, 464, 520},
        // Not finite: the neutral 0 before the origin; far off held, not wrapped.
        {-INFINITY, NAN, 512, 584},
        {1e30f, -1e30f, 1000000512, -999999416},
    };
    for (const auto& c : toWorld)
    {
        const CVector2<int> w = myCamera->PhysicsToWorld(CVector2<float>(c.px, c.py));
        EXPECT_EQ(w.x, c.x) << c.px;
        EXPECT_EQ(w.y, c.y) << c.py;
    }
    ExpectPoint(myCamera->WorldToPhysics(CVector2<int>(512, 584)), 0.0f, 0.0f);
    // (0 - 512) / 32 = -16 and (0 - 584) / 32 = -18.25: the way back keeps fractions.
    ExpectPoint(myCamera->WorldToPhysics(CVector2<int>(0, 0)), -16.0f, -18.25f);

    // Sizes get no origin, and they are rounded where PhysicsToWorld truncates.
    const CVector2<int> size = myCamera->ScaleToPixels(CVector2<float>(1.0f, 0.49f));
    EXPECT_EQ(size.x, 32);
    EXPECT_EQ(size.y, 16);  // 15.68 rounds up
}

TEST_F(CameraTest, DefaultViewChangesNothing)
{
    float angle = 0;
    ExpectRect(Transform(kest::CRect<float>(10, 20, 30, 40), 0.25f, &angle), 10, 20, 30, 40);
    EXPECT_FLOAT_EQ(angle, 0.25f);
    ExpectPoint(myCamera->ScreenToWorld(CVector2<int>(100, 200)), 100.0f, 200.0f);
    ExpectPoint(myCamera->PanZoomPoint(CVector2<float>(100, 200)), 100.0f, 200.0f);
}

TEST_F(CameraTest, ZoomAboutTheScreenCentre)
{
    myCamera->SetScale(2.0f);
    // The rect's centre (517, 389) moves to (522, 394) and its size doubles to 20; taking off half
    // of that brings the corner back to (512, 384).
    ExpectRect(Transform(kest::CRect<float>(512, 384, 10, 10), 0), 512, 384, 20, 20);
    // The inverse halves the distance from the centre: 512 + 100 / 2 = 562.
    ExpectPoint(myCamera->ScreenToWorld(CVector2<int>(612, 384)), 562.0f, 384.0f);
    EXPECT_FLOAT_EQ(myCamera->GetScale(), 2.0f);
}

TEST_F(CameraTest, OffsetMovesTheViewAndTheInversesKeepTheirOwnDirection)
{
    myCamera->SetOffset(CVector2<float>(612, 384));
    ExpectRect(Transform(kest::CRect<float>(100, 100, 10, 10), 0), 200, 100, 10, 10);
    ExpectPoint(myCamera->ScreenToWorld(CVector2<int>(200, 100)), 100.0f, 100.0f);
    // Shifts by M - O where Transform shifts by O - M.
    ExpectPoint(myCamera->PanZoomPoint(CVector2<float>(100, 100)), 0.0f, 100.0f);
}

TEST_F(CameraTest, WorldToScreenUndoesScreenToWorldInEveryView)
{
    // All three are set together, because an inverse that undid them in the wrong order could
    // still pass with only one of them set.
    myCamera->SetOffset(CVector2<float>(540, 350));
    myCamera->SetScale(1.25f);
    myCamera->SetAngle(0.3f);
    for (const CVector2<int> s : {CVector2<int>(0, 0), CVector2<int>(900, 41), CVector2<int>(512, 384)})
    {
        const CVector2<float> back = myCamera->WorldToScreen(myCamera->ScreenToWorld(s));
        EXPECT_NEAR(back.x, static_cast<float>(s.x), 1e-3);
        EXPECT_NEAR(back.y, static_cast<float>(s.y), 1e-3);
    }
}

TEST_F(CameraTest, RotationTurnsAboutTheCentreAndAddsTheAngle)
{
    const float quarter = static_cast<float>(M_PI / 2);
    myCamera->SetAngle(quarter);
    float angle = 0;
    // The rect is not turned itself: its centre goes to (512, 484), half of its size comes off for
    // the corner (507, 479), and the turn is handed out in the angle.
    const kest::CRect<float> r = Transform(kest::CRect<float>(607, 379, 10, 10), 0.5f, &angle);
    // Centre (612, 384) is 100 right of M; a quarter turn puts it 100 below.
    EXPECT_NEAR(r.x, 507.0f, 1e-3);
    EXPECT_NEAR(r.y, 479.0f, 1e-3);
    EXPECT_FLOAT_EQ(angle, quarter + 0.5f);
    const CVector2<float> back = myCamera->ScreenToWorld(CVector2<int>(512, 484));
    EXPECT_NEAR(back.x, 612.0f, 1e-3);
    EXPECT_NEAR(back.y, 384.0f, 1e-3);

    // The same angle again leaves the matrix as it is; another one rebuilds it.
    myCamera->GetTransformer()->myRotation = CMat22();
    // The matrix was replaced by hand, so a rebuild would show: the cosine of a quarter turn would
    // put about 0 where 1 is expected.
    myCamera->SetAngle(quarter);
    EXPECT_FLOAT_EQ(myCamera->GetTransformer()->myRotation.col1.x, 1.0f);
    myCamera->SetAngle(0.0f);
    EXPECT_FLOAT_EQ(myCamera->GetTransformer()->myRotation.col1.x, 1.0f);
    EXPECT_FLOAT_EQ(myCamera->GetAngle(), 0.0f);
}

TEST_F(CameraTest, TransformPointRoundsHalfUp)
{
    // World x = 512 + (0 - offset x): the offsets below give -0.7, 2.5, -1.5.
    struct
    {
        float offsetX;
        int world;
    } const cases[] = {{512.7f, 0}, {509.5f, 3}, {513.5f, -1}};
    for (const auto& c : cases)
    {
        // The expected values agree with adding 0.5 and cutting toward zero: -0.7 becomes -0.2 and
        // then 0, 2.5 becomes 3, and -1.5 becomes -1.
        myCamera->SetOffset(CVector2<float>(c.offsetX, 384));
        const CVector2<int> p = myCamera->GetTransformer()->TransformPoint(CVector2<int>(0, 384));
        EXPECT_EQ(p.x, c.world) << c.offsetX;
        EXPECT_EQ(p.y, 384);
    }
}

} // namespace
