/*
 * Checks the profiler against a fake clock, so that elapsed times can be compared exactly. Scope
 * behaviour is tested with a handler that writes down its calls as strings; the statistics are
 * tested with the collecting handler, which the fixture installs anew for each test. The current
 * handler is global state shared by all tests, so each one leaves it null for the next. Expected
 * numbers follow from the Spend calls made while a block is open.
 */
#include "kest/utils/profiler/profiler.h"

#include "kest/testing/fakeclock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kest;

namespace {

// A global time that moves only when a test says so.
class FakeTimeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { kest_test::CFakeClock::Install(1000); }
};
// Registered during static initialisation, so the clock is in place before the first test runs.
// GoogleTest takes ownership of the environment.
const auto* const gEnvironment = ::testing::AddGlobalTestEnvironment(new FakeTimeEnvironment);

// Now() gives access to the clock's own value, so adding to it moves the time that open scopes
// will read at their end.
void Spend(unsigned ms)
{
    kest_test::CFakeClock::Now() += ms;
}

// Remembers every call and answers increasing identifiers.
class CRecordingHandler : public IProfileHandler
{
public:
    int Begin(const std::string& text, int number, const std::string& name,
              const std::string& extra) override
    {
        calls.push_back("Begin(" + text + "," + std::to_string(number) + "," + name + "," + extra + ")");
        return ++myNext;
    }
    void End(int block, int number, unsigned elapsedMs) override
    {
        calls.push_back("End(" + std::to_string(block) + "," + std::to_string(number) + "," +
                        std::to_string(elapsedMs) + ")");
    }
    std::vector<std::string> calls;

private:
    // The first identifier is 41, which can't be mistaken for a block number of 0 or a small
    // duration in the recorded strings.
    int myNext = 40;
};

class ProfilerTest : public ::testing::Test
{
protected:
    void SetUp() override { SetProfileHandler(&handler); }
    void TearDown() override { SetProfileHandler(nullptr); }

    // Compares the name alone and returns the first match, so it suits tests whose blocks differ
    // by name; null when there is none.
    const CProfileRecord* Flat(const std::string& name) const
    {
        for (const CProfileRecord* record : handler.GetFlatRecords())
            if (record->GetName() == name) return record;
        return nullptr;
    }

    CProfileHandler handler;
};

TEST(ProfileScope, ReportsToTheInstalledHandlerOnly)
{
    ASSERT_EQ(GetProfileHandler(), nullptr);
    {
        CProfileScope quiet("Quiet");  // nobody listening: only the timer runs
        Spend(5);
    }

    CRecordingHandler recorder;
    SetProfileHandler(&recorder);
    {
        CProfileScope outer("Outer", "extra");
        Spend(7);
        {
            CProfileScope inner;  // keeps the current name, "Outer"
            Spend(3);
        }
    }
    CRecordingHandler other;
    {
        // A handler swapped in while a block runs never saw its Begin.
        CProfileScope block("Swapped");
        // The scope compares its stored handler with the current one at its end. They differ here,
        // so neither handler gets an End.
        SetProfileHandler(&other);
        Spend(1);
    }
    SetProfileHandler(nullptr);
    EXPECT_TRUE(other.calls.empty());

    // The inner block ends first: 42 with 3 ms, then 41 with 7 + 3 = 10 ms. "Quiet" leaves no
    // trace, and "Swapped" has a Begin without an End.
    const std::vector<std::string> expected = {
        "Begin(,0,Outer,extra)", "Begin(,0,Outer,)", "End(42,0,3)", "End(41,0,10)",
        "Begin(,0,Swapped,)"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(ProfilerTest, CallTreeAndFlatCounts)
{
    {
        CProfileScope a("A");
        Spend(10);
        {
            CProfileScope b("B");
            Spend(5);
        }
        {
            CProfileScope b("B");
            Spend(3);
        }
        Spend(2);
    }
    {
        CProfileScope c("C");
        // Opened right after C with no time between, and destroyed before it, so all 4 ms of C
        // count as child time.
        CProfileScope b("B");
        Spend(4);
    }

    // Tree: A { B x2 }, C { B }.
    const auto& roots = handler.GetTreeRoots();
    ASSERT_EQ(roots.size(), 2u);
    const CProfileRecord* a = roots[0];
    const CProfileRecord* c = roots[1];
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(c->GetName(), "C");
    EXPECT_EQ(a->GetPrevious(), nullptr);
    EXPECT_EQ(a->GetThisFrame().myCount, 1u);
    // 10 + 5 + 3 + 2 ms; the nested blocks are part of A's time.
    EXPECT_EQ(a->GetThisFrame().myTime, 20u);
    EXPECT_EQ(a->GetThisFrame().myChildTime, 8u);  // the two B samples paused A's own timer

    ASSERT_EQ(a->GetChildren().size(), 1u);
    const CProfileRecord* bUnderA = a->GetChildren()[0];
    EXPECT_EQ(bUnderA->GetPrevious(), a);
    EXPECT_EQ(bUnderA->GetThisFrame().myCount, 2u);
    EXPECT_EQ(bUnderA->GetThisFrame().myTime, 8u);
    EXPECT_EQ(bUnderA->GetThisFrame().myChildTime, 0u);

    ASSERT_EQ(c->GetChildren().size(), 1u);
    const CProfileRecord* bUnderC = c->GetChildren()[0];
    // The tree looks a key up among the children of the open block, so B under C is not the B
    // under A.
    EXPECT_NE(bUnderC, bUnderA);
    EXPECT_EQ(bUnderC->GetThisFrame().myCount, 1u);
    EXPECT_EQ(c->GetThisFrame().myChildTime, 4u);

    // Flat: one record per name, in order of first use.
    const auto& flat = handler.GetFlatRecords();
    ASSERT_EQ(flat.size(), 3u);
    EXPECT_EQ(flat[0]->GetName(), "A");
    EXPECT_EQ(flat[1]->GetName(), "B");
    EXPECT_EQ(flat[2]->GetName(), "C");
    EXPECT_EQ(flat[1]->GetThisFrame().myCount, 3u);
    // 5 + 3 ms under A and 4 ms under C meet in one flat record.
    EXPECT_EQ(flat[1]->GetThisFrame().myTime, 12u);
    EXPECT_EQ(flat[0]->GetThisFrame().myChildTime, 8u);

    EXPECT_EQ(handler.GetCurrentTreeRecord(), nullptr);
    EXPECT_EQ(handler.GetCurrentFlatRecord(), nullptr);
}

TEST_F(ProfilerTest, KeyIsNameTextAndNumber)
{
    // Calls the handler directly, since a CProfileScope can't pass a text or a number.
    const int first = handler.Begin("", 0, "Draw", "ignored");
    handler.End(first, 0, 1);
    EXPECT_EQ(handler.Begin("", 0, "Draw", "other extra"), first);
    handler.End(first, 0, 1);
    const int withText = handler.Begin("text", 0, "Draw", "");
    handler.End(withText, 0, 1);
    const int withNumber = handler.Begin("", 7, "Draw", "");
    handler.End(withNumber, 0, 1);

    EXPECT_NE(withText, first);
    EXPECT_NE(withNumber, first);
    EXPECT_EQ(handler.GetFlatRecords().size(), 3u);
    ASSERT_NE(handler.GetRecord(withNumber), nullptr);
    EXPECT_EQ(handler.GetRecord(withNumber)->GetNumber(), 7);
    EXPECT_EQ(handler.GetRecord(first)->GetThisFrame().myCount, 2u);
    EXPECT_EQ(handler.GetRecord(0), nullptr);
    // Three keys made six records. Index 99 lies inside the pool of 200 but was not handed out, so
    // it must give null.
    EXPECT_EQ(handler.GetRecord(99), nullptr);
}

TEST_F(ProfilerTest, FramesFoldIntoMinimumMaximumAndTotal)
{
    // With the extra 1 ms sample, frames 0 to 2 hold 5, 10 and 3 ms: total 18, minimum 3, maximum
    // 10, with two samples in each.
    const unsigned durations[] = {4, 9, 2};
    for (unsigned ms : durations)
    {
        {
            CProfileScope tick("Tick");
            Spend(ms);
        }
        {
            CProfileScope tick("Tick");
            Spend(1);
        }
        handler.NextFrame();
    }
    {
        // A block first seen in a late frame has no empty earlier frame.
        CProfileScope late("Late");
        Spend(6);
    }
    handler.NextFrame();
    {
        CProfileScope tick("Tick");  // folds the third frame
        // Nested under Tick this time, so the tree makes a new record for it; the flat record is
        // the same one as before, and that is where the fold shows.
        CProfileScope late("Late");  // folds its only frame
    }

    const CProfileRecord* tick = Flat("Tick");
    ASSERT_NE(tick, nullptr);
    EXPECT_EQ(tick->GetTotal().myCount, 6u);
    EXPECT_EQ(tick->GetTotal().myTime, 18u);
    EXPECT_EQ(tick->GetMinimum().myTime, 3u);
    EXPECT_EQ(tick->GetMaximum().myTime, 10u);
    // Frame 3 had no Tick and isn't folded as an empty frame, or this would be 0.
    EXPECT_EQ(tick->GetMinimum().myCount, 2u);
    EXPECT_EQ(tick->GetThisFrame().myCount, 1u);
    EXPECT_EQ(tick->GetLastFrame(), 4);

    const CProfileRecord* late = Flat("Late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->GetTotal().myTime, 6u);
    EXPECT_EQ(late->GetMinimum().myTime, 6u);
    EXPECT_EQ(late->GetMinimum().myCount, 1u);
}

// A is open twice at once here. Both samples share one flat record, so the stack holds that record
// twice and each End removes one entry.
TEST_F(ProfilerTest, RecursionUnwindsTheFlatView)
{
    {
        CProfileScope a("A");
        CProfileScope b("B");
        CProfileScope again("A");
        Spend(2);
    }
    EXPECT_EQ(handler.GetCurrentFlatRecord(), nullptr);
    {
        CProfileScope c("C");
        EXPECT_EQ(handler.GetCurrentFlatRecord(), Flat("C"));
        Spend(3);
    }
    EXPECT_EQ(handler.GetCurrentFlatRecord(), nullptr);
    EXPECT_EQ(Flat("A")->GetThisFrame().myCount, 2u);
    // In the tree the inner A is a record of its own, under B.
    EXPECT_EQ(handler.GetTreeRoots()[0]->GetChildren()[0]->GetChildren()[0]->GetName(), "A");
}

TEST_F(ProfilerTest, PoolGrowsWithoutMovingRecords)
{
    // Every new block takes two records, one for the tree and one flat.
    EXPECT_EQ(handler.GetPoolSize(), 200u);
    for (int i = 1; i < 100; ++i)
    {
        const int block = handler.Begin("", i, "Block", "");
        handler.End(block, 0, 0);
        // The tree record is made before the flat one, so block 1 gets index 1, block 2 gets 3 and
        // block 99 gets 197.
        EXPECT_EQ(block, 2 * i - 1);
    }
    EXPECT_EQ(handler.GetPoolSize(), 200u);
    std::vector<const CProfileRecord*> made;
    for (int i = 1; i <= 198; ++i) made.push_back(handler.GetRecord(i));

    // Index 199 is the last that fits a pool of 200, as index 0 is unused; index 200 makes it
    // grow.
    const int block = handler.Begin("", 100, "Block", "");  // records 199 and 200
    handler.End(block, 0, 0);
    EXPECT_EQ(handler.GetPoolSize(), 400u);
    ASSERT_NE(handler.GetRecord(200), nullptr);
    EXPECT_EQ(handler.GetRecord(200)->GetNumber(), 100);
    for (int i = 1; i <= 198; ++i)
    {
        EXPECT_EQ(handler.GetRecord(i), made[i - 1]);
        // Records come in pairs for each block: 1 and 2 carry number 1, 197 and 198 carry number
        // 99.
        EXPECT_EQ(made[i - 1]->GetNumber(), (i + 1) / 2);
    }
}

// Uses no fixture, whose own handler would be installed as well and hide what the destructor does.
TEST(ProfileHandler, UninstallsItselfWhenDeleted)
{
    {
        CProfileHandler handler;
        SetProfileHandler(&handler);
    }
    EXPECT_EQ(GetProfileHandler(), nullptr);
    CProfileScope afterwards("Afterwards");  // must not reach the deleted handler
}

} // namespace
