// The editor's handles on a headless level world: what they move and turn,
// and that a handle whose object has gone answers neutral values.
#include "quillo_full/editor/handles/draggable.h"

#include "quillo_full/world/objects/bodyqueries.h"
#include "quillo_full/world/objects/forceobject.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace quillo;

namespace {

// Calls UseWorldEnvironment through the comma expression during static initialisation; the bool
// only gives that call a place to run.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

class DraggableTest : public quillo_test::WorldTest
{
};

} // namespace

TEST_F(DraggableTest, ABodyHandleMovesAndTurnsItsBody)
{
    b2Body* body = Box(CVector2<float>(1, -2), CVector2<float>(2, 1), false);
    body->SetTransform(body->GetPosition(), 0.5f);
    CDraggableBody handle(myTask.get(), body);
    // At 32 pixels a unit and the origin at (512, 584), the body at (1, -2) lies at (544, 520).
    EXPECT_EQ(CVector2<float>(512 + 32, 584 - 64), handle.GetScreenPosition());

    // 64 and 32 pixels are 2 and 1 units: x goes from 1 to 3 and y from -2 to -1.
    handle.DragBy(CVector2<float>(64, 32));
    EXPECT_NEAR(3, body->GetPosition().x, 1e-5f);
    EXPECT_NEAR(-1, body->GetPosition().y, 1e-5f);
    EXPECT_FLOAT_EQ(0.5f, body->GetAngle());
    EXPECT_NEAR(3, GetBridge(body)->GetBodyPosition().x, 1e-5f);

    // About its own position: turned in place.
    handle.RotateAround(handle.GetScreenPosition(), 0.25f);
    EXPECT_NEAR(3, body->GetPosition().x, 1e-4f);
    EXPECT_NEAR(-1, body->GetPosition().y, 1e-4f);
    EXPECT_FLOAT_EQ(0.75f, body->GetAngle());
    // The turning handle lies just outside the body.
    const CVector2<float> turn = PixelsToPhysics(handle.GetRotateHandle());
    // In pixels the handle must lie between 6.4 and 16 from the edge.
    EXPECT_GT(DistanceToBody(turn, body), 0.2f);
    EXPECT_LT(DistanceToBody(turn, body), 0.5f);
    EXPECT_TRUE(handle.IsSame(&handle));
    EXPECT_FALSE(handle.IsSame(nullptr));
}

TEST_F(DraggableTest, HandlesOfObjectsThatWentAnswerNeutralValues)
{
    b2Body* body = Box(CVector2<float>(1, -2), CVector2<float>(2, 1), false);
    CDraggableBody bodyHandle(myTask.get(), body);
    CForceObject* force = new CForceObject;
    // The level's list takes ownership; the handle made next keeps only the address.
    Probe().GetForceObjects().emplace_back(force);
    CDraggableForceObject forceHandle(myTask.get(), force);
    Probe().GetCollectables().push_back(CCollectable());
    CDraggableCollectable starHandle(myTask.get(), 0);

    Probe().RemoveBody(body);
    // A new force object points along negative y, so (0, -1) lies on its arrow and finds it.
    EXPECT_TRUE(Probe().RemoveForceObjectAt(CVector2<float>(0, -1)));
    Probe().GetCollectables().clear();

    kest_test::CLogCapture log;
    // Counted after the removals, so the loop also proves that no call on a stale handle makes or
    // frees a body.
    const int bodies = BodyCount();
    for (IDraggableInterface* handle : std::vector<IDraggableInterface*>{&bodyHandle, &forceHandle, &starHandle}) {
        EXPECT_EQ(CVector2<float>(0, 0), handle->GetScreenPosition());
        handle->DragTo(CVector2<float>(100, 100));
        handle->RotateAround(CVector2<float>(0, 0), 1);
        handle->ResizeBetween(CVector2<float>(0, 0), CVector2<float>(80, 0));
        EXPECT_EQ(CVector2<float>(0, 0), handle->GetRotateHandle());
    }
    EXPECT_EQ(bodies, BodyCount());
    EXPECT_TRUE(log.HasLine("CDraggableCollectable::GetScreenPosition() - myDragPos isn't legal anymore.\n",
                            kest::LOG_ERROR));
    EXPECT_TRUE(log.HasLine("CDraggableCollectable::DragTo() - myDragPos isn't legal anymore.\n", kest::LOG_ERROR));
}

TEST_F(DraggableTest, PointLikeHandlesMoveTheirObjects)
{
    Probe().GetWallPins().emplace_back(new CWallPin);
    CWallPin* pin = Probe().GetWallPins().back().get();
    pin->SetWorldPosition(CVector2<float>(1.01f, 0));
    CDraggableWallPin wall(myTask.get(), pin);
    // Whole pixels: 1.01 units is 32.32 pixels.
    EXPECT_EQ(CVector2<float>(544, 584), wall.GetScreenPosition());
    // Even a zero drag writes the whole-pixel position back: 544 pixels is exactly 1 unit, so the
    // 0.01 is lost.
    wall.DragBy(CVector2<float>(0, 0));
    EXPECT_FLOAT_EQ(1.0f, pin->position.x);
    wall.RotateAround(wall.GetScreenPosition(), 2.0f);
    EXPECT_FLOAT_EQ(1.0f, pin->position.x);

    Probe().GetCollectables().push_back(CCollectable());
    Probe().GetCollectables()[0].sprite = kest::CSpritePtr(new kest::CSprite());
    Probe().GetCollectables()[0].sprite->SetLayer(5);
    CDraggableCollectable star(myTask.get(), 0);
    star.DragBy(CVector2<float>(32, -64));
    EXPECT_EQ(CVector2<float>(1, -2), Probe().GetCollectables()[0].position);
    EXPECT_EQ(-10, Probe().GetCollectables()[0].sprite->GetLayer()) << "lifted while dragged";
    // A second drag finds the sprite already at -10 and must not take that for the layer to
    // restore, or Refresh would not return to 5.
    star.DragBy(CVector2<float>(0, 0));
    star.Refresh();
    EXPECT_EQ(5, Probe().GetCollectables()[0].sprite->GetLayer());
    EXPECT_TRUE(star.IsSame(&star));
    // Made with a null world: the comparison has to work from the index, without a level.
    CDraggableCollectable other(nullptr, 0);
    EXPECT_TRUE(star.IsSame(&other)) << "the same index is the same star";

    CForceObject* force = new CForceObject;
    Probe().GetForceObjects().emplace_back(force);
    CDraggableForceObject arrow(myTask.get(), force);
    arrow.DragTo(CVector2<float>(512 + 64, 584));
    EXPECT_EQ(CVector2<float>(2, 0), force->GetPosition());
    // Half a turn about its own position leaves it at (2, 0) and flips the direction from (0, -5)
    // to (0, 5), so the arrow now covers (2, 3).
    arrow.RotateAround(arrow.GetScreenPosition(), 3.14159265f);
    EXPECT_NEAR(5, force->GetDirection().y, 1e-4f);
    EXPECT_EQ(force, Probe().FindForceObjectAt(CVector2<float>(2, 3)));
}

TEST_F(DraggableTest, InTheEditorAForceArrowIsStretchedBetweenTwoPoints)
{
    // The arrow pictures, from the game's data folder.
    std::error_code ignored;
    // The overload with an error code does not throw, so a link that already exists is no failure.
    std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
    myTask->SetEditorMode(true);
    CForceObject* force = new CForceObject;
    Probe().GetForceObjects().emplace_back(force);
    ASSERT_TRUE(force->GetSprite().IsValid());
    CDraggableForceObject arrow(myTask.get(), force);
    EXPECT_TRUE(arrow.CanResize());
    // 120 pixels at 40 a unit give 3. The two points lie level while the arrow stands upright,
    // which shows that only their distance counts.
    arrow.ResizeBetween(CVector2<float>(100, 100), CVector2<float>(220, 100));
    EXPECT_NEAR(3, force->GetDirection().Length(), 1e-5f);
    EXPECT_NEAR(0, force->GetDirection().x, 1e-5f) << "the direction is kept";
    EXPECT_EQ("data/gfx/forcearrow_01.xml", force->GetSpriteFile());
    // 280 pixels make a strength of 7, and the arrow picture changes with it.
    arrow.ResizeBetween(CVector2<float>(0, 0), CVector2<float>(0, 280));
    EXPECT_EQ("data/gfx/forcearrow_10.xml", force->GetSpriteFile());
    // The arrow handle keeps the freed object's address from here on and is not used again.
    Probe().GetForceObjects().clear();
    myTask->SetEditorMode(false);
    std::filesystem::remove("data", ignored);
}
