// CMapHelper<K,V>: an ordered map from a key to a list of values in insertion
// order; a key is in the map exactly while its list is not empty (except after
// GetList of an absent key). CMapHelperSorted<K,V> keeps each list ordered by
// the values' pointees (V is a pointer type).
#ifndef KEST_UTILS_CONTAINERS_MAPHELPER_H
#define KEST_UTILS_CONTAINERS_MAPHELPER_H

#include <iterator>
#include <list>
#include <map>

namespace kest {

template <typename K, typename V>
class CMapHelperBase
{
public:
    typedef std::list<V> ListType;
    typedef std::map<K, ListType> MapType;

    // Walking one list in Remove stops after this many elements, so releasing
    // one of very many values of a key stays bounded. A value beyond it stays.
    static constexpr int kRemoveLimit = 10000;

    CMapHelperBase() : myCurrentList(nullptr) {}
    CMapHelperBase(const CMapHelperBase& other) : myMap(other.myMap), myCurrentList(nullptr) {}
    CMapHelperBase& operator=(const CMapHelperBase& other)
    {
        if (this != &other) {
            myMap = other.myMap;
            myCurrentList = nullptr;
        }
        return *this;
    }

    // Unlinks every element equal to value among the first kRemoveLimit of the
    // key's list; the key leaves the map when its list is then empty.
    void Remove(const K& key, const V& value)
    {
        typename MapType::iterator found = myMap.find(key);
        if (found == myMap.end()) return;
        ListType& list = found->second;
        int examined = 0;
        for (typename ListType::iterator i = list.begin();
             i != list.end() && examined < kRemoveLimit; ++examined) {
            if (*i == value) {
                i = list.erase(i);
            } else {
                ++i;
            }
        }
        if (list.empty()) Erase(found);
    }

    // Unlinks value from every list, without a limit.
    void RemoveValue(const V& value)
    {
        for (typename MapType::iterator i = myMap.begin(); i != myMap.end();) {
            i->second.remove(value);
            if (i->second.empty()) {
                i = Erase(i);
            } else {
                ++i;
            }
        }
    }

    bool HasKey(const K& key) const { return myMap.find(key) != myMap.end(); }

    // The key's list; an absent key is entered with an empty list. With
    // remember, the list also becomes the current list.
    ListType& GetList(const K& key, bool remember = false)
    {
        ListType& list = myMap[key];
        if (remember) myCurrentList = &list;
        return list;
    }

    // The list last fetched with GetList(key, true); null at construction and
    // after that list's key left the map.
    ListType* GetCurrentList() const { return myCurrentList; }

    const MapType& GetMap() const { return myMap; }
    bool Empty() const { return myMap.empty(); }
    void Clear()
    {
        myMap.clear();
        myCurrentList = nullptr;
    }

protected:
    typename MapType::iterator Erase(typename MapType::iterator where)
    {
        if (myCurrentList == &where->second) myCurrentList = nullptr;
        return myMap.erase(where);
    }

    MapType myMap;
    ListType* myCurrentList;
};

template <typename K, typename V>
class CMapHelper : public CMapHelperBase<K, V>
{
public:
    // Appends value to the key's list; duplicates stay.
    void Insert(const K& key, const V& value) { this->myMap[key].push_back(value); }
};

template <typename K, typename V>
class CMapHelperSorted : public CMapHelperBase<K, V>
{
public:
    // Inserts after the last element whose pointee is smaller than value's
    // (at the front when there is none): value comes before its equals.
    void Insert(const K& key, const V& value)
    {
        typename CMapHelperBase<K, V>::ListType& list = this->myMap[key];
        typename CMapHelperBase<K, V>::ListType::iterator where = list.begin();
        for (typename CMapHelperBase<K, V>::ListType::iterator i = list.begin(); i != list.end();
             ++i) {
            if (**i < *value) where = std::next(i);
        }
        list.insert(where, value);
    }
};

} // namespace kest

#endif
