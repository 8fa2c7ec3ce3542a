/*
 * Drives the undo queue with small named XML nodes, so that a returned snapshot can be told by its
 * name. The history depth comes from the global options, which the fixture sets before a test and
 * deletes after it, so a depth changed in one test does not reach the next. Lifetimes are checked
 * by asking the smart pointer registry how many handles a raw node still has.
 */
#include "quillo_full/editor/undo/undoqueue.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using quillo::UndoQueue;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

UndoQueue::Snapshot State(const std::string& name)
{
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName(name);
    return UndoQueue::Snapshot(node);
}

std::string Name(const UndoQueue::Snapshot& s) { return s.IsNull() ? "null" : s->GetName(); }

// Asks the registry only; the node itself is not touched.
int Handles(kest::CXmlNode* node)
{
    return kest::CSmartPtrManager<kest::CXmlNode, quillo::types::CXmlNodeDeletor>::GetSingletonPtr()
        ->GetHandleCount(node);
}

class UndoQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { History() = 50; }
    void TearDown() override { quillo::CGlobalOptions::Delete(); }
    static int& History() { return quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->editorUndoHistorySize; }
};

} // namespace

TEST_F(UndoQueueTest, UndoAndRedoWalkTheHistory)
{
    UndoQueue queue;
    EXPECT_TRUE(queue.Undo().IsNull());
    EXPECT_TRUE(queue.Redo().IsNull());

    queue.Push(State("P"));
    queue.Push(State("Q"));
    EXPECT_EQ(Name(queue.Undo()), "P");
    EXPECT_EQ(Name(queue.Redo()), "Q");
    EXPECT_EQ(Name(queue.Undo()), "P");
    // Before this push P is current and Q waits for redo; after it the undo list holds P, R is
    // current and Q is gone.
    queue.Push(State("R"));   // a change after an undo drops what was undone
    EXPECT_EQ(queue.GetRedoCount(), 0u);
    EXPECT_EQ(Name(queue.Undo()), "P");
    EXPECT_TRUE(queue.Undo().IsNull());
}

TEST_F(UndoQueueTest, HistoryIsCutToTheOptionOneEntryAPush)
{
    kest_test::CLogCapture log;
    UndoQueue queue;
    std::vector<UndoQueue::Snapshot> states;
    for (int i = 1; i <= 52; ++i) {
        states.push_back(State("S" + std::to_string(i)));
        queue.Push(states.back());
    }
    // 52 pushes put 51 older states on the list. The log line is written before the trim, so it
    // shows 51 while the count ends at 50 and S1 is gone.
    EXPECT_EQ(queue.GetUndoCount(), 50u);
    EXPECT_EQ(Name(queue.GetCurrent()), "S52");
    EXPECT_TRUE(log.Has("UndoQueue size: 51"));
    EXPECT_FALSE(log.Has("UndoQueue size: 52"));
    for (int i = 51; i >= 2; --i) EXPECT_EQ(Name(queue.Undo()), "S" + std::to_string(i));
    EXPECT_TRUE(queue.Undo().IsNull());

    // Lowering the depth shortens the list by one a push.
    UndoQueue shorter;
    for (int i = 0; i < 10; ++i) shorter.Push(State("T"));
    History() = 5;
    // A push adds one entry and drops at most one: 9 + 1 = 10 is over 5, one is dropped, and the
    // count stays at 9.
    shorter.Push(State("T"));
    EXPECT_EQ(shorter.GetUndoCount(), 9u);
    shorter.Push(State("T"));
    EXPECT_EQ(shorter.GetUndoCount(), 9u);
}

TEST_F(UndoQueueTest, DisabledQueueAndNullPushesChangeNothing)
{
    UndoQueue queue;
    queue.Push(State("P"));
    queue.Push(UndoQueue::Snapshot());
    EXPECT_EQ(Name(queue.GetCurrent()), "P");
    queue.Push(State("Q"));
    queue.myEnabled = false;
    queue.Push(State("R"));
    EXPECT_TRUE(queue.Undo().IsNull());
    EXPECT_TRUE(queue.Redo().IsNull());
    EXPECT_EQ(Name(queue.GetCurrent()), "Q");
    // Only P lies behind Q: neither the null push nor the one made while disabled added an entry.
    EXPECT_EQ(queue.GetUndoCount(), 1u);
    queue.myEnabled = true;
    EXPECT_EQ(Name(queue.Undo()), "P");
}

TEST_F(UndoQueueTest, SnapshotsOnlyTheQueueHoldsAreFreedWhenTheyLeaveIt)
{
    History() = 1;
    UndoQueue queue;
    UndoQueue::Snapshot first = State("A");
    queue.Push(first);
    kest::CXmlNode* const firstNode = first.Get();
    // Without the test's own handle the count of 1 below is the queue's; firstNode is a raw
    // pointer and keeps nothing alive.
    first = nullptr;
    EXPECT_EQ(Handles(firstNode), 1);
    queue.Push(State("B"));
    EXPECT_EQ(Handles(firstNode), 1);
    queue.Push(State("C"));   // A falls out of the history and is freed
    EXPECT_EQ(Handles(firstNode), 0);
    EXPECT_EQ(Name(queue.GetCurrent()), "C");
}

TEST_F(UndoQueueTest, AsTheWorldsChangeListenerItTakesTheLevelsItIsHandedWhileEnabled)
{
    History() = 5;
    UndoQueue queue;
    quillo::ILevelChangeListener& listener = queue;
    EXPECT_TRUE(listener.WantsLevelChanges());
    kest::CXmlNode* level = kest::CXmlNode::CreateNewNode();
    level->SetName("Level");
    // The queue wraps the raw node in a counted handle, so the test must not delete it.
    listener.OnLevelChanged(level);
    EXPECT_EQ(Name(queue.GetCurrent()), "Level");
    EXPECT_EQ(Handles(level), 1) << "the queue holds the tree it was handed";
    queue.myEnabled = false;
    EXPECT_FALSE(listener.WantsLevelChanges());
}
