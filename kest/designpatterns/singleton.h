// Singleton templates: process-wide services reached through an accessor that
// creates the instance on first use. There is no reference count.
//
// CStaticSingleton<T>: the base destructor clears the instance pointer, so a
//   deleted instance (through Delete() or directly) is rebuilt on next use.
// CSingleton<T>: the destructor leaves the pointer alone; the engine never
//   deletes these (Delete() is there for the engine's self-tests).
//
// Accessors take no lock: every singleton is first reached on the main thread.
#ifndef KEST_DESIGNPATTERNS_SINGLETON_H
#define KEST_DESIGNPATTERNS_SINGLETON_H

#include <new>

namespace kest {

template <typename T>
class CStaticSingleton
{
public:
    virtual ~CStaticSingleton() { myInstance = nullptr; }

    static T* GetSingletonPtr()
    {
        if (myInstance) return myInstance;
        myInstance = new (std::nothrow) T;
        return myInstance;
    }

    static T& GetSingleton() { return *GetSingletonPtr(); }

    // Deletes the instance when there is one; the next access makes a new one.
    static void Delete()
    {
        T* instance = myInstance;
        myInstance = nullptr;
        delete instance;
    }

    static bool Exists() { return myInstance != nullptr; }

protected:
    CStaticSingleton() = default;

private:
    static inline T* myInstance = nullptr;
};

template <typename T>
class CSingleton
{
public:
    virtual ~CSingleton() {}

    static T* GetSingletonPtr()
    {
        if (myInstance) return myInstance;
        T* created = new (std::nothrow) T;
        // The constructor may itself have reached the accessor and made an
        // instance; the outer one wins.
        if (myInstance && myInstance != created) delete myInstance;
        myInstance = created;
        return myInstance;
    }

    static T& GetSingleton() { return *GetSingletonPtr(); }

    static bool Exists() { return myInstance != nullptr; }

    // Deletes the instance and forgets it, so the next access makes a new
    // one (a plain delete would leave the accessor a dangling pointer).
    static void Delete()
    {
        T* instance = myInstance;
        myInstance = nullptr;
        delete instance;
    }

protected:
    CSingleton() = default;

private:
    static inline T* myInstance = nullptr;
};

} // namespace kest

#endif
