/*
 * Hands out fixed-size slots from large blocks and takes them back, with the general heap behind
 * it for requests that do not fit. The pool steers requests to one current block; the block alone
 * knows which of its slots are free, through a stack of indices, a count of untouched slots and a
 * mark per slot. A free has only an address to go by, so the owner is found by address range, and
 * an address in no block goes to the heap. Frees also release empty blocks and choose a new
 * current one. Blocks do no locking and rely on the pool's mutex.
 */
#include "kest/utils/memorypool/memorypool.h"

#include "kest/utils/log/log.h"

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer a slot's object room is closed while it is free, so a use after free
// inside a block is reported much as for heap memory.
#define KEST_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define KEST_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
// Both arguments are still evaluated and dropped, so a variable needed just for poisoning counts
// as used in a plain build.
#define KEST_POOL_POISON(p, n) ((void)(p), (void)(n))
#define KEST_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace kest {

namespace {

constexpr std::size_t kAlign = alignof(std::max_align_t);

// With an alignment of 16, 24 gives 39 / 16 * 16 = 32, and 32 stays 32. Zero stays 0, which is why
// callers turn a slot size of 0 into 1 first.
std::size_t RoundUp(std::size_t n)
{
    return (n + kAlign - 1) / kAlign * kAlign;
}

// The header is padded so that the object room after it stays aligned.
constexpr std::size_t kHeaderSize =
    (sizeof(CMemoryPoolBlock::SlotHeader) + kAlign - 1) / kAlign * kAlign;

} // namespace

// ---------------------------------------------------------------------------

std::size_t CMemoryPoolBlock::StorageBytes(std::size_t slotSize, int slotCount)
{
    // A negative count would become a huge number in the cast below.
    if (slotCount <= 0) return 0;
    const std::size_t count = static_cast<std::size_t>(slotCount);
    // Slots first, then one int for the stack and one byte for the mark per slot. With a 16-byte
    // header and alignment and 4-byte ints, 4 slots of 24 bytes take (16 + 32) * 4 + 5 * 4 = 212
    // bytes. The constructor lays the room out the same way, so the two must change together.
    return (kHeaderSize + RoundUp(slotSize ? slotSize : 1)) * count + (sizeof(int) + 1) * count;
}

void CMemoryPoolBlock::FreeStorage(void* storage, std::size_t bytes)
{
    if (!storage) return;
    // Poisoning set by hand is lifted before the heap gets the memory back.
    KEST_POOL_UNPOISON(storage, bytes);
    (void)bytes;
    ::operator delete(storage);
}

CMemoryPoolBlock::CMemoryPoolBlock(std::size_t slotSize, int slotCount, void* storage)
    : myStorage(nullptr),
      mySlotSize(RoundUp(slotSize ? slotSize : 1)),
      myStride(0),
      myStrideInverse(0),
      myStorageSize(0),
      mySlotCount(slotCount > 0 ? slotCount : 0),
      myFreeSlots(nullptr),
      myInUse(nullptr),
      myFreeCount(0),
      myFreshCount(0),
      myUsedCount(0)
{
    myStride = kHeaderSize + mySlotSize;
    // Dividing 2^64 - 1 and adding 1 gives 2^64 / stride rounded up without needing a 65-bit
    // number.
    myStrideInverse = ~std::uint64_t(0) / myStride + 1;
    myStorageSize = myStride * static_cast<std::size_t>(mySlotCount);
    // With no slots there is nothing to manage. Storage passed in already belongs to this block,
    // so it is released here.
    if (myStorageSize == 0) {
        FreeStorage(storage, 0);
        return;
    }

    // Without storage the block serves every request from the general heap.
    // The stack of free indices follows the slots in the same allocation.
    if (!storage) storage = ::operator new(StorageBytes(slotSize, slotCount), std::nothrow);
    myStorage = static_cast<unsigned char*>(storage);
    // The counts are still 0 at this point, so the block reports no free slot.
    if (!myStorage) return;
    // myStorageSize is a multiple of kAlign, so the indices start aligned; the marks are single
    // bytes and can follow anywhere. Neither array is filled in here: the stack is read only below
    // myFreeCount, and GiveBack reads a mark only for a slot at or above myFreshCount.
    myFreeSlots = reinterpret_cast<int*>(myStorage + myStorageSize);
    myInUse = reinterpret_cast<unsigned char*>(myFreeSlots + mySlotCount);
    // Slots go out from the last one backwards, then freed ones first.
    myFreshCount = mySlotCount;
    KEST_POOL_UNPOISON(myFreeSlots, (sizeof(int) + 1) * static_cast<std::size_t>(mySlotCount));
    // The headers are closed along with the slots and stay so, since TakeMany opens the object
    // room alone. A write just before an object is then reported.
    KEST_POOL_POISON(myStorage, myStorageSize);
}

CMemoryPoolBlock::~CMemoryPoolBlock()
{
    // The size of the slots is enough here, as the arrays behind them are not poisoned.
    FreeStorage(myStorage, myStorageSize);
}

void* CMemoryPoolBlock::ReleaseStorage()
{
    // Clearing the pointer passes ownership on: the destructor then frees nothing, and Holds
    // answers false although myStorageSize keeps its value.
    void* storage = myStorage;
    myStorage = nullptr;
    myFreeSlots = nullptr;
    myInUse = nullptr;
    myFreeCount = 0;
    myFreshCount = 0;
    return storage;
}

bool CMemoryPoolBlock::Holds(const void* p) const
{
    if (!myStorage) return false;
    // Compared as integers, because C++ does not specify the order of pointers into different
    // allocations. The end is exclusive and leaves out the index and mark arrays.
    const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(myStorage);
    return address >= begin && address < begin + myStorageSize;
}

void* CMemoryPoolBlock::Take()
{
    void* slot = nullptr;
    return TakeMany(&slot, 1) ? slot : nullptr;
}

std::size_t CMemoryPoolBlock::TakeMany(void** out, std::size_t count)
{
    if (!myStorage) return 0;
    // Freed slots first, the last freed first; then fresh ones backwards.
    // No slot memory is touched here: the object's constructor is the first
    // to write it, so slots taken ahead cost nothing until they are used.
    int free = myFreeCount;
    int fresh = myFreshCount;
    std::size_t taken = 0;
    // A new block of 4 gives slot 3, then 2; if 3 is freed now, it goes out again before 1. The
    // loop works on copies of both counts, written back once at the end.
    for (; taken < count; ++taken) {
        std::size_t index = 0;
        if (free > 0) index = static_cast<std::size_t>(myFreeSlots[--free]);
        else if (fresh > 0) index = static_cast<std::size_t>(--fresh);
        else break;
        myInUse[index] = 1;
        unsigned char* object = myStorage + myStride * index + kHeaderSize;
        KEST_POOL_UNPOISON(object, mySlotSize);
        out[taken] = object;
    }
    myFreeCount = free;
    myFreshCount = fresh;
    myUsedCount += static_cast<int>(taken);
    return taken;
}

// Turns the address back into a slot index and accepts it only if it is the exact start of an
// object in use. All checks come before the first change.
bool CMemoryPoolBlock::GiveBack(void* p)
{
    const std::uintptr_t offset =
        reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(myStorage);
    std::size_t index = 0;
    std::size_t inSlot = 0;
    // With a stride of 80 and a 16-byte header, offset 176 gives index 2 and remainder 16, the
    // start of the third object. Offset 180 leaves 20 and is refused.
    if (myStorageSize <= 0xffffffffu) {
#if defined(__SIZEOF_INT128__)
        index = static_cast<std::size_t>((static_cast<unsigned __int128>(offset) * myStrideInverse) >> 64);
        inSlot = offset - index * myStride;
#else
        // A narrow division costs a fraction of a wide one.
        const std::uint32_t narrow = static_cast<std::uint32_t>(offset);
        const std::uint32_t stride = static_cast<std::uint32_t>(myStride);
        index = narrow / stride;
        inSlot = narrow - static_cast<std::uint32_t>(index) * stride;
#endif
    } else {
        index = offset / myStride;
        inSlot = offset % myStride;
    }
    if (inSlot != kHeaderSize) return false;
    // A slot below myFreshCount was never handed out and its mark may hold leftover bytes, so this
    // test must come before the mark is read.
    if (static_cast<int>(index) < myFreshCount) return false;
    // A second free of the same slot finds it marked free.
    if (!myInUse[index]) return false;
    myInUse[index] = 0;
    KEST_POOL_POISON(static_cast<unsigned char*>(p), mySlotSize);
    // The stack cannot overflow: an index is pushed only when its mark goes from 1 to 0, so it is
    // never on the stack twice.
    myFreeSlots[myFreeCount++] = static_cast<int>(index);
    if (myUsedCount > 0) --myUsedCount;
    return true;
}

// ---------------------------------------------------------------------------

CMemoryPool::CMemoryPool(std::size_t slotSize, int slotsPerBlock)
    : myCurrent(nullptr),
      myFreeCounter(0),
      mySlotSize(slotSize),
      mySlotsPerBlock(slotsPerBlock),
      mySpareStorage(nullptr)
{
    myCurrent = new CMemoryPoolBlock(mySlotSize, mySlotsPerBlock);
    myBlocks.push_back(myCurrent);
}

CMemoryPool::~CMemoryPool()
{
    Clear();
}

void CMemoryPool::Clear()
{
    std::lock_guard<std::mutex> lock(myMutex);
    ClearLocked();
}

// Count and release share one lock, so no slot can be taken in between. The Locked variants are
// used because a thread must not lock a std::mutex it already holds. Objects on the general heap
// are not counted and stay untouched.
void CMemoryPool::ClearIfUnused()
{
    std::lock_guard<std::mutex> lock(myMutex);
    if (UsedCountLocked() == 0) ClearLocked();
}

void CMemoryPool::ClearLocked()
{
    for (CMemoryPoolBlock* block : myBlocks) delete block;
    // Swapping with an empty vector also gives up the capacity, which clear() would keep.
    std::vector<CMemoryPoolBlock*>().swap(myBlocks);
    myCurrent = nullptr;
    myFreeCounter = 0;
    FreeSpare();
}

void CMemoryPool::FreeSpare()
{
    CMemoryPoolBlock::FreeStorage(mySpareStorage, CMemoryPoolBlock::StorageBytes(mySlotSize, mySlotsPerBlock));
    mySpareStorage = nullptr;
}

CMemoryPoolBlock* CMemoryPool::NewBlock()
{
    // The spare leaves the pool before the block gets it, so it has one owner at a time. If the
    // block object cannot be allocated, its constructor does not run and the storage is released
    // here instead.
    void* storage = mySpareStorage;
    mySpareStorage = nullptr;
    CMemoryPoolBlock* block = new (std::nothrow) CMemoryPoolBlock(mySlotSize, mySlotsPerBlock, storage);
    if (!block) CMemoryPoolBlock::FreeStorage(storage, CMemoryPoolBlock::StorageBytes(mySlotSize, mySlotsPerBlock));
    return block;
}

void* CMemoryPool::Allocate(std::size_t size)
{
    std::lock_guard<std::mutex> lock(myMutex);
    return AllocateLocked(size);
}

void CMemoryPool::AllocateMany(std::size_t size, void** out, std::size_t count)
{
    std::lock_guard<std::mutex> lock(myMutex);
    std::size_t done = 0;
    // In an empty pool with blocks of 4, a count of 10 takes three rounds: 1 + 3, 1 + 3 and 1 + 1.
    // Oversized requests get one heap allocation per round. Entries can be null when the heap is
    // exhausted.
    while (done < count) {
        // AllocateLocked picks the block (or the heap) as for one object;
        // the rest comes from that block in one run.
        out[done++] = AllocateLocked(size);
        if (size <= mySlotSize && myCurrent) done += myCurrent->TakeMany(out + done, count - done);
    }
}

void* CMemoryPool::AllocateLocked(std::size_t size)
{
    // The search does not stop at the first block with room, so the last such block in the list
    // wins.
    if (!myCurrent || !myCurrent->HasFreeSlot()) {
        myCurrent = nullptr;
        for (CMemoryPoolBlock* block : myBlocks) {
            if (block->GetUsedCount() < mySlotsPerBlock) myCurrent = block;
        }
        if (!myCurrent) {
            myCurrent = NewBlock();
            if (myCurrent) myBlocks.push_back(myCurrent);
        }
    }

    // Checked again, as the new block may be missing or lack storage. The limit is the slot size
    // before rounding: with 24-byte slots a request for 25 goes to the heap, even where the room
    // is 32.
    if (size <= mySlotSize && myCurrent && myCurrent->HasFreeSlot()) return myCurrent->Take();
    return ::operator new(size, std::nothrow);
}

// Keeps the storage as the spare if there is none yet; otherwise it goes back to the heap with the
// block. The erase moves later blocks down one place, so callers look at the same index again.
// They must not pass the current block, or myCurrent would dangle.
void CMemoryPool::ReleaseBlockAt(std::size_t index)
{
    CMemoryPoolBlock* block = myBlocks[index];
    if (!mySpareStorage) mySpareStorage = block->ReleaseStorage();
    delete block;
    myBlocks.erase(myBlocks.begin() + static_cast<std::ptrdiff_t>(index));
}

void CMemoryPool::Rebalance(const void* freeing)
{
    // Without a current block the start value lies above any used count, so even a full block can
    // be chosen. The comparison is strict: on a tie the block chosen earlier stays.
    int best = myCurrent ? myCurrent->GetUsedCount() : mySlotsPerBlock + 1;
    for (std::size_t i = 0; i < myBlocks.size();) {
        CMemoryPoolBlock* block = myBlocks[i];
        // A block holding the pointer being freed is kept even when it looks
        // empty (a second free), so that pointer is never handed to the heap.
        if (block != myCurrent && block->GetUsedCount() == 0 && !block->Holds(freeing)) {
            ReleaseBlockAt(i);
            continue;
        }
        if (block->GetUsedCount() < best) {
            myCurrent = block;
            best = block->GetUsedCount();
        }
        ++i;
    }
}

void CMemoryPool::FreeMany(void* const* pointers, std::size_t count)
{
    std::size_t refused = 0;
    {
        std::lock_guard<std::mutex> lock(myMutex);
        // The objects freed together (a whole tree) lie in few blocks: the
        // block of the last one is tried before any search.
        CMemoryPoolBlock* last = nullptr;
        for (std::size_t i = 0; i < count; ++i) {
            void* p = pointers[i];
            if (!p) continue;
            // Rebalancing may have deleted the block that last points to.
            if (CountFree(p)) last = nullptr;
            CMemoryPoolBlock* holder = nullptr;
            if (myCurrent && myCurrent->Holds(p)) holder = myCurrent;
            else if (last && last->Holds(p)) holder = last;
            else holder = FindHolder(p);
            last = holder;
            if (!holder) ::operator delete(p);
            else if (!holder->GiveBack(p)) ++refused;
        }
    }
    // No log call under the pool's lock.
    for (; refused > 0; --refused) {
        CLog::GetSingletonPtr()->Error()
            << "CMemoryPool::Free() - pointer is not a slot in use, ignored" << std::endl;
    }
}

void CMemoryPool::Free(void* p)
{
    if (!p) return;
    bool freed = false;
    {
        std::lock_guard<std::mutex> lock(myMutex);
        freed = FreeLocked(p);
    }
    if (!freed) {
        CLog::GetSingletonPtr()->Error()
            << "CMemoryPool::Free() - pointer is not a slot in use, ignored" << std::endl;
    }
}

bool CMemoryPool::CountFree(const void* p)
{
    // Frees of heap memory and refused frees count as well. With 4 slots per block the fifth free
    // rebalances and the count starts again at 0.
    if (++myFreeCounter <= mySlotsPerBlock) return false;
    myFreeCounter = 0;
    Rebalance(p);
    return true;
}

// The walk stops at the holder, so empty blocks behind it stay for a later free. The current block
// is kept even when empty, ready for the next request.
CMemoryPoolBlock* CMemoryPool::FindHolder(const void* p)
{
    if (myCurrent && myCurrent->Holds(p)) return myCurrent;
    for (std::size_t i = 0; i < myBlocks.size();) {
        CMemoryPoolBlock* block = myBlocks[i];
        if (block->Holds(p)) return block;
        if (block != myCurrent && block->GetUsedCount() == 0) {
            ReleaseBlockAt(i);
            continue;
        }
        ++i;
    }
    return nullptr;
}

bool CMemoryPool::FreeLocked(void* p)
{
    // Counting comes first, so a rebalancing compares the blocks as they stand before this free,
    // with the slot of p still in use.
    CountFree(p);
    CMemoryPoolBlock* holder = FindHolder(p);
    if (!holder) {
        ::operator delete(p);
        return true;
    }
    return holder->GiveBack(p);
}

int CMemoryPool::GetBlockCount() const
{
    std::lock_guard<std::mutex> lock(myMutex);
    return static_cast<int>(myBlocks.size());
}

int CMemoryPool::GetUsedCount() const
{
    std::lock_guard<std::mutex> lock(myMutex);
    return UsedCountLocked();
}

int CMemoryPool::UsedCountLocked() const
{
    int used = 0;
    for (const CMemoryPoolBlock* block : myBlocks) used += block->GetUsedCount();
    return used;
}

// The index is valid only until the block list changes, and -1 means there is no current block, as
// after Clear.
int CMemoryPool::GetCurrentBlockIndex() const
{
    std::lock_guard<std::mutex> lock(myMutex);
    for (std::size_t i = 0; i < myBlocks.size(); ++i) {
        if (myBlocks[i] == myCurrent) return static_cast<int>(i);
    }
    return -1;
}

int CMemoryPool::GetBlockUsedCount(int index) const
{
    std::lock_guard<std::mutex> lock(myMutex);
    // An index out of range gives 0, the same answer as an empty block.
    if (index < 0 || index >= static_cast<int>(myBlocks.size())) return 0;
    return myBlocks[static_cast<std::size_t>(index)]->GetUsedCount();
}

void CMemoryPool::Dump() const
{
    int blocks = 0;
    int used = 0;
    {
        // One snapshot, and no log call under the pool's lock.
        std::lock_guard<std::mutex> lock(myMutex);
        blocks = static_cast<int>(myBlocks.size());
        used = UsedCountLocked();
    }
    CLog::GetSingletonPtr()->Debug() << "CMemoryPool Dump: " << blocks << " / " << used
                                     << std::endl;
}

// ---------------------------------------------------------------------------

CMemoryPoolExitGuard::~CMemoryPoolExitGuard()
{
    if (myPool) myPool->ClearIfUnused();
}

} // namespace kest
