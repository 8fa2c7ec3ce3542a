// CAutoList<T>: a base class that keeps every live instance of T in one global
// list, in construction order. The list exists only while an instance lives;
// GetList() creates it on demand, IsEmpty() tells whether there is one.
//
// The list holds plain pointers and owns nothing. Walk it with CWalker when
// the visited code may create or destroy instances: a walker survives the
// destruction of any entry, including the one it stands on, and sees entries
// appended behind it.
//
// Main thread only; no locks.
#ifndef KEST_UTILS_CONTAINERS_AUTOLIST_H
#define KEST_UTILS_CONTAINERS_AUTOLIST_H

#include <iterator>
#include <list>

namespace kest {

template <typename T>
class CAutoList
{
public:
    using List = std::list<T*>;

    // The downcast runs before T is built; it only computes the address, so
    // the dynamic-type check of the sanitizer does not apply.
#if defined(__GNUC__)
    __attribute__((no_sanitize("vptr")))
#endif
    CAutoList() : mySelf(static_cast<T*>(this))
    {
        GetList().push_back(mySelf);
    }

    virtual ~CAutoList()
    {
        if (!myList) return;
        for (typename List::iterator it = myList->begin(); it != myList->end(); ++it)
        {
            if (*it != mySelf) continue;
            for (CWalker* w = myWalkers; w; w = w->myOuter) w->Forget(it);
            myList->erase(it);
            break;
        }
        if (myList->empty())
        {
            delete myList;
            myList = nullptr;
        }
    }

    static List& GetList()
    {
        if (!myList) myList = new List;
        return *myList;
    }

    static bool IsEmpty() { return myList == nullptr; }

    // Visits the live entries front to back. Next() returns null at the end;
    // entries appended later are still found by a later Next().
    class CWalker
    {
    public:
        CWalker() : myOuter(myWalkers) { myWalkers = this; }
        ~CWalker()
        {
            // Walkers are stack objects and end in reverse order.
            myWalkers = myOuter;
        }

        T* Next()
        {
            myCurrentGone = false;
            if (!myList) return nullptr;
            typename List::iterator candidate = myStarted ? std::next(myPos) : myList->begin();
            if (candidate == myList->end()) return nullptr;
            myPos = candidate;
            myStarted = true;
            return *myPos;
        }

        // The entry last returned by Next() was destroyed since.
        bool CurrentGone() const { return myCurrentGone; }

    private:
        friend class CAutoList<T>;

        CWalker(const CWalker&) = delete;
        CWalker& operator=(const CWalker&) = delete;

        // Called just before the entry at it is erased.
        void Forget(typename List::iterator it)
        {
            if (!myStarted || it != myPos) return;
            myCurrentGone = true;
            if (it == myList->begin())
                myStarted = false;  // the next one is then the new front
            else
                myPos = std::prev(it);
        }

        CWalker* myOuter;
        typename List::iterator myPos{};
        bool myStarted = false;
        bool myCurrentGone = false;
    };

private:
    CAutoList(const CAutoList&) = delete;
    CAutoList& operator=(const CAutoList&) = delete;

    T* mySelf;

    static inline List* myList = nullptr;
    static inline CWalker* myWalkers = nullptr;
};

} // namespace kest

#endif
