// The mouse controller driven by mouse events on a headless level world: what
// strokes, clicks, double clicks and the right button make of it.
#include "quillo_full/play/controller/mousecontroller.h"

#include "kest/gfx/animation/animationupdator.h"
#include "kest/gfx/animation/externalanimator.h"
#include "kest/testing/bufferpixel.h"
#include "kest/utils/xml/xmlwriter.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/look/drawing/strokecanvas.h"
#include "quillo_full/play/stroke/tests/strokes.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>

using quillo::CMouseController;
using quillo::GetBridge;
using quillo_test::Pixels;

namespace {

// The comma expression runs UseWorldEnvironment while this file's statics are initialised, before
// a test body runs; the value true exists just to give the variable something to hold.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// World units to screen pixels: 32 pixels to the unit, with the world's origin at pixel (512,
// 584). Screen(0, -3) is (512, 488). y grows downwards in both, so a smaller y is higher up. The
// strokes and clicks below rely on the camera showing the level this way.
CVector2<float> Screen(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// Records the controller's reports so that the tests can count them. The vectors start empty with
// each test's fixture, so the counts include the strokes a test draws to set up its scene.
class CListener : public quillo::IMouseControllerListener
{
public:
    void OnMousePath(const quillo::CMousePath& path, const kest::CColor<unsigned char>&) override
    {
        // Just the number of points is kept; the path is not needed once the call returns, and the
        // tests look at how many strokes were reported.
        paths.push_back(path.PathPoints.size());
    }
    void OnRightClick(const CVector2<int>& p) override { rights.push_back(p); }
    void OnLeftClick(const CVector2<int>& p) override { lefts.push_back(p); }

    std::vector<size_t> paths;
    std::vector<CVector2<int> > rights, lefts;
};

// A level world with a ground box, and a controller wired to it and to a recording listener. Tests
// drive the controller through Stroke and Click, then look at the bodies in the world, the
// listener's vectors and the controller's own state. Time comes from the fake clock, which decides
// what counts as a double click.
class ControllerTest : public quillo_test::WorldTest
{
protected:
    ControllerTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        WorldTest::SetUp();
        // The ground is built before the controller gets the world, so it is part of the level and
        // not something drawn. It is the one body present before a test draws.
        myGround = Box(CVector2<float>(0, 4), CVector2<float>(40, 2), true, "ground");
        myController.SetWorld(myTask.get());
        myController.SetListener(&myListener);
        // Every test starts long after any earlier release.
        kest_test::CFakeClock::Now() += 10000;
    }
    void TearDown() override
    {
        // The controller is a member and outlives TearDown, so it lets go of the world before the
        // base class does its part.
        myController.SetWorld(nullptr);
        WorldTest::TearDown();
    }

    // Presses at the first corner, moves along the polyline as a hand would,
    // releases at the end.
    void Stroke(const Pixels& corners, int button = CMouseController::LEFT)
    {
        // Just the first point of this path is used, to put the pointer in place before the press.
        // Without that move the stroke would begin wherever the previous one left the pointer.
        const quillo::CMousePath path = quillo_test::Drawn(corners);
        myController.MouseMoveTo(path.PathPoints.front());
        myController.OnMouseButtonDown(button);
        for (const CVector2<float>& p : quillo_test::Drawn(corners, 3, true).PathPoints) myController.MouseMoveTo(p);
        myController.OnMouseButtonUp(button);
        // Moves the clock on so that the next release does not pair with this one as a double
        // click; the double click test shows that even 800 ms is too slow.
        kest_test::CFakeClock::Now() += 1000;
    }
    // Unlike Stroke this leaves the clock alone, so a test that clicks twice sets the gap between
    // the clicks itself.
    void Click(CVector2<float> at, int button = CMouseController::LEFT)
    {
        myController.MouseMoveTo(at);
        myController.OnMouseButtonDown(button);
        myController.OnMouseButtonUp(button);
    }
    // Box2D puts a new body at the head of its list, so the head is the one created last. If a
    // stroke made nothing, this returns an older body, which is why some tests compare counts or
    // names as well.
    b2Body* NewestBody() { return World().GetBodyList(); }

    // Surfaces the stroke canvas paints into.
    kest_test::CBufferFactory myFactory;
    // Declared after the factory it points to and before the controller: members are built in this
    // order and destroyed in reverse, so the scope ends while the factory still exists.
    kest_test::CFactoryScope myScope;
    // Built from the game's settings. Tests that change quillo_test::Gameplay() afterwards expect
    // this controller to follow the change, so the options must be read when an event arrives and
    // not copied here.
    CMouseController myController{quillo::GameStrokeSettings()};
    CListener myListener;
    b2Body* myGround = nullptr;
};

} // namespace

// The point is in empty space above the ground. A path that stayed filled or a controller that
// stayed busy would carry over into the next press, so both are checked besides the body count.
TEST_F(ControllerTest, APressAndReleaseWithoutMovingMakesNothing)
{
    const int before = BodyCount();
    Click(Screen(0, -3));
    EXPECT_EQ(before, BodyCount());
    EXPECT_TRUE(myListener.paths.empty());
    EXPECT_TRUE(myController.GetMousePath().IsEmpty());
    EXPECT_FALSE(myController.IsBusy());
}

TEST_F(ControllerTest, StrokesBecomeSolidHollowAndLineObjects)
{
    // A square: one solid removeable box that falls onto the ground.
    Stroke(quillo_test::Square(Screen(-2, -5), 100));
    ASSERT_EQ(1u, myListener.paths.size());
    b2Body* box = NewestBody();
    // Had the stroke made no body, the newest one would still be the ground, and the checks below
    // would describe the wrong object.
    ASSERT_NE(myGround, box);
    EXPECT_EQ("removeable", GetBridge(box)->myName);
    EXPECT_EQ(b2_dynamicBody, box->GetType());
    // The stroke as drawn is the body's picture, and its drawing goes along.
    ASSERT_TRUE(GetBridge(box)->GetMainSprite().IsValid());
    EXPECT_NE(nullptr, GetBridge(box)->GetDrawingData());
    EXPECT_FALSE(myController.GetCanvas().IsStrokeInProgress());
    // Taken before the steps, because the fall is measured against it.
    const float startY = box->GetPosition().y;
    Steps(120);
    EXPECT_GT(box->GetPosition().y, startY + 0.5f);
    // The ground is centred at y 4, so a box still above 3 after 120 steps was stopped by it and
    // did not fall through.
    EXPECT_LT(box->GetPosition().y, 3.0f);

    // A circle drawn around that box: a hollow chain of line boxes.
    const int before = BodyCount();
    // A copy of the position, used both as the circle's centre and for the distance check after
    // the ring exists.
    const b2Vec2 at = box->GetPosition();
    Stroke(quillo_test::Circle(Screen(at.x, at.y), 100));
    // The ring counts as one body however many boxes it is made of; the boxes are fixtures of that
    // body and are counted below.
    ASSERT_EQ(before + 1, BodyCount());
    b2Body* ring = NewestBody();
    int boxes = 0;
    for (const b2Fixture* f = ring->GetFixtureList(); f; f = f->GetNext()) ++boxes;
    EXPECT_GT(boxes, 8);
    // A filled disc would contain its own centre. More than one unit, 32 pixels, between the
    // centre and the nearest part of the ring shows that the middle is open.
    EXPECT_GT(quillo::DistanceToBody(CVector2<float>(at.x, at.y), ring), 1.0f);

    // An open line.
    Stroke({Screen(5, -6), Screen(9, -6.5f)});
    // Counted from the same starting number as the ring: one for the ring and one for this line.
    EXPECT_EQ(before + 2, BodyCount());
    EXPECT_EQ(3, GetBridge(NewestBody())->GetObjectType());
}

TEST_F(ControllerTest, RopesRunBetweenTwoUserPinsOrWithTheRopeTool)
{
    // Two pins on the background, a stroke from one to the other.
    ASSERT_TRUE(myTask->AddUserPin(CVector2<float>(-6, -8), kest::CSpritePtr(), true));
    ASSERT_TRUE(myTask->AddUserPin(CVector2<float>(2, -8), kest::CSpritePtr(), true));
    // Taken once both pins are in, so that the difference below comes from the stroke alone.
    int before = BodyCount();
    Stroke({Screen(-6, -8), Screen(-2, -7), Screen(2, -8)});
    // A rope is a row of separate bodies, unlike the ring above, which is one body with many
    // fixtures.
    EXPECT_GT(BodyCount(), before + 3);
    EXPECT_EQ("removeable_da_rope_1", GetBridge(NewestBody())->myName);

    // Back to the same pin: a rope only when one-pin ropes are allowed.
    before = BodyCount();
    // The stroke ends 0.1 units, about 3 pixels, beside the pin it began at, which is close enough
    // to count as the same pin.
    Stroke({Screen(-6, -8), Screen(-4, -5), Screen(-6.1f, -8)});
    // The newest body before this stroke was a piece of the first rope. A newest body without
    // "da_rope" in its name therefore also shows that the stroke made an ordinary object.
    EXPECT_EQ(std::string::npos, GetBridge(NewestBody())->myName.find("da_rope"));
    quillo_test::Gameplay().ropeOnePinRopesInUse = true;
    Stroke({Screen(-6, -8), Screen(-4, -5), Screen(-6.1f, -8)});
    // Number 2 and not 3: the stroke that was refused as a rope used up no number.
    EXPECT_EQ("removeable_da_rope_2", GetBridge(NewestBody())->myName);

    // The rope tool needs no pins; erasing one piece takes the whole rope.
    myController.SetRopeTool(true);
    Stroke({Screen(-6, -2), Screen(0, -2), Screen(4, -1.5f)});
    b2Body* piece = NewestBody();
    EXPECT_EQ("removeable_da_rope_3", GetBridge(piece)->myName);
    before = BodyCount();
    // The pieces of one rope share one name, so counting that name gives the length of the rope.
    // Some bodies may have no bridge, hence the null check in the loop.
    int pieces = 0;
    for (b2Body* b = World().GetBodyList(); b; b = b->GetNext())
        if (GetBridge(b) && GetBridge(b)->myName == "removeable_da_rope_3") ++pieces;
    Click(Screen(piece->GetPosition().x, piece->GetPosition().y), CMouseController::RIGHT);
    // The click hits a single piece, yet the count must fall by the whole rope.
    EXPECT_EQ(before - pieces, BodyCount());
}

TEST_F(ControllerTest, ASmallStrokeOnABodyPlacesAPin)
{
    // A box two units wide, large enough to hold the scribble. No steps are run, so it stays where
    // it was drawn.
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    b2Body* box = NewestBody();
    const CVector2<float> on = Screen(box->GetPosition().x, box->GetPosition().y);
    const int bodies = BodyCount();
    // A scribble of about 10 pixels.
    Stroke({on, on + CVector2<float>(10, 0), on + CVector2<float>(10, 10), on + CVector2<float>(0, 10)});
    // The scribble must not become an object of its own: the count stays the same and the pin
    // shows up in the list of user pins instead.
    EXPECT_EQ(bodies, BodyCount());
    ASSERT_EQ(1u, Probe().GetUserPins().size());
    // The pin is tied to the box and not to the background, as the rope test's pins are.
    EXPECT_EQ(box, Probe().GetUserPins()[0]->anchorBody);
}

TEST_F(ControllerTest, AClickOnTheBallKicksItAndASecondOneIsSwallowedUntilTheBarEnds)
{
    // In the air, where only the kick turns it.
    myTask->AddBall(CVector2<float>(0, -10));
    // Called after the test places the ball by hand, here and again further down, so that the task
    // knows where the ball is before the click.
    myTask->RecheckBallPosition();
    b2Body* ball = Probe().FindBall();
    const CVector2<float> on = Screen(ball->GetPosition().x, ball->GetPosition().y);

    Click(on);
    ASSERT_NE(nullptr, myController.GetKickBar());
    ASSERT_EQ(1u, myListener.lefts.size());
    Steps(1);
    EXPECT_GT(ball->GetLinearVelocity().x, 0.5f);
    EXPECT_GT(ball->GetAngularVelocity(), 0);
    EXPECT_TRUE(myListener.paths.empty()) << "a kick draws nothing";

    // Swallowed: no push, no report, no stroke.
    Steps(20);
    // Read right before the second click, so that whatever the 20 steps changed does not count as
    // a push.
    const float vx = ball->GetLinearVelocity().x;
    Click(Screen(ball->GetPosition().x, ball->GetPosition().y));
    EXPECT_EQ(1u, myListener.lefts.size());
    Steps(1);
    // In the air nothing but a kick changes the sideways speed, so the two readings must agree
    // almost exactly.
    EXPECT_NEAR(vx, ball->GetLinearVelocity().x, 1e-4f);
    EXPECT_TRUE(myListener.paths.empty());

    // The bar counts at most 50 ms a step, over the default 2500 ms.
    for (int i = 0; i < 60 && myController.GetKickBar(); ++i) {
        // 60 rounds of 50 ms make 3000 ms, enough for a bar of 2500 ms. The limit also keeps a bar
        // that never ends from hanging the test.
        kest_test::CFakeClock::Now() += 50;
        myController.Update();
    }
    EXPECT_EQ(nullptr, myController.GetKickBar());
    // The ball has been flying since the first kick. Its place, speed and spin are reset so that
    // the checks below measure the right button's kick alone.
    ball->SetTransform(b2Vec2(0, -10), 0);
    ball->SetLinearVelocity(b2Vec2(0, 0));
    ball->SetAngularVelocity(0);
    myTask->RecheckBallPosition();
    Click(Screen(ball->GetPosition().x, ball->GetPosition().y), CMouseController::RIGHT);
    // A kick to the left reaches the listener as a right click, the same call that reports an
    // erasure.
    ASSERT_EQ(1u, myListener.rights.size());
    Steps(1);
    EXPECT_LT(ball->GetLinearVelocity().x, -0.5f);
    EXPECT_GT(ball->GetAngularVelocity(), 0) << "both directions turn the ball the same way";
}

TEST_F(ControllerTest, PositionsAreClampedToTheScreenOnlyDuringAStroke)
{
    // No button is down, so a point outside the 1024 by 768 screen is taken as it is.
    myController.MouseMoveTo(CVector2<float>(-50, 900));
    EXPECT_EQ(-50, myController.GetPosition().x);
    EXPECT_EQ(900, myController.GetPosition().y);

    myController.MouseMoveTo(CVector2<float>(1000, 700));
    myController.OnMouseButtonDown(CMouseController::LEFT);
    // Both moves leave the screen, at opposite corners: the first is held at (1024, 768), the
    // second at (0, 0). The button stays down, because the path is read while the stroke is still
    // running.
    myController.MouseMoveTo(CVector2<float>(1100, 900));
    myController.MouseMoveTo(CVector2<float>(-20, -30));
    const Pixels points = myController.GetMousePath().PathPoints;
    ASSERT_GE(points.size(), 2u);
    for (const CVector2<float>& p : points) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.x, 1024);
        EXPECT_GE(p.y, 0);
        EXPECT_LE(p.y, 768);
    }
    // The pointer itself is held, not just the recorded points: (-20, -30) became (0, 0).
    EXPECT_EQ(0, myController.GetPosition().x);
    EXPECT_EQ(0, myController.GetPosition().y);
}

// A view moved along a level wider than the screen (Far Shore's, 576 pixels
// to the right): a stroke there keeps its points, and only one past the
// screen's edge as the view shows it is held there.
TEST_F(ControllerTest, AStrokeInAMovedViewIsClampedToTheScreenItShows)
{
    quillo::CCamera& camera = *quillo::CCamera::GetSingletonPtr();
    const CVector2<float> offset = camera.GetOffset();
    // Taking 576 from the offset makes the screen show x from 576 to 1600. Limits fixed at 0 and
    // 1024 would wrongly pull the point at 1500 back.
    camera.SetOffset(offset - CVector2<float>(576, 0));
    myController.MouseMoveTo(CVector2<float>(1100, 700));
    myController.OnMouseButtonDown(CMouseController::LEFT);
    myController.MouseMoveTo(CVector2<float>(1500, 650));
    // Positions are copied out and checked at the end, after the button is up and the camera is
    // back in place. The camera is a singleton, so a shifted view would reach later tests.
    const CVector2<float> inView = myController.GetPosition();
    myController.MouseMoveTo(CVector2<float>(1700, 650));
    const CVector2<float> pastTheEdge = myController.GetPosition();
    myController.OnMouseButtonUp(CMouseController::LEFT);
    camera.SetOffset(offset);
    EXPECT_EQ(1500, inView.x);
    EXPECT_EQ(650, inView.y);
    EXPECT_EQ(1600, pastTheEdge.x) << "the screen's right edge, 1024 + 576";
    EXPECT_EQ(650, pastTheEdge.y);
}

TEST_F(ControllerTest, TheRightButtonErasesTheBodyUnderThePointer)
{
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    b2Body* box = NewestBody();
    const int before = BodyCount();
    Click(Screen(box->GetPosition().x, box->GetPosition().y), CMouseController::RIGHT);
    // The starting number was taken with the box in place, so one less means that the box is gone.
    EXPECT_EQ(before - 1, BodyCount());
    ASSERT_EQ(1u, myListener.rights.size());

    // The ground is the level's own: never erased.
    Click(Screen(0, 4), CMouseController::RIGHT);
    EXPECT_EQ(before - 1, BodyCount());

    quillo_test::Gameplay().useTheRightMouseButton = false;
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    Click(Screen(NewestBody()->GetPosition().x, NewestBody()->GetPosition().y), CMouseController::RIGHT);
    // After the erasure there was one body fewer than the starting number; the new square brings
    // the count back to it. Had the switched-off right button still erased, it would be one lower.
    EXPECT_EQ(before, BodyCount());
}

TEST_F(ControllerTest, AControllerGoesByTheOptionsItIsHanded)
{
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    b2Body* box = NewestBody();
    const int before = BodyCount();
    // Its own record has the right button off; the game's keeps it on.
    quillo::GameplayOptions own = quillo_test::Gameplay();
    own.useTheRightMouseButton = false;
    const quillo::CStrokeSettings game = quillo::GameStrokeSettings();
    // Shares the game's camera, game and debug records and differs in the gameplay record alone.
    // The record is declared before the controller that is handed it and so lives longer.
    CMouseController mine(quillo::CStrokeSettings{game.camera, own, game.game, game.debug});
    mine.SetWorld(myTask.get());
    mine.MouseMoveTo(Screen(box->GetPosition().x, box->GetPosition().y));
    mine.OnMouseButtonDown(CMouseController::RIGHT);
    mine.OnMouseButtonUp(CMouseController::RIGHT);
    EXPECT_EQ(before, BodyCount());
    // The same click through the fixture's controller erases the box, so the first one failed
    // because of the option and not because it missed.
    Click(Screen(box->GetPosition().x, box->GetPosition().y), CMouseController::RIGHT);
    EXPECT_EQ(before - 1, BodyCount());
}

TEST_F(ControllerTest, ADoubleClickIsHandledAsAStrokeAndErasesWithTouchpadControls)
{
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    b2Body* box = NewestBody();
    const CVector2<float> on = Screen(box->GetPosition().x, box->GetPosition().y);
    const int before = BodyCount();

    // Two clicks 200 ms apart: the second release is a double click, handled
    // as a stroke; a click alone is not.
    Click(on);
    // The one entry is the square drawn at the start; the single click added nothing.
    EXPECT_EQ(1u, myListener.paths.size());
    kest_test::CFakeClock::Now() += 200;
    Click(on);
    EXPECT_EQ(2u, myListener.paths.size());
    // The double click went through as a stroke but made no object, and without touchpad controls
    // it does not erase either.
    EXPECT_EQ(before, BodyCount());

    // Too slow: no double click.
    kest_test::CFakeClock::Now() += 2000;
    Click(on);
    kest_test::CFakeClock::Now() += 800;
    Click(on);
    EXPECT_EQ(2u, myListener.paths.size());

    quillo::CGlobalOptions::GetSingletonPtr()->myGame->touchpadControlsInUse = true;
    // Long enough after the last click that the next one starts a new pair.
    kest_test::CFakeClock::Now() += 2000;
    Click(on);
    kest_test::CFakeClock::Now() += 100;
    Click(on);
    // The option belongs to a singleton that outlives this test, so it is switched back before the
    // checks.
    quillo::CGlobalOptions::GetSingletonPtr()->myGame->touchpadControlsInUse = false;
    EXPECT_EQ(before - 1, BodyCount());
    // The left button was used, yet the erasure is reported as a right click, so the listener sees
    // one kind of erasure.
    EXPECT_EQ(1u, myListener.rights.size());
}

TEST_F(ControllerTest, TheWheelStepsTheDrawingColourOnRelease)
{
    ASSERT_TRUE(myController.LoadColorScheme(QUILLO_DATA_DIR "/gfx/game_colors.xml"));
    EXPECT_FALSE(myController.LoadColorScheme(QUILLO_DATA_DIR "/gfx/game_colors.xml")) << "only the first load counts";
    const quillo::CColorCollection& scheme = myController.GetColorScheme();
    // With just two colours a step forward and a step back could end on the same one, and a wrong
    // direction would go unnoticed.
    ASSERT_GT(scheme.myColors.size(), 2u);
    myController.SetDrawingColor(scheme.GetCurrentColor());
    const kest::CColor<unsigned char> first = myController.GetDrawingColor();

    myController.OnMouseButtonDown(CMouseController::WHEEL_NEXT);
    // The press alone changes nothing; the step comes with the release, so one notch of the wheel
    // moves by one colour and not two.
    EXPECT_EQ(first, myController.GetDrawingColor());
    myController.OnMouseButtonUp(CMouseController::WHEEL_NEXT);
    const kest::CColor<unsigned char> second = myController.GetDrawingColor();
    EXPECT_NE(first, second);
    EXPECT_EQ(scheme.myColors[1].r, second.r);
    const kest::CColor<unsigned char> pen = quillo::CMouseCursor::GetSingletonPtr()->GetColor();
    EXPECT_EQ(kest::CColor<unsigned char>(second.b, second.g, second.r, second.a), pen)
        << "the pen shows the ink with red and blue exchanged";

    myController.OnMouseButtonDown(CMouseController::WHEEL_PREVIOUS);
    myController.OnMouseButtonUp(CMouseController::WHEEL_PREVIOUS);
    EXPECT_EQ(first, myController.GetDrawingColor());
}

TEST_F(ControllerTest, APressWhileTheCursorIsHiddenDoesNothing)
{
    Stroke(quillo_test::Square(Screen(-2, -1), 64));
    b2Body* box = NewestBody();
    const int before = BodyCount();
    // The cursor stack is shared by the whole program. The hidden cursor is pushed for these two
    // actions and popped right after them, so that later tests can press again.
    quillo::CMouseCursor::GetSingletonPtr()->PushCursor(quillo::CURSOR_HIDDEN_CURSOR);
    Click(Screen(box->GetPosition().x, box->GetPosition().y), CMouseController::RIGHT);
    Stroke(quillo_test::Square(Screen(3, -6), 64));
    quillo::CMouseCursor::GetSingletonPtr()->PopCursor(quillo::CURSOR_HIDDEN_CURSOR);
    // Covers both actions: the right click erased nothing and the stroke added nothing.
    EXPECT_EQ(before, BodyCount());
    EXPECT_FALSE(myController.IsBusy());
}

// A rope takes the ink with red and blue exchanged and fully opaque, as the
// pen does; every stroke made into a body leaves a snapshot in the editor's
// history.
TEST_F(ControllerTest, RopesAndThePenTakeTheInkRedAndBlueExchangedAndStrokesLeaveASnapshot)
{
    // The recorder lives in this test, so the task's pointer to it is cleared further down, before
    // the recorder goes away.
    quillo_test::CLevelChangeRecorder history;
    myTask->myUndoHistory = &history;
    Stroke(quillo_test::Square(Screen(-2, -5), 100));
    ASSERT_TRUE(history.GetCurrent().Get());
    EXPECT_NE(std::string::npos, kest::XmlNodeToString(history.GetCurrent().Get()).find("removeable"))
        << "the snapshot holds the new box";

    myController.SetDrawingColor(kest::CColor<unsigned char>(200, 10, 20, 128));
    // Red 200 and blue 20 change places; green 10 and alpha 128 stay.
    EXPECT_EQ(kest::CColor<unsigned char>(20, 10, 200, 128), quillo::CMouseCursor::GetSingletonPtr()->GetColor());
    myController.SetRopeTool(true);
    Stroke({Screen(-6, -2), Screen(0, -2), Screen(4, -1.5f)});
    myTask->myUndoHistory = nullptr;
    b2Body* piece = NewestBody();
    ASSERT_NE(std::string::npos, GetBridge(piece)->myName.find("da_rope"));
    // The same exchange as for the pen, but alpha 128 has become 255.
    EXPECT_EQ(kest::CColor<unsigned char>(20, 10, 200, 255), GetBridge(piece)->GetSpriteColor());
}

// The kick bar fades in and out through the engine's alpha animator; the
// fade out starts with 349 ms left and the sprite is held for 550 ms more,
// past the end of the bar, so it fades to the end.
TEST_F(ControllerTest, TheKickBarFadesThroughTheAlphaAnimator)
{
    // The bar's files are copied to a path relative to the working directory. An existing folder
    // is no error, and old copies are overwritten, so the test can run repeatedly.
    std::filesystem::create_directories("data/gfx");
    for (const char* name : {"ballkick_bar.xml", "ballkick_bar_fill.png", "ballkick_bar_track.png"})
        std::filesystem::copy_file(std::string(QUILLO_DATA_DIR "/gfx/") + name, std::string("data/gfx/") + name,
                                   std::filesystem::copy_options::overwrite_existing);
    myTask->AddBall(CVector2<float>(0, -10));
    myTask->RecheckBallPosition();
    b2Body* ball = Probe().FindBall();
    Click(Screen(ball->GetPosition().x, ball->GetPosition().y));
    const quillo::CBallKickBar* bar = myController.GetKickBar();
    ASSERT_NE(nullptr, bar);
    const kest::CSpritePtr sprite = bar->GetSprite();
    ASSERT_TRUE(sprite.IsValid());
    // The sprite starts invisible; without the animator found below it would never appear.
    EXPECT_EQ(0, sprite->GetAlpha());
    kest::CAnimationUpdator& animations = *kest::CAnimationUpdator::GetSingletonPtr();
    const auto* fadeIn = dynamic_cast<const kest::CExternalAnimator*>(animations.FindAnimator(sprite.Get()));
    ASSERT_NE(nullptr, fadeIn);
    EXPECT_EQ(quillo::CBallKickBar::FADE_MS, fadeIn->GetDuration());

    // With a bar of 2500 ms and steps of 50 ms, 350 ms left is still too early for the limit of
    // 349, so the loop ends with 300 ms left.
    while (myController.GetKickBar() && !myController.GetKickBar()->IsFading()) {
        kest_test::CFakeClock::Now() += 50;
        myController.Update();
    }
    ASSERT_NE(nullptr, myController.GetKickBar());
    EXPECT_LE(myController.GetKickBar()->GetDuration() - myController.GetKickBar()->GetElapsed(),
              quillo::CBallKickBar::FADE_OUT_LEFT_MS);
    int fades = 0;
    // A sprite can have several animators. Passing the last one found continues the search after
    // it, until null ends the loop.
    for (kest::IExternalAnimator* a = animations.FindAnimator(sprite.Get()); a; a = animations.FindAnimator(sprite.Get(), a))
        ++fades;
    EXPECT_GE(fades, 1) << "the fade out runs";
    // 20 rounds of 50 ms make 1000 ms, more than the 349 ms left on the bar and the 550 ms hold
    // together.
    for (int i = 0; i < 20 && myController.GetKickBar(); ++i) {
        kest_test::CFakeClock::Now() += 50;
        myController.Update();
    }
    EXPECT_EQ(nullptr, myController.GetKickBar());
}
