// CSignal and CConnection: a signal owns an ordered list of connections, each
// owning one event; a receiving object keeps a CSignal as its incoming list,
// which only records the connections that reach it. Destroying either side
// unhooks the other one.
#ifndef KEST_UTILS_SIGNALSLOT_SIGNAL_H
#define KEST_UTILS_SIGNALSLOT_SIGNAL_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/signalslot/event.h"

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace kest {

class CSignal;
class CXmlSerializeContext;
template <typename T>
class CCSSObject;

namespace css {

// Per-class record of the by-name binding: filled by the first slot the class
// registers (css::RegisterSlot), never deleted.
template <typename T>
class CSSObject : public CStaticSingleton<CSSObject<T> >
{
public:
    CSSObject() : myClassName(), myRegistered(0) {}

    std::string myClassName;
    unsigned char myRegistered;
};

} // namespace css

namespace signalslot {

// The event that binds member function F on a target of class T (F may be a
// member of a base of T).
template <typename T, typename F>
struct CEventFor;
template <typename T, typename C, typename R>
struct CEventFor<T, R (C::*)()>
{
    using Type = CGenericEvent0<T, R>;
};
template <typename T, typename C, typename R, typename A>
struct CEventFor<T, R (C::*)(A)>
{
    using Type = CGenericEvent1<T, R, A>;
};
template <typename T, typename C, typename R, typename A, typename B>
struct CEventFor<T, R (C::*)(A, B)>
{
    using Type = CGenericEvent2<T, R, A, B>;
};

template <typename T, typename C, typename R, typename A, typename B, typename D>
struct CEventFor<T, R (C::*)(A, B, D)>
{
    using Type = CGenericEvent3<T, R, A, B, D>;
};

template <typename T, typename = void>
struct CHasIncomingList : std::false_type
{
};
template <typename T>
struct CHasIncomingList<T, std::void_t<decltype(std::declval<T&>().GetIncomingConnections())> >
    : std::true_type
{
};

} // namespace signalslot

class CConnection
{
public:
    // Binds a member function on the target; a target records the connection
    // in its incoming list (its GetIncomingConnections()). A null target makes
    // a prototype. The connection is not connected to a signal yet.
    template <typename T, typename F>
    CConnection(T* target, F function);

    // Free functions: no target, never written to XML.
    template <typename R>
    explicit CConnection(R (*function)());
    template <typename R, typename A, typename B>
    explicit CConnection(R (*function)(A, B));

    // For prototypes: the event is cloned and the flag copied; the copy is in
    // no list and on no signal.
    CConnection(const CConnection& other);

    // Deletes the event and leaves every list that still holds the
    // connection, its signal included.
    ~CConnection();

    CGenericEventBase* GetEvent() const { return myEvent; }
    CSignal* GetHomeList() const { return myHomeList; }
    CSignal* GetTargetList() const { return myTargetList; }
    CSignal* GetSignal() const { return mySignal; }
    bool IsSerializable() const { return mySerializable != 0; }

private:
    friend class CSignal;
    template <typename T>
    friend class CCSSObject;

    CConnection& operator=(const CConnection&) = delete;

    template <typename T>
    void RecordAtTarget(T* target);

    CGenericEventBase* myEvent;
    CSignal* myHomeList;
    CSignal* myTargetList;
    CSignal* mySignal;
    unsigned char mySerializable;
};

class CSignal
{
public:
    CSignal();
    // Destroys every connection still in the list, whichever role the list
    // plays; safe during this signal's own emission (the emission stops).
    ~CSignal();

    // Takes ownership and appends; null is ignored. A connection that sat on
    // another signal leaves it first.
    CSignal& Connect(CConnection* connection);
    // Shorthand for Connect(new CConnection(target, function)).
    template <typename T, typename F>
    CSignal& Connect(T* target, F function)
    {
        return Connect(new CConnection(target, function));
    }

    // Receiving side: records the connection (owned by its signal).
    void AddConnection(CConnection* connection);

    // Calls the events in list order. A slot may connect, disconnect or
    // destroy anything, this signal included: connections removed during the
    // emission are skipped, ones added are first called by the next emission.
    void Emit();
    void Emit(int a);
    void Emit(int a, int b);
    void Emit(int a, int b, int c);
    void EmitFloat(float a);
    void EmitBool(bool a);

    struct CArg;

    // Destroys every connection in the list; each leaves the other side.
    void DisconnectAll();
    // Destroys one connection of this signal; false when it is not on it.
    bool Disconnect(CConnection* connection);

    bool IsEmpty() const { return myConnections.empty(); }
    int GetConnectionCount() const { return static_cast<int>(myConnections.size()); }
    // Null for an index outside the list.
    CConnection* GetConnection(int index) const;
    bool Contains(const CConnection* connection) const;

    // Writing: one "Slot" element per serialisable connection with known
    // names. Reading: connects every valid "Slot" child after the present
    // connections. Defined with the XML module.
    void Serialize(CXmlSerializeContext& context);

private:
    friend class CConnection;
    struct CEmission;

    CSignal(const CSignal&) = delete;
    CSignal& operator=(const CSignal&) = delete;

    void EmitArgs(int count, const CArg* args);
    // Removes the connection from this list and from running emissions.
    void Unlink(const CConnection* connection);

    std::vector<CConnection*> myConnections;
    CEmission* myEmissions;
};

// Base for plain classes that receive through connections made in code.
class CSlotTarget
{
public:
    CSlotTarget() {}
    virtual ~CSlotTarget() { myIncomingConnections.DisconnectAll(); }

    CSignal& GetIncomingConnections() { return myIncomingConnections; }

private:
    CSlotTarget(const CSlotTarget&) = delete;
    CSlotTarget& operator=(const CSlotTarget&) = delete;

    CSignal myIncomingConnections;
};

template <typename T, typename F>
CConnection::CConnection(T* target, F function)
    : myEvent(nullptr), myHomeList(nullptr), myTargetList(nullptr), mySignal(nullptr),
      mySerializable(0)
{
    using Event = typename signalslot::CEventFor<T, F>::Type;
    static_assert(signalslot::CHasIncomingList<T>::value,
                  "CConnection: the target class needs GetIncomingConnections()");
    myEvent = new Event(target, static_cast<typename Event::Function>(function));
    if (css::CSSObject<T>::Exists()) mySerializable = css::CSSObject<T>::GetSingletonPtr()->myRegistered;
    if (target) RecordAtTarget(target);
}

template <typename R>
CConnection::CConnection(R (*function)())
    : myEvent(new CSGenericEvent0<R>(function)), myHomeList(nullptr), myTargetList(nullptr),
      mySignal(nullptr), mySerializable(0)
{
}

template <typename R, typename A, typename B>
CConnection::CConnection(R (*function)(A, B))
    : myEvent(new CSGenericEvent2<R, A, B>(function)), myHomeList(nullptr), myTargetList(nullptr),
      mySignal(nullptr), mySerializable(0)
{
}

template <typename T>
void CConnection::RecordAtTarget(T* target)
{
    CSignal& incoming = target->GetIncomingConnections();
    incoming.AddConnection(this);
    myHomeList = &incoming;
}

} // namespace kest

#endif
