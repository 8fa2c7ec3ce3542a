// CSmartPtr<T,D>: the engine's shared handle to a heap object, without a count
// of its own. Each handle owns one heap cell holding the object's address; the
// per-type registry CSmartPtrManager<T,D> maps every live address to the list
// of cells that hold it, and deletes the object through D when the last cell
// goes. Handles made independently from the same raw pointer therefore share
// the object correctly.
//
// Rules: hold an object through handles of one T only (each T has its own
// registry), and never delete it directly while handles exist.
//
// Threads: each registry is guarded by a lock, so handles of one type may live
// on several threads; one handle object itself is not to be shared between
// threads without care. The registry of a type is created on first use (make
// that on the main thread) and lives until the process ends.
#ifndef KEST_UTILS_SMARTPTR_SMARTPTR_H
#define KEST_UTILS_SMARTPTR_SMARTPTR_H

#include "kest/designpatterns/singleton.h"
#include "kest/utils/containers/maphelper.h"

#include <cstddef>
#include <functional>
#include <mutex>

namespace kest {

template <typename T>
struct CSmartPtrDefaultDeletor
{
    void operator()(T* object) const { delete object; }
};

template <typename T, typename D = CSmartPtrDefaultDeletor<T>>
class CSmartPtrManager : public CStaticSingleton<CSmartPtrManager<T, D>>
{
public:
    typedef CMapHelper<T*, T**> RegistryType;

    CSmartPtrManager() {}
    ~CSmartPtrManager() override { myRegistry.Clear(); }

    // Null is registered like any address.
    void Register(T* object, T** cell)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        myRegistry.Insert(object, cell);
    }

    // Unregisters the cell (its handle frees it) and deletes the object when
    // this was its last cell. The deleter runs outside the lock, so objects
    // that hold handles of their own type may be deleted.
    void Release(T* object, T** cell)
    {
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(myMutex);
            if (!myRegistry.HasKey(object)) return;
            typename RegistryType::ListType& cells = myRegistry.GetList(object);
            // Every live cell is registered once. Searching the whole list,
            // from the most recent end where temporaries sit, means no cell is
            // ever left behind, which would keep the object alive for good.
            for (typename RegistryType::ListType::iterator i = cells.end(); i != cells.begin();) {
                --i;
                if (*i == cell) {
                    cells.erase(i);
                    break;
                }
            }
            if (cells.empty()) myRegistry.Remove(object, cell);
            last = object && !myRegistry.HasKey(object);
        }
        if (last) D()(object);
    }

    // Number of handles designating the object (0 when it is not registered).
    int GetHandleCount(T* object)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        if (!myRegistry.HasKey(object)) return 0;
        return static_cast<int>(myRegistry.GetList(object).size());
    }

    bool IsRegistered(T* object)
    {
        std::lock_guard<std::mutex> lock(myMutex);
        return myRegistry.HasKey(object);
    }

private:
    std::mutex myMutex;
    RegistryType myRegistry;
};

template <typename T, typename D = CSmartPtrDefaultDeletor<T>>
class CSmartPtr
{
public:
    typedef CSmartPtrManager<T, D> ManagerType;

    // Takes a share of object (null too): handles made from the same address,
    // here or anywhere else, share it.
    CSmartPtr(T* object = nullptr) : myCell(nullptr) { myCell = MakeCell(object); }
    CSmartPtr(const CSmartPtr& other) : myCell(nullptr) { myCell = MakeCell(other.Get()); }

    ~CSmartPtr()
    {
        if (!myCell) return;
        ReleaseCell(myCell);
        myCell = nullptr;
    }

    CSmartPtr& operator=(const CSmartPtr& other) { return Assign(other.Get()); }
    CSmartPtr& operator=(T* object) { return Assign(object); }

    T* Get() const { return myCell ? *myCell : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    bool IsValid() const { return myCell && *myCell; }
    bool IsNull() const { return !IsValid(); }

    bool operator==(const CSmartPtr& other) const { return Get() == other.Get(); }
    bool operator!=(const CSmartPtr& other) const { return Get() != other.Get(); }
    bool operator==(const T* object) const { return Get() == object; }
    bool operator!=(const T* object) const { return Get() != object; }
    bool operator<(const CSmartPtr& other) const { return std::less<T*>()(Get(), other.Get()); }

private:
    static T** MakeCell(T* object)
    {
        T** cell = new T*(object);
        if (ManagerType* manager = ManagerType::GetSingletonPtr()) manager->Register(object, cell);
        return cell;
    }

    static void ReleaseCell(T** cell)
    {
        if (ManagerType* manager = ManagerType::GetSingletonPtr()) manager->Release(*cell, cell);
        *cell = nullptr;
        delete cell;
    }

    CSmartPtr& Assign(T* object)
    {
        if (object == Get()) return *this;
        // The new share is taken before the old one goes: the new object may
        // be owned by the old one (a = a->child), and must survive its
        // deletion. The old object is still deleted before this handle takes
        // its new value.
        T** cell = MakeCell(object);
        if (myCell) ReleaseCell(myCell);
        myCell = cell;
        return *this;
    }

    T** myCell;
};

} // namespace kest

// The engine and the game name the handle without the namespace.
using kest::CSmartPtr;

#endif
