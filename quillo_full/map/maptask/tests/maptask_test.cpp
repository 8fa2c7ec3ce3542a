// The map task's camera keys on the game camera, its two commands' error
// texts and its text commands, with a stand-in map view.
#include "quillo_full/map/maptask/maptask.h"

#include "quillo_full/base/camera/camera.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/map/levelmap/levelmap.h"

#include "kest/testing/fakeclock.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <string>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

// The map creates the view itself, so the test holds no pointer to it; this shared counter is how
// the view reports back. SetUp() sets it to 0 for each test.
int& Removed()
{
    static int removed = 0;
    return removed;
}

class CFakeView : public IQuilloLevelMapView
{
public:
    // The map task opens its map without animation, and this checks it whenever a map is loaded.
    void LoadMap(const std::string&, bool animate) override { EXPECT_FALSE(animate); }
    void Update() override {}
    void SetDrawingEnabled(bool) override {}
    void RemovePathAtMousePos() override { ++Removed(); }
};

// Starts each test with an initialised map task, a fake clock and a camera at a known place. The
// camera is a singleton that outlives the test, so its state is saved and put back.
class MapTaskTest : public kest_test::CSpriteTest
{
protected:
    void SetUp() override
    {
        kest_test::CSpriteTest::SetUp();
        kest_test::CFakeClock::Install(1000);
        Removed() = 0;
        // Must be in place before InitWithParameters() below, which opens the map and so needs the
        // view.
        SetMapViewMaker([](const SMapViewArgs& args) {
            EXPECT_EQ(args.callback, nullptr) << "no level can be started from the map task";
            return new CFakeView;
        });
        CCamera* camera = CCamera::GetSingletonPtr();
        mySaved = {camera->GetAngle(), camera->GetScale(), camera->GetOffset()};
        // The dump test relies on these values: it looks for 512, 384, scale 1 and angle 0 in the
        // log.
        camera->SetAngle(0);
        camera->SetScale(1);
        camera->SetOffset(CVector2<float>(512, 384));
        ASSERT_TRUE(myTask.InitWithParameters(nullptr));
    }
    void TearDown() override
    {
        // The task's map goes first, while the view maker and the camera are still as the test set
        // them.
        myTask.Stop();
        SetMapViewMaker(nullptr);
        CCamera* camera = CCamera::GetSingletonPtr();
        camera->SetAngle(mySaved.angle);
        camera->SetScale(mySaved.scale);
        camera->SetOffset(mySaved.offset);
        kest_test::CSpriteTest::TearDown();
    }
    // Goes straight to the console because ExecuteCommand() drops the console's answer and returns
    // false.
    std::string Run(const std::string& line) { return myTask.GetCommands()->myConsole.Execute(line); }
    // Frames of 20 ms: a camera step each.
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i) {
            // 20 ms is above the 16 ms limit, so each pass makes exactly one step.
            kest_test::CFakeClock::Now() += 20;
            myTask.Update();
        }
    }

    struct SCameraState
    {
        float angle;
        float scale;
        CVector2<float> offset;
    } mySaved;
    CMapTask myTask;
    kest_test::CLogCapture myLog;
};

} // namespace

TEST_F(MapTaskTest, EachHeldKeyMovesTurnsOrZoomsTheCameraOneStepPer16Ms)
{
    struct SCase
    {
        std::string keys;
        float dx, dy, scale, angle;
    };
    // The numbers are changes after one step, not camera positions. Held with left, the speed key
    // makes 1 into 5 and the slow key makes it 0.25, also when both are down. "foo" is no key name
    // and falls back to camera_up, hence dy 1; "camera_count" is accepted but sets no bit.
    const SCase cases[] = {
        {"camera_up", 0, 1, 0, 0},
        {"camera_down", 0, -1, 0, 0},
        {"camera_left", 1, 0, 0, 0},
        {"camera_right", -1, 0, 0, 0},
        {"camera_zoomin", 0, 0, 0.01f, 0},
        {"camera_zoomout", 0, 0, -0.01f, 0},
        {"camera_rotateclock", 0, 0, 0, -0.025f},
        {"camera_rotatecounter", 0, 0, 0, 0.025f},
        {"camera_up camera_down", 0, 0, 0, 0},
        {"camera_left camera_speed_things", 5, 0, 0, 0},
        {"camera_left camera_slow_things", 0.25f, 0, 0, 0},
        {"camera_left camera_speed_things camera_slow_things", 0.25f, 0, 0, 0},
        {"  camera_left  ", 1, 0, 0, 0},
        {"foo", 0, 1, 0, 0},
        {"camera_count", 0, 0, 0, 0},
    };
    CCamera* camera = CCamera::GetSingletonPtr();
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.keys);
        std::string keys = c.keys;
        // "  camera_left  " is one key with blanks; the others are lists.
        std::vector<std::string> names;
        if (keys.front() == ' ')
            names.push_back(keys);
        else
            for (std::size_t at = 0; at != std::string::npos;) {
                // For "camera_up camera_down" the blank is at 9: the first name is characters 0 to
                // 8 and the search goes on at 10. There no blank is left, so the rest is the
                // second name and npos ends the loop.
                const std::size_t next = keys.find(' ', at);
                names.push_back(keys.substr(at, next == std::string::npos ? next : next - at));
                at = next == std::string::npos ? next : next + 1;
            }
        for (const std::string& name : names) EXPECT_EQ(Run("CameraButtonDown( \"" + name + "\" )"), "");
        // The camera is not reset between cases, so each one measures from where the last left it.
        const CVector2<float> offset = camera->GetOffset();
        const float scale = camera->GetScale(), angle = camera->GetAngle();
        Steps(1);
        EXPECT_FLOAT_EQ(camera->GetOffset().x - offset.x, c.dx);
        EXPECT_FLOAT_EQ(camera->GetOffset().y - offset.y, c.dy);
        EXPECT_NEAR(camera->GetScale() - scale, c.scale, 1e-5f);
        EXPECT_NEAR(camera->GetAngle() - angle, c.angle, 1e-5f);
        // "foo" is released under the same name: it falls back to camera_up again and clears the
        // bit it set.
        for (const std::string& name : names) EXPECT_EQ(Run("CameraButtonUp( \"" + name + "\" )"), "");
        Steps(1);
        EXPECT_EQ(myTask.GetKeys()->myKeys.count(), 0u);
    }
}

TEST_F(MapTaskTest, StepsComeAtMostEvery16MsAndDoNotGrowWithTheTimeThatPassed)
{
    CCamera* camera = CCamera::GetSingletonPtr();
    Run("CameraButtonDown( camera_zoomin )");
    Steps(1);
    const float start = camera->GetScale();
    // 100 steps of 0.01 add up to 1.0; the tolerance leaves room for the rounding of a hundred
    // float additions.
    Steps(100);
    EXPECT_NEAR(camera->GetScale() - start, 1.0f, 1e-3f);

    const float before = camera->GetScale();
    // Below 16 ms, so no step is made and the timer keeps running.
    kest_test::CFakeClock::Now() += 10;
    myTask.Update();
    EXPECT_FLOAT_EQ(camera->GetScale(), before) << "10 ms is too soon";
    // 5010 ms have passed since the last step by now, yet the zoom is still a single 0.01.
    kest_test::CFakeClock::Now() += 5000;
    myTask.Update();
    EXPECT_NEAR(camera->GetScale() - before, 0.01f, 1e-5f) << "one step however long the pause";
}

TEST_F(MapTaskTest, TheKeyCommandsAnswerWhatTheyCannotUse)
{
    struct SCase
    {
        std::string line;
        std::string answer;
    };
    // A bare name is answered as having no parameter, while empty parentheses and the number 3 get
    // the other text, for a parameter that is not a string. "camera_count" is a string, so there
    // is no error, but the count below shows that it set nothing.
    const SCase cases[] = {
        {"CameraButtonDown", "Error, CameraButtonDown needs a parameter"},
        {"CameraButtonUp", "Error, CameraButtonUp needs a parameter"},
        {"CameraButtonDown( 3 )", "Error, CameraButtonDown Couldn't figure out the given parameter."},
        {"CameraButtonUp( 3 )", "Error, CameraButtonUp Couldn't figure out the given parameter."},
        {"CameraButtonDown()", "Error, CameraButtonDown Couldn't figure out the given parameter."},
        {"CameraButtonDown( camera_count )", ""},
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Run(c.line), c.answer);
    }
    EXPECT_EQ(myTask.GetKeys()->myKeys.count(), 0u);
}

TEST_F(MapTaskTest, TheTextCommandsDumpTheCameraAndRemoveARoadAndNoLineIsConsumed)
{
    // False means the line is not consumed, although the road was removed, as the counter shows.
    EXPECT_FALSE(myTask.ExecuteCommand("RemovePathAtMousePos()"));
    EXPECT_EQ(Removed(), 1);

    myLog.Clear();
    EXPECT_FALSE(myTask.ExecuteCommand("DumpCameraData()"));
    EXPECT_TRUE(myLog.Has("Camera dump: 512, 384\t1\t0"));
    // Only the start is checked, since the corner values depend on the camera's own conversion to
    // world positions.
    EXPECT_TRUE(myLog.Has("Position dump: "));

    // Not one of the two text commands, so it reaches the console and sets the key's bit.
    EXPECT_FALSE(myTask.ExecuteCommand("CameraButtonDown( camera_left )"));
    EXPECT_TRUE(myTask.GetKeys()->myKeys[CAMERA_LEFT]);
    // The leading blank keeps it from matching, so the counter stays at 1.
    EXPECT_FALSE(myTask.ExecuteCommand(" RemovePathAtMousePos()"));
    EXPECT_EQ(Removed(), 1) << "only the whole line";
}
