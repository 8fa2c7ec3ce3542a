/*
 * Drives the cursor through its stack, colours, hiding and shutdown, with a buffer factory in
 * scope for the sprites. The fixture turns custom cursors on and makes a fresh cursor for each
 * test, then deletes the singletons so that no type, stack or mouse capture carries over. Mouse
 * moves are sent through the mouse device, which also checks that the cursor has joined its
 * capture list. A last test covers the cursor names without the fixture.
 */
#include "quillo_full/look/cursor/mousecursor.h"

#include "kest/gfx/sprites/spritelayer.h"
#include "kest/input/mouse.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

namespace {

using quillo::CMouseCursor;
using Color = kest::CColor<unsigned char>;

// The log outlives single tests; its deletion hangs on the temp home's tear-down and not on the
// fixture's.
kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

const Color RED(200, 20, 20, 255);
const Color BLUE(20, 20, 200, 255);

class MouseCursorTest : public ::testing::Test
{
protected:
    // myScope gets the address of myFactory, so the factory must be declared first; members are
    // destroyed in reverse order, which ends the scope before the factory.
    MouseCursorTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        // The options store is made away from the source tree, which it
        // would otherwise write its default files into.
        {
            kest_test::CWorkingFolder away(theHome->GetPath());
            quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->customCursorsInUse = true;
        }
        myCursor = CMouseCursor::GetSingletonPtr();
    }
    void TearDown() override
    {
        // The cursor goes first, while the mouse still exists, so its destructor can leave the
        // capture list.
        CMouseCursor::ShutDown();
        kest::CMouse::Delete();
        kest::CScreenLayer::Delete();
        quillo::CGlobalOptions::Delete();
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
    CMouseCursor* myCursor = nullptr;
};

TEST_F(MouseCursorTest, TheWildcardPopBringsBackWhatEachPushSaved)
{
    myCursor->SetColor(RED);
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    ASSERT_TRUE(myCursor->GetCursorSprite());
    ASSERT_TRUE(myCursor->GetColorSprite());
    myCursor->SetColor(BLUE);
    // Two entries are saved after this: type 1 with BLUE on top of type 0 with RED. The two
    // wildcard pops return them in that order.
    myCursor->PushCursor(quillo::CURSOR_KICKBALL_ICON);
    EXPECT_EQ(myCursor->GetCursorType(), 2);
    EXPECT_FALSE(myCursor->GetColorSprite());

    myCursor->PopCursor(quillo::CURSOR_ANYTHING);
    EXPECT_EQ(myCursor->GetCursorType(), 1);
    EXPECT_EQ(myCursor->GetColor(), BLUE);
    ASSERT_TRUE(myCursor->GetColorSprite());
    myCursor->PopCursor(quillo::CURSOR_ANYTHING);
    EXPECT_EQ(myCursor->GetCursorType(), 0);
    EXPECT_EQ(myCursor->GetColor(), RED);
    EXPECT_FALSE(myCursor->GetCursorSprite());
    // An empty stack goes back to the system arrow.
    myCursor->PushCursor(quillo::CURSOR_MOVE_ARROW);
    myCursor->PopCursor(quillo::CURSOR_MOVE_ARROW);
    // The first pop used up the only entry, so this one meets an empty stack.
    myCursor->PopCursor(quillo::CURSOR_MOVE_ARROW);
    EXPECT_EQ(myCursor->GetCursorType(), 0);
}

TEST_F(MouseCursorTest, PoppingAnotherTypeOnlyDropsItsNewestSavedEntry)
{
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    myCursor->PushCursor(quillo::CURSOR_MOVE_ARROW);
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    myCursor->PushCursor(quillo::CURSOR_DRAW_ROPE);
    kest::CSprite* rope = myCursor->GetCursorSprite();
    // Saved: 1 (top), 5, 1, 0.
    myCursor->PopCursor(quillo::CURSOR_DRAW_ICON);
    EXPECT_EQ(myCursor->GetCursorType(), 6);
    EXPECT_EQ(myCursor->GetCursorSprite(), rope);
    // The top 1 is gone and the older 1 stays: 5, 1, 0.
    ASSERT_EQ(myCursor->GetCursorStack().size(), 3u);
    EXPECT_EQ(myCursor->GetCursorStack().front().type, 5);
    myCursor->PopCursor(quillo::CURSOR_CANTKICKBALL_ICON);
    EXPECT_EQ(myCursor->GetCursorStack().size(), 3u);
    // The current type again loads nothing new.
    myCursor->SetCursorType(quillo::CURSOR_DRAW_ROPE);
    EXPECT_EQ(myCursor->GetCursorSprite(), rope);
    myCursor->ClearCursorStack();
    EXPECT_TRUE(myCursor->GetCursorStack().empty());
    EXPECT_EQ(myCursor->GetCursorType(), 0);
}

TEST_F(MouseCursorTest, AColourSetUnderTheHiddenCursorComesBackWithThePen)
{
    myCursor->SetColor(RED);
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    myCursor->PushCursor(quillo::CURSOR_HIDDEN_CURSOR);
    EXPECT_FALSE(myCursor->GetCursorSprite());
    // The saved entry on top is type 1 with RED; this call changes it to BLUE, without which the
    // pop would bring RED back.
    myCursor->SetColor(BLUE);
    myCursor->PopCursor(quillo::CURSOR_ANYTHING);
    EXPECT_EQ(myCursor->GetCursorType(), 1);
    EXPECT_EQ(myCursor->GetColor(), BLUE);
}

TEST_F(MouseCursorTest, SpritesFollowTheMouseAndHideUntilShown)
{
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    kest::CMouse::GetSingletonPtr()->OnMouseMove(300, 200);
    kest::CSprite* pen = myCursor->GetCursorSprite();
    kest::CSprite* colour = myCursor->GetColorSprite();
    // Offset (-1, -70) from the mouse at (300, 200).
    EXPECT_EQ(pen->GetX(), 299);
    EXPECT_EQ(pen->GetY(), 130);
    EXPECT_EQ(colour->GetX(), 299);
    EXPECT_FALSE(pen->GetUseCamera());

    myCursor->Hide();
    myCursor->Hide();
    EXPECT_TRUE(myCursor->IsHidden());
    EXPECT_EQ(pen->GetParent(), nullptr);
    // A cursor switched while hidden stays hidden.
    myCursor->PushCursor(quillo::CURSOR_MOVE_ARROW);
    EXPECT_EQ(myCursor->GetCursorSprite()->GetParent(), nullptr);
    // The arrow's x offset is -1 as well, applied to the stored mouse x of 300; no mouse move came
    // after the push.
    EXPECT_EQ(myCursor->GetCursorSprite()->GetX(), 299);
    myCursor->Show();
    EXPECT_FALSE(myCursor->IsHidden());
    EXPECT_EQ(myCursor->GetCursorSprite()->GetParent(), kest::CScreenLayer::GetSingletonPtr());
}

TEST_F(MouseCursorTest, WithoutCustomCursorsOnlyTheStackChanges)
{
    quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->customCursorsInUse = false;
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    EXPECT_EQ(myCursor->GetCursorType(), 0);
    EXPECT_FALSE(myCursor->GetCursorSprite());
    EXPECT_EQ(myCursor->GetCursorStack().size(), 1u);
}

TEST_F(MouseCursorTest, TheCursorOutlivesTheMouseWithoutCallingIt)
{
    myCursor->PushCursor(quillo::CURSOR_DRAW_ICON);
    kest::CMouse::Delete();
    // After this call myCursor dangles, so the rest of the test asks for the singleton again.
    CMouseCursor::ShutDown();
    EXPECT_FALSE(kest::CMouse::Exists());
    // A new cursor captures the new mouse, and leaves it when it goes.
    CMouseCursor::GetSingletonPtr()->PushCursor(quillo::CURSOR_MOVE_ARROW);
    kest::CMouse::GetSingletonPtr()->OnMouseMove(40, 50);
    EXPECT_EQ(CMouseCursor::GetSingletonPtr()->GetCursorSprite()->GetX(), 39);
    CMouseCursor::ShutDown();
    // A cursor still in the capture list would be called here after its deletion.
    kest::CMouse::GetSingletonPtr()->OnMouseMove(60, 70);
}

TEST(CursorNamesTest, NamesAndTypesGoBothWays)
{
    for (int type = 0; type < 8; ++type) EXPECT_EQ(quillo::CursorTypeFromName(quillo::CursorTypeName(type)), type);
    EXPECT_EQ(quillo::CursorTypeFromName("cursor_draw_icon"), 1);
    EXPECT_EQ(quillo::CursorTypeFromName("Cursor_draw_icon"), -1);
    // 8 is the first number past the table.
    EXPECT_EQ(quillo::CursorTypeName(8), "");
}

} // namespace
