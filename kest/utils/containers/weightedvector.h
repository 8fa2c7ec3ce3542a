// CWeightedVector<T>: items with integer weights that tile [0, total) in the
// order they were added; Find(position) gives the item whose share of the
// running total covers the position (weighted random choice).
#ifndef KEST_UTILS_CONTAINERS_WEIGHTEDVECTOR_H
#define KEST_UTILS_CONTAINERS_WEIGHTEDVECTOR_H

#include <climits>
#include <map>

namespace kest {

template <typename T>
class CWeightedVector
{
public:
    struct SEntry
    {
        int weight;
        T item;
    };
    // Keyed by the entry's start. Several entries may share a start only after
    // Recalculate with entries of weight 0.
    typedef std::multimap<int, SEntry> MapType;
    typedef typename MapType::iterator iterator;
    typedef typename MapType::const_iterator const_iterator;

    CWeightedVector() : myTotal(0) {}

    // The entry starts at the current total. A start already taken (after an
    // entry of weight 0) keeps the old entry and drops the item; the total
    // grows either way. Negative weights count as 0, and a weight that would
    // take the total past INT_MAX gets only what is left of the range.
    void Add(const T& item, int weight)
    {
        if (weight < 0) weight = 0;
        if (weight > INT_MAX - myTotal) weight = INT_MAX - myTotal;
        const int start = myTotal;
        myTotal += weight;
        if (myEntries.find(start) != myEntries.end()) return;
        myEntries.insert(typename MapType::value_type(start, SEntry{weight, item}));
    }

    // The first entry with start <= position < start + weight; end() if none.
    iterator Find(int position)
    {
        if (position < 0 || position >= myTotal) return myEntries.end();
        iterator i = myEntries.upper_bound(position);
        if (i == myEntries.begin()) return myEntries.end();
        --i;
        // Entries tile the range, so only those with the greatest start <=
        // position can cover it; take the first of them that does.
        for (iterator j = myEntries.lower_bound(i->first); j != myEntries.end() &&
                                                            j->first == i->first;
             ++j) {
            if (position < j->first + j->second.weight) return j;
        }
        return myEntries.end();
    }
    const_iterator Find(int position) const
    {
        return const_cast<CWeightedVector*>(this)->Find(position);
    }

    // Lays the entries out again from 0 in their order, closing gaps.
    void Recalculate()
    {
        MapType entries;
        myTotal = 0;
        for (const typename MapType::value_type& entry : myEntries) {
            entries.insert(entries.end(), typename MapType::value_type(myTotal, entry.second));
            myTotal += entry.second.weight;
        }
        myEntries.swap(entries);
    }

    int GetTotal() const { return myTotal; }
    int Size() const { return static_cast<int>(myEntries.size()); }
    bool Empty() const { return myEntries.empty(); }
    void Clear()
    {
        myEntries.clear();
        myTotal = 0;
    }

    iterator begin() { return myEntries.begin(); }
    iterator end() { return myEntries.end(); }
    const_iterator begin() const { return myEntries.begin(); }
    const_iterator end() const { return myEntries.end(); }

private:
    MapType myEntries;
    int myTotal;
};

} // namespace kest

#endif
