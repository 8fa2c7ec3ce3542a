/*
 * Checks the view maths first and the stepping built on it after. ViewPoint is held against the
 * camera's own transformer, ScreenShift against distances worked by hand, and Follow against
 * offsets set one by one and then a whole animator run. The camera is a singleton that TearDown
 * deletes, so each test begins with a new one.
 */
#include "quillo_full/base/camera/pixelstepview.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/camera/cameraanimation.h"

#include "kest/testing/fakeclock.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace quillo;

namespace {

SCameraView View(float angle, float scale, float x, float y)
{
    SCameraView view;
    view.angle = angle;
    view.scale = scale;
    view.offset = CVector2<float>(x, y);
    return view;
}

class PixelStepViewTest : public ::testing::Test
{
protected:
    void TearDown() override { CCamera::Delete(); }
    CCamera& Camera() { return *CCamera::GetSingletonPtr(); }
};

TEST_F(PixelStepViewTest, ViewPointPlacesWhatTheCameraDraws)
{
    const SCameraView views[] = {View(0, 1, 512, 384), View(0.02f, 1.06f, 500, 392), View(-0.5f, 0.7f, 300, 600)};
    const CVector2<float> points[] = {{0, 0}, {1024, 768}, {100, 700}, {512, 384}};
    for (const SCameraView& view : views)
    {
        SetCameraView(Camera(), view);
        for (const CVector2<float>& p : points)
        {
            kest::CRect<float> drawn;
            float angle = 0;
            // ViewPoint gives the centre of what is drawn, so the rect is laid around p, and the
            // drawn centre is found from the drawn size, which the zoom has changed.
            Camera().GetTransformer()->Transform(drawn, angle, kest::CRect<float>(p.x - 5, p.y - 5, 10, 10), 0);
            const CVector2<float> placed = ViewPoint(view, p);
            EXPECT_NEAR(placed.x, drawn.x + drawn.w * 0.5f, 1e-3) << view.angle << " " << p.x;
            EXPECT_NEAR(placed.y, drawn.y + drawn.h * 0.5f, 1e-3) << view.angle << " " << p.y;
        }
    }
}

TEST_F(PixelStepViewTest, ScreenShiftIsTheFarthestCornersMove)
{
    // An offset change of (3, 4) moves every corner by 5, and a zoom of one hundredth moves a
    // corner by 640 x 0.01 = 6.4.
    struct
    {
        SCameraView a, b;
        float shift;
    } const cases[] = {
        {View(0, 1, 512, 384), View(0, 1, 512, 384), 0.0f},
        {View(0, 1, 512, 384), View(0, 1, 515, 388), 5.0f},
        // Zoom about the centre: a corner lies 640 pixels out.
        {View(0, 1, 512, 384), View(0, 1.01f, 512, 384), 6.4f},
        // A turn: the corners move by 640 x the angle, near enough.
        {View(0, 1, 512, 384), View(0.001f, 1, 512, 384), 0.64f},
    };
    for (const auto& c : cases)
    {
        EXPECT_NEAR(ScreenShift(c.a, c.b), c.shift, 1e-3) << c.shift;
        // The distance must not depend on which view comes first.
        EXPECT_NEAR(ScreenShift(c.b, c.a), c.shift, 1e-3) << c.shift;
    }
}

TEST_F(PixelStepViewTest, SmallMovesWaitUntilTheyAddUpToAStep)
{
    CPixelStepView steps(1.0f);
    SetCameraView(Camera(), View(0, 1, 512, 384));
    steps.Follow(Camera(), false);  // the first view is shown as it is
    ASSERT_TRUE(steps.HasShown());

    // At scale 1 and angle 0 the shift is just the difference in x, taken from the shownX of the
    // row before: 512.9 is 0.9 from 512 and waits, 513.0 is a full step and shows.
    struct
    {
        float x;
        bool exact;
        float shownX;
    } const moves[] = {
        {512.4f, false, 512.0f},
        {512.9f, false, 512.0f},
        {513.0f, false, 513.0f},
        {513.5f, false, 513.0f},
        {512.2f, false, 513.0f},  // back by 0.8 pixels is too little, by 1.0 enough
        {512.0f, false, 512.0f},
        {512.6f, true, 512.6f},   // the drift's end lands exactly
    };
    for (const auto& m : moves)
    {
        // The wanted offset is set outright, not added to the camera's, which may hold the older
        // view that Follow put back.
        Camera().SetOffset(CVector2<float>(m.x, 384));
        steps.Follow(Camera(), m.exact);
        EXPECT_FLOAT_EQ(Camera().GetOffset().x, m.shownX) << m.x;
        EXPECT_FLOAT_EQ(steps.GetShown().offset.x, m.shownX) << m.x;
    }
    // 512.7 lies only 0.1 from the shown 512.6 and would be held back without Forget.
    steps.Forget();
    Camera().SetOffset(CVector2<float>(512.7f, 384));
    steps.Follow(Camera(), false);
    EXPECT_FLOAT_EQ(Camera().GetOffset().x, 512.7f);
}

// The menu's 30 s drift in quarter-pixel steps: drawn in a few hundred frames
// instead of every one, never a step from where the drift is, and at its
// target at the end.
TEST_F(PixelStepViewTest, ALongDriftMovesInFewStepsAndEndsOnItsTarget)
{
    kest_test::CFakeClock::Install(1000);
    // As a local it is destroyed before TearDown runs, so its destructor resets the camera while
    // the test's camera still exists.
    CCameraAnimator animator;
    // Must be set before the first update, as the steps ease from the values the camera has when
    // their group begins.
    SetCameraView(Camera(), View(0.02f, 1.06f, 500, 392));
    CCameraTarget target;
    target.angle_filter = target.scale_filter = target.offset_filter = 1;
    target.Angle = -0.01f;
    target.Scale = 1.02f;
    target.Offset = CVector2<float>(520, 380);
    animator.AnimateTo(target, 30000);

    const float step = 0.25f;
    CPixelStepView steps(step);
    SCameraView last = GetCameraView(Camera());
    int moves = 0, frames = 0;
    // 30000 ms in steps of 17 take about 1765 frames; the limit of 4000 ends the loop if the
    // animator never becomes idle.
    while (!animator.IsIdle() && frames < 4000)
    {
        kest_test::CFakeClock::Now() += 17;
        animator.Update();
        // Read before Follow, which may overwrite the camera with the older view.
        const SCameraView wanted = GetCameraView(Camera());
        // Idle right after Update means that this was the last step, so the view is taken exactly,
        // however small the move.
        steps.Follow(Camera(), animator.IsIdle());
        const SCameraView shown = GetCameraView(Camera());
        EXPECT_LT(ScreenShift(shown, wanted), step);
        // A held view is put back with the same values, so its shift is exactly 0 and only real
        // moves count.
        if (ScreenShift(shown, last) > 0) ++moves;
        last = shown;
        ++frames;
    }
    EXPECT_TRUE(animator.IsIdle());
    EXPECT_GT(frames, 1700);
    EXPECT_GT(moves, 40);
    EXPECT_LT(moves, frames / 4);
    EXPECT_FLOAT_EQ(Camera().GetAngle(), -0.01f);
    EXPECT_FLOAT_EQ(Camera().GetScale(), 1.02f);
    EXPECT_EQ(Camera().GetOffset(), CVector2<float>(520, 380));
}

} // namespace
