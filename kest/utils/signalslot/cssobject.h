// Binding by names: a class registers its slots under its class name before
// main (KEST_CSS_SLOT or css::RegisterSlot), its objects derive from
// CCSSObject<T> and are found by their object name among all live ones, and
// a signal is written to and read from XML as "Slot" elements naming the
// target object and the slot.
#ifndef KEST_UTILS_SIGNALSLOT_CSSOBJECT_H
#define KEST_UTILS_SIGNALSLOT_CSSOBJECT_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/containers/autolist.h"
#include "kest/utils/signalslot/signal.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace kest {

// Every live instance is in the CAutoList registry, oldest first.
class ICCSSObject : public CAutoList<ICCSSObject>
{
public:
    ICCSSObject() {}
    // Destroys the incoming connections, then leaves the registry.
    ~ICCSSObject() override { myIncomingConnections.DisconnectAll(); }

    // A new connection bound to this object and recorded in its incoming
    // list, for the caller to Connect to a signal; null for an unknown slot.
    virtual CConnection* GetSlot(const std::string& slotName) = 0;
    // Reserved; CCSSObject<T> leaves it empty and the engine never calls it.
    virtual void SetSlotData(const std::string& data) = 0;
    virtual std::string GetClassName() const = 0;
    // The object's own name, looked up by FindCSSObjectByName.
    virtual std::string GetName() const = 0;

    CSignal& GetIncomingConnections() { return myIncomingConnections; }

private:
    CSignal myIncomingConnections;
};

namespace css {

// Class name -> (slot name, prototype) pairs in registration order. Owns the
// prototypes. Lives to the end of the program.
class CCSSSlotFactory : public CStaticSingleton<CCSSSlotFactory>
{
public:
    CCSSSlotFactory() {}
    ~CCSSSlotFactory() override;

    // Takes ownership of the prototype (null is ignored); never replaces.
    void RegisterSlot(const std::string& className, const std::string& slotName,
                      CConnection* prototype);
    // The latest prototype of that class and slot name; null when none.
    const CConnection* GetSlot(const std::string& className, const std::string& slotName) const;
    // (class name, slot name) of the first prototype whose event equals the
    // connection's, in class-name order; two empty texts when none does.
    std::pair<std::string, std::string> FindSlotNames(const CConnection* connection) const;

private:
    CCSSSlotFactory(const CCSSSlotFactory&) = delete;
    CCSSSlotFactory& operator=(const CCSSSlotFactory&) = delete;

    std::map<std::string, std::vector<std::pair<std::string, CConnection*> > > mySlots;
};

// Registers one slot of class T: marks T's record (class name, registered)
// and adds a prototype binding the function. Returns true, for static
// initialisers.
template <typename T, typename F>
bool RegisterSlot(const std::string& className, const std::string& slotName, F function)
{
    CSSObject<T>* record = CSSObject<T>::GetSingletonPtr();
    record->myClassName = className;
    record->myRegistered = 1;
    CCSSSlotFactory::GetSingletonPtr()->RegisterSlot(
        className, slotName, new CConnection(static_cast<T*>(nullptr), function));
    return true;
}

// The first live object with exactly that name, oldest first; null when none.
ICCSSObject* FindCSSObjectByName(const std::string& name);

// (target, function) as written to XML: FindSlotNames, with the class name
// replaced by the target object's name when the event has a target.
std::pair<std::string, std::string> GetConnectionNames(const CConnection* connection);

} // namespace css

template <typename T>
class CCSSObject : public ICCSSObject
{
public:
    CConnection* GetSlot(const std::string& slotName) override
    {
        const CConnection* prototype = css::CCSSSlotFactory::GetSingletonPtr()->GetSlot(
            css::CSSObject<T>::GetSingletonPtr()->myClassName, slotName);
        if (!prototype || !prototype->GetEvent()) return nullptr;
        CConnection* connection = new CConnection(*prototype);
        connection->GetEvent()->SetTarget(this);
        GetIncomingConnections().AddConnection(connection);
        connection->myHomeList = &GetIncomingConnections();
        return connection;
    }

    void SetSlotData(const std::string& data) override { (void)data; }

    std::string GetClassName() const override
    {
        return css::CSSObject<T>::GetSingletonPtr()->myClassName;
    }
};

} // namespace kest

#define KEST_CSS_CONCAT_INNER(a, b) a##b
#define KEST_CSS_CONCAT(a, b) KEST_CSS_CONCAT_INNER(a, b)

// At namespace scope in the class's source file: registers Class::Function as
// the slot "Function" of the class "Class".
#define KEST_CSS_SLOT(Class, Function)                                                      \
    static const bool KEST_CSS_CONCAT(kestCssSlot_, __LINE__) =                             \
        ::kest::css::RegisterSlot<Class>(#Class, #Function, &Class::Function)

#endif
