// The editor's mouse on a headless level world: what a press means in each
// situation, drops below the level, undo steps and the right button.
#include "quillo_full/editor/mouse/editormousecontroller.h"

#include "kest/testing/bufferpixel.h"
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/editor/handles/selection.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>

using quillo::CEditorMouseController;
using quillo::CEditorSelection;

namespace {

// Initialized before main, so the world environment stands before gtest builds the first fixture;
// the comma expression only gives the constant its value.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Physics units to world pixels: 32 pixels to the unit, with the origin at (512, 584). Screen(-6,
// -6) is (320, 392).
CVector2<float> Screen(float x, float y) { return CVector2<float>(512 + 32 * x, 584 + 32 * y); }

// Counts the level snapshots it is given.
class CUndoCounter : public quillo::ILevelChangeListener
{
public:
    bool WantsLevelChanges() const override { return true; }
    void OnLevelChanged(kest::CXmlNode* level) override
    {
        // The snapshot is handed over to the listener, so it is freed here; only the number of
        // calls matters.
        kest::CXmlNode::FreeNode(level);
        ++count;
    }
    int count = 0;
};

// Takes the place of the controller's own eraser and counts the calls without touching a drawing.
class CEraserProbe : public quillo::IEditorEraser
{
public:
    void BeginEraseAll(quillo::IEditFront&) override { ++begun; }
    void EraseTo(const CVector2<float>&) override { ++rubbed; }
    void ApplyAndClear() override { ++applied; }
    int begun = 0, rubbed = 0, applied = 0;
};

class EditorMouseTest : public quillo_test::WorldTest
{
protected:
    EditorMouseTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        WorldTest::SetUp();
        std::error_code ignored;
        // Makes relative paths under "data" resolve from the working directory. The error is
        // ignored, so a link left by an earlier run does no harm.
        std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
        myTask->myUndoHistory = &myUndo;
        myMouse.reset(new CEditorMouseController(quillo::GameStrokeSettings()));
        myMouse->SetEditWorld(myTask.get());
        myMouse->SetEraser(&myEraser);
        // Objects spread out, none under another's selection buffer.
        myTask->AddBall(CVector2<float>(-6, -6));
        myBall = Probe().FindBall();
        myBoxA = Box(CVector2<float>(0, -6), CVector2<float>(2, 2), false, "box_a");
        myBoxB = Box(CVector2<float>(6, -6), CVector2<float>(2, 2), false, "box_b");
        // Whatever the set-up counted is dropped, so each test starts from zero.
        myUndo.count = 0;
    }
    void TearDown() override
    {
        // The controller goes first, while the world that its selection and handles refer to is
        // still there.
        myMouse.reset();
        // Detached before the world is torn down, so that nothing done there reaches the counter.
        myTask->myUndoHistory = nullptr;
        WorldTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove("data", ignored);
    }
    void Press(const CVector2<float>& at, int button = CEditorMouseController::LEFT)
    {
        // The controller acts at its stored position, so the move has to come before the press.
        myMouse->MouseMoveTo(at);
        myMouse->OnMouseButtonDown(button);
    }
    void Release(int button = CEditorMouseController::LEFT) { myMouse->OnMouseButtonUp(button); }
    size_t Selected() const { return myMouse->GetSelection() ? myMouse->GetSelection()->GetCount() : 0; }

    // Declared before myScope, which is given its address: members are destroyed in reverse order,
    // so the scope ends while the factory is alive.
    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    CUndoCounter myUndo;
    CEraserProbe myEraser;
    std::unique_ptr<CEditorMouseController> myMouse;
    b2Body* myBall = nullptr;
    b2Body* myBoxA = nullptr;
    b2Body* myBoxB = nullptr;
};

} // namespace

TEST_F(EditorMouseTest, WhatAPressMeans)
{
    enum EResult
    {
        DRAG_ONE,
        DRAG_SELECTION,
        ROTATE,
        STROKE,
        NOTHING
    };
    const CVector2<float> ball = Screen(-6, -6), a = Screen(0, -6), b = Screen(6, -6), empty = Screen(-12, -12);
    // A row gives the modes, whether box_a is selected beforehand, the point pressed, the mode
    // expected and the number of objects then selected. With box_a selected, a press on box_b
    // leaves 1 selected without shift and 2 with it.
    const struct Case
    {
        const char* what;
        bool moving, shift, anyBody, rope;
        bool preselectA;
        CVector2<float> at;
        EResult result;
        size_t selected;
    } cases[] = {
        {"the ball picks up", false, false, false, false, false, ball, DRAG_ONE, 0},
        {"a drawn body draws", false, false, false, false, false, a, STROKE, 0},
        {"any body picks up when asked", false, false, true, false, false, a, DRAG_ONE, 0},
        {"the rope tool draws over the ball", false, false, false, true, false, ball, STROKE, 0},
        {"moving: a body is selected", true, false, false, false, false, a, DRAG_SELECTION, 1},
        {"moving: another body replaces", true, false, false, false, true, b, DRAG_SELECTION, 1},
        {"moving: shift adds", true, true, false, false, true, b, DRAG_SELECTION, 2},
        {"moving: a selected body drags all, shift or not", true, true, false, false, true, a, DRAG_SELECTION, 1},
        {"moving: empty space deselects", true, false, false, false, true, empty, NOTHING, 0},
        {"moving: shift on empty space keeps", true, true, false, false, true, empty, NOTHING, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row gets a new controller, so no mode or selection carries over; the world is
        // shared by all rows.
        myMouse.reset(new CEditorMouseController(quillo::GameStrokeSettings()));
        myMouse->SetEditWorld(myTask.get());
        myMouse->SetMovingObjects(c.moving);
        myMouse->SetPickAnyBody(c.anyBody);
        myMouse->SetRopeTool(c.rope);
        if (c.preselectA) {
            // A plain click selects: the release ends the drag but leaves the selection standing.
            Press(a);
            Release();
            ASSERT_EQ(1u, Selected());
        }
        // Set only now, so that the preselecting click above is made without shift.
        myMouse->SetMovingShiftDown(c.shift);
        Press(c.at);
        // Every mode is checked in every row, so a row also rules out the other modes; NOTHING
        // needs all four to be false. A stroke has no getter of its own here: it is being busy
        // without either drag.
        EXPECT_EQ(c.result == DRAG_ONE, myMouse->IsDraggingOne());
        EXPECT_EQ(c.result == DRAG_SELECTION, myMouse->IsDraggingSelection());
        EXPECT_EQ(c.result == ROTATE, myMouse->IsRotatingSelection());
        EXPECT_EQ(c.result == STROKE, myMouse->IsBusy() && !myMouse->IsDraggingOne() && !myMouse->IsDraggingSelection());
        EXPECT_EQ(c.selected, Selected());
        Release();
        // The controller's destructor does not pop cursors, and the cursor object is shared, so
        // both modes are switched off before the next row.
        myMouse->SetRopeTool(false);
        myMouse->SetMovingObjects(false);
    }
}

TEST_F(EditorMouseTest, TheRotationHandleComesFirstAndTurnsTheSelection)
{
    myMouse->SetMovingObjects(true);
    Press(Screen(0, -6));
    Release();
    ASSERT_EQ(1u, Selected());
    const CVector2<float> handle = myMouse->GetSelection()->GetRotatePoint();
    // Three pixels off in both directions still counts as near the handle.
    Press(handle + CVector2<float>(3, 3));
    EXPECT_TRUE(myMouse->IsRotatingSelection());
    EXPECT_FALSE(myMouse->IsDraggingSelection());
    // A quarter turn about the grip, in small mouse steps.
    const CVector2<float> grip = myMouse->GetSelection()->GetScreenPosition();
    // The press point as seen from the grip, so that the turn starts at angle zero.
    const CVector2<float> from = handle + CVector2<float>(3, 3) - grip;
    for (int i = 1; i <= 10; ++i) {
        CVector2<float> p = from;
        // Ten steps of 0.157 make 1.57, a quarter turn. Each step turns the starting vector
        // afresh, so rounding does not add up.
        p.Rotate(0.157f * i);
        myMouse->MouseMoveTo(grip + p);
    }
    Release();
    EXPECT_FALSE(myMouse->IsRotatingSelection());
    EXPECT_NEAR(1.57f, myBoxA->GetAngle(), 0.06f);
    EXPECT_NEAR(0, myBoxA->GetPosition().x, 1e-3f) << "turned about its own grip";
    EXPECT_EQ(1, myUndo.count) << "one step for the turn";
}

TEST_F(EditorMouseTest, ADropBelowTheLevelRemovesTheObject)
{
    // The two sides of the limit: the controller tests y > 770, so a drop at 770 keeps the star
    // and one at 771 removes it.
    for (float y : {770.0f, 771.0f}) {
        SCOPED_TRACE(y);
        myTask->AddCollectable(CVector2<float>(-10, -10));
        const CVector2<float> star = Screen(-10, -10);
        const size_t stars = Probe().GetCollectables().size();
        Press(star);
        ASSERT_TRUE(myMouse->IsDraggingOne());
        // Five even steps, the last of which lands exactly on y.
        for (int i = 1; i <= 5; ++i) myMouse->MouseMoveTo(CVector2<float>(star.x, star.y + (y - star.y) * i / 5));
        Release();
        EXPECT_FALSE(myMouse->IsDraggingOne());
        EXPECT_EQ(nullptr, myMouse->GetDragged());
        // A removed star may leave the list or stay in it marked as collected; either counts as
        // gone.
        const bool gone = Probe().GetCollectables().size() < stars ||
                          (!Probe().GetCollectables().empty() && Probe().GetCollectables().back().collected);
        EXPECT_EQ(y > 770, gone);
        if (!gone) {
            // For the drop at 770 the star rests at (770 - 584) / 32 = 5.8125.
            EXPECT_NEAR((y - 584) / 32, Probe().GetCollectables().back().position.y, 1e-4f);
        }
    }
}

TEST_F(EditorMouseTest, OnlyADragOfMoreThanTwoMovesIsAnUndoStep)
{
    const CVector2<float> ball = Screen(-6, -6);
    // Two moves still count as a click; three are the fewest that make a step.
    for (int moves : {0, 2, 3}) {
        SCOPED_TRACE(moves);
        myUndo.count = 0;
        Press(ball);
        for (int i = 1; i <= moves; ++i) myMouse->MouseMoveTo(ball + CVector2<float>(2.0f * i, 0));
        Release();
        EXPECT_EQ(moves > 2 ? 1 : 0, myUndo.count);
    }
    // The third press is at the old point, 4 pixels off the ball's new place, and the offset taken
    // at the press makes its 6 pixels add to those 4: 10 / 32 = 0.3125 units in all.
    EXPECT_NEAR(-6 + 10 / 32.0f, myBall->GetPosition().x, 1e-4f) << "the drags moved it by 4 and 6 pixels";

    // The wheel turns the dragged object about the mouse, one step each.
    myUndo.count = 0;
    // The box is a drawn body, which a press would otherwise draw on.
    myMouse->SetPickAnyBody(true);
    Press(Screen(0, -6));
    ASSERT_TRUE(myMouse->IsDraggingOne());
    myMouse->RotateDragged(0.1f);
    EXPECT_NEAR(0.1f, myBoxA->GetAngle(), 1e-5f);
    EXPECT_EQ(1, myUndo.count);
    Release();
}

TEST_F(EditorMouseTest, TheRightButtonErasesDrawingsOrRemovesTheObject)
{
    // Drawing to the background: it erases and removes nothing; moves stay
    // with the eraser.
    myMouse->SetDrawingToBackground(true);
    const int bodies = BodyCount();
    Press(Screen(0, -6), CEditorMouseController::RIGHT);
    EXPECT_TRUE(myMouse->IsErasing());
    myMouse->MouseMoveTo(Screen(1, -6));
    myMouse->MouseMoveTo(Screen(2, -6));
    EXPECT_EQ(Screen(0, -6), myMouse->GetPosition()) << "the base does not hear the moves";
    Release(CEditorMouseController::RIGHT);
    EXPECT_FALSE(myMouse->IsErasing());
    EXPECT_EQ(1, myEraser.begun);
    EXPECT_EQ(2, myEraser.rubbed);
    EXPECT_EQ(1, myEraser.applied);
    EXPECT_EQ(bodies, BodyCount());

    // Otherwise it removes what is under the mouse, and deselects.
    myMouse->SetDrawingToBackground(false);
    myMouse->SetMovingObjects(true);
    Press(Screen(6, -6));
    Release();
    ASSERT_EQ(1u, Selected());
    // The selected object is box_b while the click falls on box_a, which shows that the selection
    // is dropped but only the object under the mouse is removed.
    Press(Screen(0, -6), CEditorMouseController::RIGHT);
    Release(CEditorMouseController::RIGHT);
    EXPECT_EQ(0u, Selected());
    EXPECT_FALSE(myTask->HasBody(myBoxA));
    EXPECT_TRUE(myTask->HasBody(myBoxB));

    // While dragging, the right button does nothing.
    Press(Screen(6, -6));
    ASSERT_TRUE(myMouse->IsDraggingSelection());
    // Called directly, not through Press, so that the mouse stays put while the left drag goes on.
    myMouse->OnMouseButtonDown(CEditorMouseController::RIGHT);
    EXPECT_TRUE(myTask->HasBody(myBoxB));
    EXPECT_EQ(1u, Selected());
    Release();
}
