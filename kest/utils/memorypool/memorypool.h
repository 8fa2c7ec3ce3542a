// Pooled allocation for classes that are made and freed in large numbers
// (XML nodes, sprites). A class derives from CMemoryPoolObject<T,N> and its
// objects then come from fixed-size slots of sizeof(T) bytes in blocks of N
// slots; a derived object larger than a slot comes from the general heap.
//
// Ownership: each pool owns its blocks and each block its storage. Blocks left
// empty are given back during frees (see CMemoryPool::Free); the pool keeps
// the storage of one of them for its next block until Clear. A pool lives from
// first use to process exit; at exit its storage is released unless objects
// still live in it (those may be freed by later static destructors).
//
// Threads: every pool operation takes the pool's mutex, so pooled objects may
// be made and freed on worker threads too (the online services read downloaded
// XML into nodes on their own threads). On the main thread the lock is
// uncontended and cheap.
#ifndef KEST_UTILS_MEMORYPOOL_MEMORYPOOL_H
#define KEST_UTILS_MEMORYPOOL_MEMORYPOOL_H

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

namespace kest {

// One block of N slots. Each slot is a header followed by room for one
// object. The free slots are kept as a stack of indices and each slot's use
// as a mark, both beside the slots, so taking a slot touches no slot memory.
class CMemoryPoolBlock
{
public:
    struct SlotHeader
    {
        SlotHeader* myPrev;
        SlotHeader* myNext;
    };

    // storage: null, or the room of a block of the same pool given back by
    // ReleaseStorage, which the block then owns.
    CMemoryPoolBlock(std::size_t slotSize, int slotCount, void* storage = nullptr);
    ~CMemoryPoolBlock();

    CMemoryPoolBlock(const CMemoryPoolBlock&) = delete;
    CMemoryPoolBlock& operator=(const CMemoryPoolBlock&) = delete;

    bool HasStorage() const { return myStorage != nullptr; }
    bool HasFreeSlot() const { return myFreeCount > 0 || myFreshCount > 0; }
    bool Holds(const void* p) const;
    int GetUsedCount() const { return myUsedCount; }
    int GetSlotCount() const { return mySlotCount; }

    // Takes the first free slot; null when there is none.
    void* Take();
    // Up to count slots as count calls of Take would give them; the number
    // taken (fewer when the block fills up).
    std::size_t TakeMany(void** out, std::size_t count);
    // Makes the slot of p the first free one. p must be held. Returns false
    // (and changes nothing) for a pointer that is not a slot handed out by
    // this block, such as a second free of the same slot.
    bool GiveBack(void* p);
    // Hands the room (slots and stack) to the caller; the block is left
    // without storage. Null when it had none.
    void* ReleaseStorage();
    // Room for one block of that many slots of that size.
    static std::size_t StorageBytes(std::size_t slotSize, int slotCount);
    static void FreeStorage(void* storage, std::size_t bytes);

private:
    unsigned char* myStorage;
    std::size_t mySlotSize;    // object room, rounded up for alignment
    std::size_t myStride;      // header plus object room
    // ceil(2^64 / myStride): an offset within the block divided by the
    // stride is its high product with this, exactly (offsets stay below
    // 2^32), a multiplication in place of a division on every free.
    std::uint64_t myStrideInverse;
    std::size_t myStorageSize; // the slots only
    int mySlotCount;
    // The indices of the free slots, the first free one last.
    int* myFreeSlots;
    // One byte a slot: 1 while it is handed out.
    unsigned char* myInUse;
    int myFreeCount;
    // Slots [0, myFreshCount) were never handed out; their headers are not
    // set up until then, so a new block costs no pass over its storage.
    int myFreshCount;
    int myUsedCount;
};

class CMemoryPool
{
public:
    // Creates the first block and makes it current.
    CMemoryPool(std::size_t slotSize, int slotsPerBlock);
    ~CMemoryPool();

    CMemoryPool(const CMemoryPool&) = delete;
    CMemoryPool& operator=(const CMemoryPool&) = delete;

    // Memory for one object of the given size; never null unless the general
    // heap is exhausted.
    void* Allocate(std::size_t size);
    // Accepts null and memory of the general heap handed out by Allocate.
    void Free(void* p);
    // The same as count calls of Allocate or Free, under one lock: for
    // callers that make or free many objects at once (a whole XML tree).
    void AllocateMany(std::size_t size, void** out, std::size_t count);
    void FreeMany(void* const* pointers, std::size_t count);
    // Releases every block; objects still in the pool must not be used after.
    void Clear();
    // Clear, but only when no slot is in use (checked under the same lock).
    void ClearIfUnused();
    // Debug line "CMemoryPool Dump: <blocks> / <used slots>".
    void Dump() const;

    int GetBlockCount() const;
    int GetUsedCount() const;
    int GetCurrentBlockIndex() const;
    int GetBlockUsedCount(int index) const;
    std::size_t GetSlotSize() const { return mySlotSize; }

private:
    // The callers hold myMutex.
    void ClearLocked();
    void* AllocateLocked(std::size_t size);
    // False for a pointer that is not a slot in use (a second free).
    bool FreeLocked(void* p);
    // Counts a free and rebalances when it is due; true when it did.
    bool CountFree(const void* p);
    // The block holding p (current first), releasing empty blocks passed on
    // the way; null for memory of the general heap.
    CMemoryPoolBlock* FindHolder(const void* p);
    int UsedCountLocked() const;
    void ReleaseBlockAt(std::size_t index);
    void Rebalance(const void* freeing);
    CMemoryPoolBlock* NewBlock();
    void FreeSpare();

    mutable std::mutex myMutex;
    std::vector<CMemoryPoolBlock*> myBlocks;
    CMemoryPoolBlock* myCurrent;
    int myFreeCounter;
    std::size_t mySlotSize;
    int mySlotsPerBlock;
    // The room of the last released block, kept for the next new one, so a
    // tree freed and read again gives no large block back to the heap in
    // between (which would make the heap reorganise its small free pieces).
    void* mySpareStorage;
};

// Releases a pool's storage at process exit when nothing lives in it any more.
// The pool object itself stays, so frees from later static destructors and
// allocations after exit still find a working pool.
class CMemoryPoolExitGuard
{
public:
    explicit CMemoryPoolExitGuard(CMemoryPool* pool) : myPool(pool) {}
    ~CMemoryPoolExitGuard();

private:
    CMemoryPool* myPool;
};

template <typename T, int N>
class CMemoryPoolObject
{
public:
    virtual ~CMemoryPoolObject() {}

    static CMemoryPool* GetPool()
    {
        // A plain pointer, so it stays usable during static destruction.
        static CMemoryPool* pool = new CMemoryPool(sizeof(T), N);
        static CMemoryPoolExitGuard guard(pool);
        return pool;
    }

    static void* operator new(std::size_t size)
    {
        void* p = GetPool()->Allocate(size);
        if (!p) throw std::bad_alloc();
        return p;
    }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept
    {
        return GetPool()->Allocate(size);
    }
    static void* operator new(std::size_t, void* where) noexcept { return where; }

    static void operator delete(void* p) noexcept { GetPool()->Free(p); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { GetPool()->Free(p); }
    static void operator delete(void*, void*) noexcept {}
};

} // namespace kest

#endif
