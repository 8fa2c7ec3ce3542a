// The mouse-driven camera and the camera manager on a hand-stepped clock:
// edge scrolling, the clamp into the camera rectangle, glides, following
// the ball and the switches that turn the manager off.
#include "quillo_full/map/mapcamera/cameradata.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/files.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace quillo;

namespace {

// Holds the camera files that WriteCameraFiles puts down for the manager tests.
kest_test::CTempHome* const theHome = kest_test::TempHome();

CCamera& GameCamera() { return *CCamera::GetSingletonPtr(); }

// The game camera, the clock and the options are global, so what one test changes would reach the
// next. SetUp therefore puts them back to a known start before each test.
class MouseCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Installed before a test builds its camera or manager, so their timing runs on this clock
        // from the first step.
        kest_test::CFakeClock::Install(1000);
        GameCamera().SetOffset(CVector2<float>(512, 384));
        GameCamera().SetScale(1);
        GameCamera().SetAngle(0);
        CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing = false;
    }
    // Runs after a failed ASSERT too, so the editing flag cannot leak into managers built by later
    // tests.
    void TearDown() override { CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing = false; }

    // One camera step.
    template <typename T>
    static void Step(T& camera, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            // 17 ms is just over the 16 ms below which a camera update does nothing, so each turn
            // of the loop counts as one step. It serves the bare camera and the manager alike, as
            // both have Update().
            kest_test::CFakeClock::Now() += 17;
            camera.Update();
        }
    }

    // Levels on two islands: 0 and 1 on island 1, 2 on island 2.
    static std::vector<LevelEntry> TwoIslands()
    {
        std::vector<LevelEntry> levels(3);
        const int islands[] = {1, 1, 2};
        for (int i = 0; i < 3; ++i) {
            levels[static_cast<std::size_t>(i)].id = i;
            levels[static_cast<std::size_t>(i)].island_id = islands[i];
            levels[static_cast<std::size_t>(i)].completed = true;
            // Levels 0, 1 and 2 stand at x 300, 500 and 700, all at y 400; the expected offsets in
            // the manager tests are worked out from these.
            levels[static_cast<std::size_t>(i)].GfxPosition = CVector2<int>(300 + 200 * i, 400);
        }
        return levels;
    }

    // Island 1 frames offsets 0..2000, island 2 offsets -500..500 at zoom 0.5.
    static void WriteCameraFiles(CCameraManager& manager)
    {
        const std::string one = theHome->Path("cam_one.xml");
        const std::string two = theHome->Path("cam_two.xml");
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on with
        // an unfilled table.
        ASSERT_TRUE(kest_test::WriteText(one, "<MouseMoveCamera><CameraRectLow x=\"0\" y=\"0\"/>"
                                              "<CameraRectHigh x=\"2000\" y=\"2000\"/></MouseMoveCamera>"));
        ASSERT_TRUE(kest_test::WriteText(two, "<MouseMoveCamera><CameraRectLow x=\"-500\" y=\"-500\"/>"
                                              "<CameraRectHigh x=\"500\" y=\"500\"/><CameraScale>0.5</CameraScale>"
                                              "</MouseMoveCamera>"));
        manager.myCameraTable.resize(2);
        manager.myCameraTable[0].island_id = 1;
        manager.myCameraTable[0].camera_filename = one;
        manager.myCameraTable[1].island_id = 2;
        manager.myCameraTable[1].camera_filename = two;
    }
};

} // namespace

TEST_F(MouseCameraTest, EdgeBandsGiveTheSpeedLimit)
{
    struct SCase
    {
        int x, y;
        float limitX, limitY;
    };
    // The limit is a size without direction: 40 pixels from the left edge and 40 from the right
    // (984) both give 0.75. The x values fit a band of 80 pixels in which the limit grows with the
    // square of the depth: halfway in, 3.0 * 0.5 * 0.5 = 0.75.
    const SCase cases[] = {
        {0, 384, 3.0f, 0.0f},   {40, 384, 0.75f, 0.0f}, {80, 384, 0.0f, 0.0f}, {500, 384, 0.0f, 0.0f},
        {944, 384, 0.0f, 0.0f}, {984, 384, 0.75f, 0.0f}, {512, 0, 0.0f, 3.0f}, {512, 736, 0.0f, 0.75f},
    };
    for (const SCase& c : cases) {
        // A new camera for each case, so no speed or mouse position carries over from the one
        // before.
        CMouseMoveCamera camera;
        camera.OnMouseMove(c.x, c.y);
        EXPECT_TRUE(camera.myMouseMoved);
        Step(camera);
        // The mouse event only marks the move; the next step works out the limit and clears the
        // mark.
        EXPECT_FALSE(camera.myMouseMoved);
        EXPECT_FLOAT_EQ(camera.mySpeedLimit.x, c.limitX) << c.x << "," << c.y;
        EXPECT_NEAR(camera.mySpeedLimit.y, c.limitY, 0.05f) << c.x << "," << c.y;
    }
}

TEST_F(MouseCameraTest, ScrollsWithinTheLimitAndKeepsTheOffsetInside)
{
    CMouseMoveCamera camera;
    camera.myCameraRectHigh = CVector2<float>(600, 768);
    camera.OnMouseMove(0, 384);
    // Steps closer than 16 ms apart do nothing.
    kest_test::CFakeClock::Now() += 10;
    camera.Update();
    EXPECT_EQ(camera.myVelocity.x, 0.0f);
    Step(camera);
    EXPECT_FLOAT_EQ(camera.myVelocity.x, -0.3f);
    // Offset and velocity run in opposite directions: a velocity of -0.3 raises the offset from
    // 512 to 512.3.
    EXPECT_FLOAT_EQ(GameCamera().GetOffset().x, 512.3f);
    // Enough steps to reach both limits. At 0.3 more per step, the speed of 3.0 is met after 10
    // steps and 16.5 units, and the remaining 71.5 of the 88 units up to 600 take 24 more.
    for (int i = 0; i < 60; ++i) {
        Step(camera);
        EXPECT_GE(camera.myVelocity.x, -3.0f);
        EXPECT_LE(GameCamera().GetOffset().x, 600.0f);
    }
    // The rectangle stops the offset, not the speed: the velocity is still at its limit while the
    // view rests against the edge.
    EXPECT_FLOAT_EQ(camera.myVelocity.x, -3.0f);
    EXPECT_FLOAT_EQ(GameCamera().GetOffset().x, 600.0f);
    // Away from the edges the speed falls to a quarter per step.
    camera.OnMouseMove(512, 384);
    Step(camera);
    EXPECT_FLOAT_EQ(camera.myVelocity.x, -0.75f);

    // Moved outside by someone else: pulled back by the next step.
    GameCamera().SetOffset(CVector2<float>(5000, -50));
    Step(camera);
    EXPECT_FLOAT_EQ(GameCamera().GetOffset().x, 600.0f);
    EXPECT_FLOAT_EQ(GameCamera().GetOffset().y, 0.0f);

    // The offset that shows a point, zoomed about the rectangle's centre.
    camera.myCameraScale = 0.5f;
    const CVector2<float> o = camera.GetOffsetFor(CVector2<float>(824, 0));
    // The rectangle runs from 0 to 600 in x, so its centre is 300. The point at 824 asks for
    // offset 1024 - 824 = 200, and half the distance from the centre gives 250. In y, 768 - 0 is
    // drawn halfway to 384, giving 576.
    EXPECT_FLOAT_EQ(o.x, 300 + (200 - 300) * 0.5f);
    EXPECT_FLOAT_EQ(o.y, 384 + (768 - 384) * 0.5f);
}

TEST_F(MouseCameraTest, GlidesIgnoreTheMouseAndScrollingResumesAfter)
{
    CMouseMoveCamera camera;
    CCameraTarget target = camera.GetOverviewTarget();
    EXPECT_EQ(target.Offset, CVector2<float>(512, 384));
    target.Offset = CVector2<float>(200, 300);
    camera.AnimateTo(target, 1500);
    EXPECT_EQ(camera.myState, CMouseMoveCamera::GLIDING);
    // The only mouse event in this test arrives during the glide. It must be remembered, since the
    // scrolling checked at the end comes from it.
    camera.OnMouseMove(0, 384);
    int steps = 0;
    // The cap of 1000 steps ends the loop should the glide never finish.
    while (camera.myState == CMouseMoveCamera::GLIDING && steps < 1000) {
        Step(camera);
        ++steps;
        // The state is asked again because the step that ends the glide already scrolls, and its
        // velocity is no longer 0.
        if (camera.myState == CMouseMoveCamera::GLIDING) {
            EXPECT_EQ(camera.myVelocity.x, 0.0f);
        }
    }
    // 1500 ms in steps of 17 ms, give or take the animator's own pacing.
    EXPECT_GE(steps * 17, 1500);
    EXPECT_LE(steps * 17, 1500 + 3 * 17);
    EXPECT_NEAR(GameCamera().GetOffset().x, 200.0f + 0.3f, 0.01f);   // the step that ends it scrolls already
    EXPECT_FLOAT_EQ(camera.myVelocity.x, -0.3f);
}

TEST_F(MouseCameraTest, TheCameraResetsTheGameCameraWhenItGoes)
{
    {
        // The inner block ends the camera's life before the checks. The values set here differ
        // from those of SetUp, so the expected ones can only come from the camera's destructor.
        CMouseMoveCamera camera;
        GameCamera().SetOffset(CVector2<float>(10, 20));
        GameCamera().SetScale(0.5f);
        GameCamera().SetAngle(1.0f);
    }
    EXPECT_EQ(GameCamera().GetOffset(), CVector2<float>(512, 384));
    EXPECT_FLOAT_EQ(GameCamera().GetScale(), 1.0f);
    EXPECT_FLOAT_EQ(GameCamera().GetAngle(), 0.0f);
}

TEST_F(MouseCameraTest, TheManagerFollowsTheBallAcrossIslands)
{
    // Declared before the manager, which is given its address, so the list outlives it.
    const std::vector<LevelEntry> levels = TwoIslands();
    CCameraManager manager(&levels);
    EXPECT_EQ(manager.myCamera.myState, CMouseMoveCamera::INACTIVE);
    // The table has to be filled before Init(), which loads the island's camera through it.
    WriteCameraFiles(manager);
    manager.myBall = kest::CSmartPtr<CBallRoller>(new CBallRoller);
    manager.myBall->Init(levels, {Connection(0, 1), Connection(1, 2)}, 0);

    // The ball's island, and a jump (no glide) to its level.
    manager.Init(-1);
    EXPECT_EQ(manager.myCurrentIsland, 1);
    EXPECT_EQ(manager.myFollowedLevel, 0);
    EXPECT_EQ(manager.myCamera.myState, CMouseMoveCamera::SCROLLING);
    EXPECT_EQ(manager.myCamera.myCameraRectHigh, CVector2<float>(2000, 2000));
    EXPECT_EQ(GameCamera().GetOffset(), CVector2<float>(1024 - 300, 768 - 400));

    // The ball is put on a level of the other island: that island's camera,
    // and a glide of 1500 ms to the level, not to the island's centre.
    manager.myBall->SetLevel(2);
    Step(manager);
    EXPECT_EQ(manager.myCurrentIsland, 2);
    EXPECT_FLOAT_EQ(manager.myCamera.myCameraScale, 0.5f);
    EXPECT_EQ(manager.myCamera.myState, CMouseMoveCamera::GLIDING);
    // 1600 / 17 is 94 in whole numbers, so 1598 ms pass after the first step, more than the
    // glide's 1500.
    Step(manager, 1600 / 17);
    EXPECT_EQ(manager.myCamera.myState, CMouseMoveCamera::SCROLLING);
    // Island 2's rectangle is centred on 0, so level 2 at (700, 400) gives (324, 368) * 0.5 =
    // (162, 184), well away from the centre at (0, 0).
    const CVector2<float> expected = manager.myCamera.GetOffsetFor(CVector2<float>(700, 400));
    EXPECT_NEAR(GameCamera().GetOffset().x, expected.x, 0.01f);
    EXPECT_NEAR(GameCamera().GetOffset().y, expected.y, 0.01f);
    EXPECT_NEAR(GameCamera().GetScale(), 0.5f, 0.001f);

    // The same island again changes nothing.
    manager.SwitchIsland(2, 1500);
    EXPECT_EQ(manager.myCamera.myState, CMouseMoveCamera::SCROLLING);
}

TEST_F(MouseCameraTest, MapEditingAndDrawingTurnTheManagerOff)
{
    const std::vector<LevelEntry> levels = TwoIslands();
    // Has to be set before the manager is built, as myEnabled is already checked right after
    // construction.
    CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing = true;
    CCameraManager editing(&levels);
    EXPECT_FALSE(editing.myEnabled);
    WriteCameraFiles(editing);
    editing.Init(1);
    // Init() and FollowLevel() must leave a disabled manager untouched: island and level stay at
    // -1, and no camera becomes active.
    EXPECT_EQ(editing.myCurrentIsland, -1);
    EXPECT_EQ(editing.myCamera.myState, CMouseMoveCamera::INACTIVE);
    editing.FollowLevel(2);
    EXPECT_EQ(editing.myFollowedLevel, -1);

    CGlobalOptions::GetSingletonPtr()->myDebug->mapEditing = false;
    CCameraManager drawing(&levels);
    WriteCameraFiles(drawing);
    drawing.Init(1);
    EXPECT_EQ(drawing.myCamera.myState, CMouseMoveCamera::SCROLLING);
    // While a stroke is drawn the view neither scrolls nor clamps.
    drawing.myEnabled = false;
    GameCamera().SetOffset(CVector2<float>(-300, -300));
    // The mouse in the corner would scroll both axes and -300 lies outside the rectangle, so an
    // unchanged offset shows that neither step ran.
    drawing.myCamera.OnMouseMove(0, 0);
    Step(drawing, 5);
    EXPECT_EQ(GameCamera().GetOffset(), CVector2<float>(-300, -300));
    drawing.myEnabled = true;
    Step(drawing);
    // Once enabled again, a single step clamps -300 to 0, the low edge of island 1's rectangle.
    EXPECT_EQ(GameCamera().GetOffset(), CVector2<float>(0, 0));
}
