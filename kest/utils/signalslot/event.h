// The callables behind connections: a member function bound to a target
// object, or a free function. Arguments arrive as CAnyContainer values and are
// converted with CAnyContainerCast; results are dropped. An event never owns
// its target. A Call of another arity than the bound function's reaches the
// base and does nothing.
#ifndef KEST_UTILS_SIGNALSLOT_EVENT_H
#define KEST_UTILS_SIGNALSLOT_EVENT_H

#include "kest/utils/anycontainer/anycontainer.h"

#include <type_traits>
#include <typeinfo>

namespace kest {

class ICCSSObject;

class CGenericEventBase
{
public:
    virtual ~CGenericEventBase() {}

    virtual void Call(const CAnyContainer& a, const CAnyContainer& b, const CAnyContainer& c)
    {
        (void)a;
        (void)b;
        (void)c;
    }
    virtual void Call(const CAnyContainer& a, const CAnyContainer& b)
    {
        (void)a;
        (void)b;
    }
    virtual void Call(const CAnyContainer& a) { (void)a; }
    virtual void Call() {}

    // typeid of the concrete event class.
    virtual const std::type_info& GetTypeInfo() const = 0;
    // The bound object; null for free functions and prototypes.
    virtual void* GetTarget() const = 0;
    // The target seen as a by-name object; null when it is none.
    virtual ICCSSObject* GetCSSObject() const { return nullptr; }
    // Rebinds to the object when it is of the event's target class.
    virtual void SetTarget(ICCSSObject* object) { (void)object; }
    // Same concrete class and same function; targets are not compared.
    virtual bool Equals(const CGenericEventBase* other) const = 0;
    // A new event with the same function and target; the caller owns it.
    virtual CGenericEventBase* Clone() const = 0;
};

namespace signalslot {

template <typename A>
std::decay_t<A> Arg(const CAnyContainer& value)
{
    return CAnyContainerCast<std::decay_t<A> >(value);
}

// Shared part of the member-function events. The call on the target is the
// last thing a Call does: the slot may delete this event (by destroying its
// own target or the signal) before it returns.
template <typename Derived, typename T, typename F>
class CMemberEvent : public CGenericEventBase
{
public:
    CMemberEvent(T* target, F function) : myTarget(target), myFunction(function) {}

    const std::type_info& GetTypeInfo() const override { return typeid(Derived); }
    void* GetTarget() const override { return myTarget; }

    ICCSSObject* GetCSSObject() const override
    {
        if constexpr (std::is_base_of<ICCSSObject, T>::value)
            return myTarget;
        else
            return nullptr;
    }

    void SetTarget(ICCSSObject* object) override
    {
        if constexpr (std::is_base_of<ICCSSObject, T>::value)
            myTarget = object ? dynamic_cast<T*>(object) : nullptr;
        else
            (void)object;
    }

    bool Equals(const CGenericEventBase* other) const override
    {
        if (!other || other->GetTypeInfo() != typeid(Derived)) return false;
        return static_cast<const CMemberEvent*>(other)->myFunction == myFunction;
    }

    CGenericEventBase* Clone() const override { return new Derived(myTarget, myFunction); }

protected:
    T* myTarget;
    F myFunction;
};

} // namespace signalslot

template <typename T, typename R>
class CGenericEvent0 : public signalslot::CMemberEvent<CGenericEvent0<T, R>, T, R (T::*)()>
{
    using Base = signalslot::CMemberEvent<CGenericEvent0<T, R>, T, R (T::*)()>;

public:
    using Function = R (T::*)();
    using Base::Base;
    using CGenericEventBase::Call;

    void Call() override
    {
        T* target = this->myTarget;
        Function function = this->myFunction;
        if (target) (target->*function)();
    }
};

template <typename T, typename R, typename A>
class CGenericEvent1 : public signalslot::CMemberEvent<CGenericEvent1<T, R, A>, T, R (T::*)(A)>
{
    using Base = signalslot::CMemberEvent<CGenericEvent1<T, R, A>, T, R (T::*)(A)>;

public:
    using Function = R (T::*)(A);
    using Base::Base;
    using CGenericEventBase::Call;

    void Call(const CAnyContainer& a) override
    {
        T* target = this->myTarget;
        Function function = this->myFunction;
        if (target) (target->*function)(signalslot::Arg<A>(a));
    }
};

template <typename T, typename R, typename A, typename B>
class CGenericEvent2
    : public signalslot::CMemberEvent<CGenericEvent2<T, R, A, B>, T, R (T::*)(A, B)>
{
    using Base = signalslot::CMemberEvent<CGenericEvent2<T, R, A, B>, T, R (T::*)(A, B)>;

public:
    using Function = R (T::*)(A, B);
    using Base::Base;
    using CGenericEventBase::Call;

    void Call(const CAnyContainer& a, const CAnyContainer& b) override
    {
        T* target = this->myTarget;
        Function function = this->myFunction;
        if (target) (target->*function)(signalslot::Arg<A>(a), signalslot::Arg<B>(b));
    }
};

template <typename T, typename R, typename A, typename B, typename C>
class CGenericEvent3
    : public signalslot::CMemberEvent<CGenericEvent3<T, R, A, B, C>, T, R (T::*)(A, B, C)>
{
    using Base = signalslot::CMemberEvent<CGenericEvent3<T, R, A, B, C>, T, R (T::*)(A, B, C)>;

public:
    using Function = R (T::*)(A, B, C);
    using Base::Base;
    using CGenericEventBase::Call;

    void Call(const CAnyContainer& a, const CAnyContainer& b, const CAnyContainer& c) override
    {
        T* target = this->myTarget;
        Function function = this->myFunction;
        if (target)
            (target->*function)(signalslot::Arg<A>(a), signalslot::Arg<B>(b),
                                signalslot::Arg<C>(c));
    }
};

template <typename R>
class CSGenericEvent0 : public CGenericEventBase
{
public:
    using Function = R (*)();
    explicit CSGenericEvent0(Function function) : myFunction(function) {}

    using CGenericEventBase::Call;
    void Call() override
    {
        if (myFunction) myFunction();
    }

    const std::type_info& GetTypeInfo() const override { return typeid(CSGenericEvent0<R>); }
    void* GetTarget() const override { return nullptr; }
    bool Equals(const CGenericEventBase* other) const override
    {
        if (!other || other->GetTypeInfo() != typeid(CSGenericEvent0<R>)) return false;
        return static_cast<const CSGenericEvent0<R>*>(other)->myFunction == myFunction;
    }
    CGenericEventBase* Clone() const override { return new CSGenericEvent0<R>(myFunction); }

private:
    Function myFunction;
};

template <typename R, typename A, typename B>
class CSGenericEvent2 : public CGenericEventBase
{
public:
    using Function = R (*)(A, B);
    explicit CSGenericEvent2(Function function) : myFunction(function) {}

    using CGenericEventBase::Call;
    void Call(const CAnyContainer& a, const CAnyContainer& b) override
    {
        if (myFunction) myFunction(signalslot::Arg<A>(a), signalslot::Arg<B>(b));
    }

    const std::type_info& GetTypeInfo() const override
    {
        return typeid(CSGenericEvent2<R, A, B>);
    }
    void* GetTarget() const override { return nullptr; }
    bool Equals(const CGenericEventBase* other) const override
    {
        if (!other || other->GetTypeInfo() != typeid(CSGenericEvent2<R, A, B>)) return false;
        return static_cast<const CSGenericEvent2<R, A, B>*>(other)->myFunction == myFunction;
    }
    CGenericEventBase* Clone() const override { return new CSGenericEvent2<R, A, B>(myFunction); }

private:
    Function myFunction;
};

} // namespace kest

#endif
