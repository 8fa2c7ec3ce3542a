// CStaticArray<T,N>: N elements inline, zeroed at construction and by Clear.
// CStaticArrayWithPush<T,N> adds a count of the elements pushed so far.
#ifndef KEST_UTILS_CONTAINERS_STATICARRAY_H
#define KEST_UTILS_CONTAINERS_STATICARRAY_H

#include <cstring>
#include <type_traits>

namespace kest {

template <typename T, int N>
class CStaticArray
{
    static_assert(N > 0, "CStaticArray needs at least one element");

public:
    CStaticArray() : mySize(N), myElements() { CStaticArray::Clear(); }
    CStaticArray(const CStaticArray&) = default;
    CStaticArray& operator=(const CStaticArray&) = default;
    virtual ~CStaticArray() {}

    // All bytes zero for plain types (null pointers, 0); other types get a
    // value-initialised element, as zeroing their bytes would break them.
    virtual void Clear()
    {
        if constexpr (std::is_trivially_copyable<T>::value) {
            std::memset(static_cast<void*>(myElements), 0, sizeof(myElements));
        } else {
            for (int i = 0; i < N; ++i) myElements[i] = T();
        }
    }

    // The index belongs in [0, N); one outside is pulled to the nearest end
    // rather than reaching past the array.
    T& operator[](int index) { return myElements[Clamp(index)]; }
    const T& operator[](int index) const { return myElements[Clamp(index)]; }

    int GetSize() const { return mySize; }

protected:
    static int Clamp(int index) { return index < 0 ? 0 : (index >= N ? N - 1 : index); }

    int mySize;
    T myElements[N];
};

template <typename T, int N>
class CStaticArrayWithPush : public CStaticArray<T, N>
{
public:
    CStaticArrayWithPush() : myCount(0) {}

    void Clear() override
    {
        myCount = 0;
        CStaticArray<T, N>::Clear();
    }

    // Stores value after the last pushed element; a full array refuses it.
    bool Push(const T& value)
    {
        if (myCount >= N) return false;
        this->myElements[myCount++] = value;
        return true;
    }

    int GetCount() const { return myCount; }
    bool IsFull() const { return myCount >= N; }

private:
    int myCount;
};

} // namespace kest

#endif
