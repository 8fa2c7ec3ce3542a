/*
 * Runs emissions and keeps signals, connections and receivers' incoming lists consistent while
 * slots tear them apart. A connection can sit in two lists at once, its signal's and its target's,
 * so removal from either side must reach the other through the pointers the connection holds.
 * Every removal goes through Unlink, which also blanks the entry in running emissions. EmitArgs
 * walks a snapshot, so the live list may change under it.
 */
#include "kest/utils/signalslot/signal.h"

#include <algorithm>

namespace kest {

// One running emission of a signal. It lives on the emitting stack frame and
// is linked into the signal, so that removals blank its snapshot and the
// signal's destructor can tell it to stop.
struct CSignal::CEmission
{
    // Removed entries become null instead of being erased, so the index of the running loop stays
    // valid.
    std::vector<CConnection*> mySnapshot;
    bool mySignalAlive = true;
    // Emission that was already running when this one began, or null; emissions nest when a slot
    // emits the same signal again.
    CEmission* myOuter = nullptr;
};

CConnection::CConnection(const CConnection& other)
    : myEvent(other.myEvent ? other.myEvent->Clone() : nullptr), myHomeList(nullptr),
      myTargetList(nullptr), mySignal(nullptr), mySerializable(other.mySerializable)
{
}

CConnection::~CConnection()
{
    CGenericEventBase* event = myEvent;
    myEvent = nullptr;
    delete event;

    CSignal* home = myHomeList;
    CSignal* target = myTargetList;
    CSignal* signal = mySignal;
    // Cleared before the unlinking, and each list is visited once. Home and target are normally
    // the same incoming list, since RecordAtTarget sets both.
    myHomeList = myTargetList = mySignal = nullptr;
    if (home) home->Unlink(this);
    if (target && target != home) target->Unlink(this);
    if (signal && signal != home && signal != target) signal->Unlink(this);
}

CSignal::CSignal() : myConnections(), myEmissions(nullptr) {}

CSignal::~CSignal()
{
    // Marks nested emissions too, so each returns after its current slot without reading the
    // members again.
    for (CEmission* emission = myEmissions; emission; emission = emission->myOuter)
        emission->mySignalAlive = false;
    myEmissions = nullptr;
    DisconnectAll();
}

CSignal& CSignal::Connect(CConnection* connection)
{
    // Returning early for a connection already here keeps it from being listed, and so called,
    // twice.
    if (!connection || connection->mySignal == this) return *this;
    // Two owners would delete it twice.
    if (connection->mySignal) connection->mySignal->Unlink(connection);
    connection->mySignal = this;
    myConnections.push_back(connection);
    return *this;
}

void CSignal::AddConnection(CConnection* connection)
{
    if (!connection || connection->myTargetList == this) return;
    if (connection->myTargetList) connection->myTargetList->Unlink(connection);
    connection->myTargetList = this;
    myConnections.push_back(connection);
}

// One argument as a plain value: every call gets containers of its own, so
// a slot that keeps (and so takes over) one leaves the next call unharmed.
struct CSignal::CArg
{
    // Tells Make which of the three value fields counts; the others are filler.
    enum EKind { INT, FLOAT, BOOL } kind;
    int i;
    float f;
    bool b;

    CAnyContainer Make() const
    {
        if (kind == FLOAT) return CAnyContainer(f);
        if (kind == BOOL) return CAnyContainer(b);
        return CAnyContainer(i);
    }
};

namespace {
CSignal::CArg IntArg(int value) { return {CSignal::CArg::INT, value, 0.0f, false}; }
} // namespace

void CSignal::Emit() { EmitArgs(0, nullptr); }

void CSignal::Emit(int a)
{
    const CArg args[] = {IntArg(a)};
    EmitArgs(1, args);
}

void CSignal::Emit(int a, int b)
{
    const CArg args[] = {IntArg(a), IntArg(b)};
    EmitArgs(2, args);
}

void CSignal::Emit(int a, int b, int c)
{
    const CArg args[] = {IntArg(a), IntArg(b), IntArg(c)};
    EmitArgs(3, args);
}

void CSignal::EmitFloat(float a)
{
    const CArg args[] = {{CArg::FLOAT, 0, a, false}};
    EmitArgs(1, args);
}

void CSignal::EmitBool(bool a)
{
    const CArg args[] = {{CArg::BOOL, 0, 0.0f, a}};
    EmitArgs(1, args);
}

// count picks the Call overload, and args must hold that many entries; it may be null for 0.
void CSignal::EmitArgs(int count, const CArg* args)
{
    if (myConnections.empty()) return;

    CEmission emission;
    emission.mySnapshot = myConnections;
    emission.myOuter = myEmissions;
    myEmissions = &emission;

    for (size_t i = 0; i < emission.mySnapshot.size(); ++i) {
        // Read afresh on each turn, because an earlier slot may have blanked the entry.
        CConnection* connection = emission.mySnapshot[i];
        if (!connection || !connection->myEvent) continue;
        CGenericEventBase* event = connection->myEvent;
        if (count == 0) {
            event->Call();
        } else if (count == 1) {
            const CAnyContainer first = args[0].Make();
            event->Call(first);
        } else if (count == 2) {
            const CAnyContainer first = args[0].Make();
            const CAnyContainer second = args[1].Make();
            event->Call(first, second);
        } else {
            const CAnyContainer first = args[0].Make();
            const CAnyContainer second = args[1].Make();
            const CAnyContainer third = args[2].Make();
            event->Call(first, second, third);
        }
        // The slot destroyed this signal: nothing of it may be touched.
        if (!emission.mySignalAlive) return;
    }
    // Nested emissions have ended by now, so this frame is the innermost and can be popped.
    myEmissions = emission.myOuter;
}

void CSignal::DisconnectAll()
{
    while (!myConnections.empty()) {
        CConnection* connection = myConnections.front();
        // Unlinking here and clearing the pointers to this list leaves the destructor just the
        // other side to visit.
        Unlink(connection);
        if (connection->mySignal == this) connection->mySignal = nullptr;
        if (connection->myTargetList == this) connection->myTargetList = nullptr;
        if (connection->myHomeList == this) connection->myHomeList = nullptr;
        // Leaves the other side (its signal or its target's list).
        delete connection;
    }
}

bool CSignal::Disconnect(CConnection* connection)
{
    // On an incoming list this returns false, as mySignal names the owner. The pointer must be to
    // a live connection, because it is read before the search.
    if (!connection || connection->mySignal != this || !Contains(connection)) return false;
    delete connection;
    return true;
}

CConnection* CSignal::GetConnection(int index) const
{
    if (index < 0 || index >= GetConnectionCount()) return nullptr;
    return myConnections[static_cast<size_t>(index)];
}

bool CSignal::Contains(const CConnection* connection) const
{
    return std::find(myConnections.begin(), myConnections.end(), connection) !=
           myConnections.end();
}

// Leaves the connection's own pointers to the caller. With a snapshot of A, B, C, removing B
// during A's slot gives A, null, C, and the loop goes on to C.
void CSignal::Unlink(const CConnection* connection)
{
    myConnections.erase(std::remove(myConnections.begin(), myConnections.end(), connection),
                        myConnections.end());
    for (CEmission* emission = myEmissions; emission; emission = emission->myOuter)
        std::replace(emission->mySnapshot.begin(), emission->mySnapshot.end(),
                     const_cast<CConnection*>(connection), static_cast<CConnection*>(nullptr));
}

} // namespace kest
