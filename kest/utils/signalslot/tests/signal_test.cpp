/*
 * Tests emission, ownership and teardown of signals with targets bound in code. Slots write what
 * they received into one shared log, and the tests compare that log with the expected order of
 * calls. The later tests use slots that delete or change the signal, a target or a connection
 * while the emission calling them is still running. Several of these would show a fault as a use
 * of freed memory, so they tell more under a memory checker.
 */
#include "kest/utils/signalslot/signalslot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kest::CConnection;
using kest::CSignal;

// Shared by the receivers and the free functions; SignalTest::SetUp empties it, so no test sees
// entries of another.
std::vector<std::string> theCalls;

class CReceiver : public kest::CSlotTarget
{
public:
    explicit CReceiver(const std::string& name) : myName(name) {}

    void Zero() { theCalls.push_back(myName + "()"); }
    void One(int a) { theCalls.push_back(myName + "(" + std::to_string(a) + ")"); }
    // Stores the value instead of logging it, so tests compare it as a float and not as text.
    void OneFloat(float f) { myFloat = f; }
    void OneText(const std::string& text) { theCalls.push_back(myName + "[" + text + "]"); }
    // Returns a value to show that such a slot can be connected too; EmitArgs makes no use of the
    // result.
    int Two(int a, int b)
    {
        theCalls.push_back(myName + "(" + std::to_string(a) + "," + std::to_string(b) + ")");
        return a + b;
    }
    void Three(int a, int b, int c)
    {
        theCalls.push_back(myName + "(" + std::to_string(a) + "," + std::to_string(b) + "," +
                           std::to_string(c) + ")");
    }
    void OneBool(bool b) { theCalls.push_back(myName + (b ? "<yes>" : "<no>")); }

    std::string myName;
    float myFloat = 0.0f;
};

void FreeZero() { theCalls.push_back("free()"); }
void FreeTwo(int a, float b) { theCalls.push_back("free(" + std::to_string(a + b) + ")"); }

class SignalTest : public ::testing::Test
{
protected:
    void SetUp() override { theCalls.clear(); }
};

TEST_F(SignalTest, EmitReachesOnlySlotsOfItsArityInConnectionOrder)
{
    CReceiver a("a");
    CReceiver b("b");
    CSignal signal;
    signal.Emit();  // no connections: nothing happens
    signal.Emit(1, 2);
    EXPECT_TRUE(theCalls.empty());

    // Mixes arities and targets on purpose. Seven calls give six connections, since the null one
    // is ignored.
    signal.Connect(&b, &CReceiver::Zero)
        .Connect(&a, &CReceiver::One)
        .Connect(&a, &CReceiver::Zero)
        .Connect(&b, &CReceiver::Two)
        .Connect(new CConnection(&FreeZero))
        .Connect(new CConnection(&FreeTwo))
        .Connect(nullptr);
    EXPECT_EQ(signal.GetConnectionCount(), 6);

    signal.Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"b()", "a()", "free()"}));
    theCalls.clear();
    signal.Emit(7);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"a(7)"}));
    theCalls.clear();
    signal.Emit(3, 4);
    // The second argument arrives as a float, so the sum 3 + 4.0 is printed by std::to_string with
    // six decimals.
    EXPECT_EQ(theCalls, (std::vector<std::string>{"b(3,4)", "free(7.000000)"}));

    // Three ints, a float and a bool reach only the slots of their arity.
    theCalls.clear();
    CSignal wide;
    wide.Connect(&a, &CReceiver::Three).Connect(&a, &CReceiver::OneFloat)
        .Connect(&a, &CReceiver::OneBool).Connect(&b, &CReceiver::Two);
    wide.Emit(1, 2, 3);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"a(1,2,3)"}));
    wide.EmitFloat(0.25f);
    EXPECT_FLOAT_EQ(a.myFloat, 0.25f);
    // OneBool takes one argument as well, so entries from EmitFloat must not mix with those
    // checked next.
    theCalls.clear();
    wide.EmitBool(true);
    wide.EmitBool(false);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"a<yes>", "a<no>"}));
}

TEST_F(SignalTest, ArgumentsAreConvertedByTheContainerCast)
{
    CReceiver a("a");
    CSignal signal;
    signal.Connect(&a, &CReceiver::OneFloat).Connect(&a, &CReceiver::OneText);
    // One int emission serves both slots: it becomes -12.0 for the float and "-12" for the text.
    signal.Emit(-12);
    EXPECT_FLOAT_EQ(a.myFloat, -12.0f);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"a[-12]"}));
}

TEST_F(SignalTest, ConnectionRecordsItselfAtTheTarget)
{
    CReceiver a("a");
    CConnection* connection = new CConnection(&a, &CReceiver::Zero);
    EXPECT_EQ(connection->GetHomeList(), &a.GetIncomingConnections());
    EXPECT_EQ(connection->GetTargetList(), &a.GetIncomingConnections());
    // Until Connect is called no signal owns the connection, though the target has already
    // recorded it.
    EXPECT_EQ(connection->GetSignal(), nullptr);
    EXPECT_FALSE(connection->IsSerializable());  // CReceiver registers no slots
    CSignal signal;
    signal.Connect(connection);
    EXPECT_EQ(connection->GetSignal(), &signal);
    EXPECT_EQ(connection->GetEvent()->GetTarget(), &a);
    EXPECT_TRUE(a.GetIncomingConnections().Contains(connection));
}

TEST_F(SignalTest, DestroyingTheTargetFirstUnhooksTheSignal)
{
    CSignal signal;
    // Held by pointer so that it can be destroyed in the middle of the test, before the signal.
    auto doomed = std::make_unique<CReceiver>("doomed");
    CReceiver kept("kept");
    signal.Connect(doomed.get(), &CReceiver::Zero)
        .Connect(&kept, &CReceiver::Zero)
        .Connect(doomed.get(), &CReceiver::One);  // connected twice
    doomed.reset();
    EXPECT_EQ(signal.GetConnectionCount(), 1);
    signal.Emit();
    // Would reach the second connection to the destroyed target; kept has no slot with one
    // argument, so the log stays at one entry.
    signal.Emit(1);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"kept()"}));
}

TEST_F(SignalTest, DestroyingTheSignalFirstUnhooksTheTargets)
{
    CReceiver a("a");
    CReceiver b("b");
    {
        CSignal first;
        CSignal second;
        first.Connect(&a, &CReceiver::Zero).Connect(&b, &CReceiver::Zero).Connect(&a, &CReceiver::One);
        second.Connect(&a, &CReceiver::Zero);
        // Two connections come from first and one from second.
        EXPECT_EQ(a.GetIncomingConnections().GetConnectionCount(), 3);
        // The temporary signal dies at the end of this statement and takes its connection along,
        // so b is back to the one from first.
        std::unique_ptr<CSignal>(new CSignal)->Connect(&b, &CReceiver::Two);
        EXPECT_EQ(b.GetIncomingConnections().GetConnectionCount(), 1);
        // first dies after second, but both leave a and b
    }
    EXPECT_TRUE(a.GetIncomingConnections().IsEmpty());
    EXPECT_TRUE(b.GetIncomingConnections().IsEmpty());
    // The targets die later without touching the dead signals (ASan).
}

TEST_F(SignalTest, DisconnectRemovesOneConnectionOnBothSides)
{
    CReceiver a("a");
    CSignal signal;
    CSignal other;
    signal.Connect(&a, &CReceiver::Zero);
    CConnection* second = new CConnection(&a, &CReceiver::One);
    signal.Connect(second);
    // The connection belongs to another signal, so nothing is deleted and the pointer is still
    // good for the next call.
    EXPECT_FALSE(other.Disconnect(second));
    EXPECT_TRUE(signal.Disconnect(second));
    EXPECT_EQ(signal.GetConnectionCount(), 1);
    EXPECT_EQ(a.GetIncomingConnections().GetConnectionCount(), 1);
}

TEST_F(SignalTest, ConnectingToASecondSignalMovesTheConnection)
{
    CReceiver a("a");
    CSignal first;
    CSignal second;
    CConnection* connection = new CConnection(&a, &CReceiver::Zero);
    first.Connect(connection);
    // Moves the connection: it leaves first before second lists it, so it keeps a single owner.
    second.Connect(connection);
    second.Connect(connection);  // twice on one signal: still once
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(second.GetConnectionCount(), 1);
    first.Emit();
    second.Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"a()"}));
}

// Slots that tear things down while the signal that calls them runs.
class CWrecker : public kest::CSlotTarget
{
public:
    // Setting the pointer to null lets TearDown delete it without harm, and must come after the
    // delete.
    void DeleteSignal() { theCalls.push_back("delete signal"); delete mySignal; mySignal = nullptr; }
    void DeleteVictim() { theCalls.push_back("delete victim"); myVictim.reset(); }
    // Acts at depth 2 alone, so that the signal dies inside a nested emission while an outer one
    // is waiting.
    void DeleteSignalAt(int depth)
    {
        if (depth == 2) DeleteSignal();
    }
    // Needs an object made with new. It logs first, as no member may be used after the delete.
    void DeleteSelf() { theCalls.push_back("delete self"); delete this; }
    void DisconnectSignal() { theCalls.push_back("disconnect all"); mySignal->DisconnectAll(); }
    void DropConnection() { theCalls.push_back("drop"); mySignal->Disconnect(myConnection); }
    void ConnectMore() { theCalls.push_back("connect"); mySignal->Connect(myVictim.get(), &CReceiver::Zero); }
    // Stops the recursion at depth 2; started with 0, it runs three times.
    void EmitAgain(int depth)
    {
        theCalls.push_back("depth " + std::to_string(depth));
        if (depth < 2) mySignal->Emit(depth + 1);
    }

    CSignal* mySignal = nullptr;
    CConnection* myConnection = nullptr;
    std::unique_ptr<CReceiver> myVictim;
};

// Gives each test a signal on the heap, which a slot may delete. The wrecker's pointer is the one
// that counts for cleanup, because it becomes null when the slot has done so; the fixture's own
// copy does not.
class EmitTeardownTest : public SignalTest
{
protected:
    void SetUp() override
    {
        SignalTest::SetUp();
        mySignal = new CSignal;
        myWrecker.mySignal = mySignal;
        myWrecker.myVictim = std::make_unique<CReceiver>("victim");
    }
    // Runs before the fixture's members are destroyed, so a surviving signal goes before its
    // targets.
    void TearDown() override { delete myWrecker.mySignal; }

    CSignal* mySignal = nullptr;
    CWrecker myWrecker;
    CReceiver myAfter{"after"};
};

TEST_F(EmitTeardownTest, SignalDestroyedByItsOwnSlotStopsTheEmission)
{
    mySignal->Connect(&myWrecker, &CWrecker::DeleteSignal).Connect(&myAfter, &CReceiver::Zero);
    mySignal->Emit();
    // The missing "after()" shows that the loop ended at once, although a second connection was in
    // its snapshot.
    EXPECT_EQ(theCalls, (std::vector<std::string>{"delete signal"}));
    EXPECT_TRUE(myWrecker.GetIncomingConnections().IsEmpty());
    EXPECT_TRUE(myAfter.GetIncomingConnections().IsEmpty());
}

TEST_F(EmitTeardownTest, TargetDestroyedDuringEmissionIsSkipped)
{
    mySignal->Connect(&myWrecker, &CWrecker::DeleteVictim)
        .Connect(myWrecker.myVictim.get(), &CReceiver::Zero)
        .Connect(&myAfter, &CReceiver::Zero);
    mySignal->Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"delete victim", "after()"}));
    // Three connections less the victim's one; the emission carried on past the blanked entry.
    EXPECT_EQ(mySignal->GetConnectionCount(), 2);
}

TEST_F(EmitTeardownTest, SlotDestroyingItsOwnTargetEndsCleanly)
{
    // Not deleted here, since its own slot does that during the emission.
    CWrecker* self = new CWrecker;
    mySignal->Connect(self, &CWrecker::DeleteSelf).Connect(&myAfter, &CReceiver::Zero);
    mySignal->Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"delete self", "after()"}));
    EXPECT_EQ(mySignal->GetConnectionCount(), 1);
}

TEST_F(EmitTeardownTest, DisconnectingDuringEmissionSkipsWhatWasRemoved)
{
    mySignal->Connect(&myAfter, &CReceiver::Zero)
        .Connect(&myWrecker, &CWrecker::DisconnectSignal)
        .Connect(&myAfter, &CReceiver::Zero);
    mySignal->Emit();
    // The first connection had already run when the list was emptied, while the third was blanked
    // before its turn.
    EXPECT_EQ(theCalls, (std::vector<std::string>{"after()", "disconnect all"}));
    EXPECT_TRUE(mySignal->IsEmpty());
    EXPECT_TRUE(myAfter.GetIncomingConnections().IsEmpty());

    theCalls.clear();
    mySignal->Connect(&myWrecker, &CWrecker::DropConnection);
    // Set before the emission, when DropConnection reads it. The connection stands after the
    // wrecker's in the list, so it is removed before it could be called.
    myWrecker.myConnection = new CConnection(&myAfter, &CReceiver::Zero);
    mySignal->Connect(myWrecker.myConnection);
    mySignal->Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"drop"}));
}

TEST_F(EmitTeardownTest, ConnectionsAddedDuringEmissionWaitForTheNextOne)
{
    mySignal->Connect(&myWrecker, &CWrecker::ConnectMore);
    mySignal->Emit();
    EXPECT_EQ(theCalls, (std::vector<std::string>{"connect"}));
    theCalls.clear();
    mySignal->Emit();
    // ConnectMore runs again and adds another connection, but that one waits as well, so
    // "victim()" appears once.
    EXPECT_EQ(theCalls, (std::vector<std::string>{"connect", "victim()"}));
}

TEST_F(EmitTeardownTest, NestedEmissionsRunAndUnwind)
{
    mySignal->Connect(&myWrecker, &CWrecker::EmitAgain).Connect(&myAfter, &CReceiver::One);
    mySignal->Emit(0);
    // Each level finishes the rest of its list before the level above goes on, so the "after"
    // entries come out from the deepest to the first.
    EXPECT_EQ(theCalls, (std::vector<std::string>{"depth 0", "depth 1", "depth 2", "after(2)",
                                                  "after(1)", "after(0)"}));
    // A nested emission that destroys the signal stops the outer ones too.
    theCalls.clear();
    // Appended as third, so at depth 2 both earlier slots have run before the signal is deleted.
    // Neither "after(1)" nor a second "delete signal" follows.
    mySignal->Connect(&myWrecker, &CWrecker::DeleteSignalAt);
    mySignal->Emit(1);
    EXPECT_EQ(theCalls, (std::vector<std::string>{"depth 1", "depth 2", "after(2)", "delete signal"}));
}

TEST_F(SignalTest, ForgottenIncomingListStillUnhooksWhenDestroyed)
{
    // A receiver that keeps a bare CSignal and never calls DisconnectAll.
    struct CBare
    {
        // The one thing CConnection asks of a target class at compile time; deriving from
        // CSlotTarget is not needed.
        CSignal& GetIncomingConnections() { return myIncoming; }
        void Zero() { theCalls.push_back("bare"); }
        CSignal myIncoming;
    };
    CSignal signal;
    {
        CBare bare;
        signal.Connect(&bare, &CBare::Zero);
    }
    // The destructor of the bare list calls DisconnectAll itself, and the deleted connection then
    // leaves the signal.
    EXPECT_TRUE(signal.IsEmpty());
    signal.Emit();
    EXPECT_TRUE(theCalls.empty());
}

} // namespace
