/*
 * Checks the pool from outside, through block counts, used counts and the addresses it returns.
 * The first tests each build a pool of their own and count frees exactly, because rebalancing
 * falls due after a fixed number of them. The later ones go through classes derived from
 * CMemoryPoolObject, whose pool is shared by the whole process, so they compare with the used
 * count at their start. Log lines are read through a capture object that is created before the
 * call it watches.
 */
#include "kest/utils/memorypool/memorypool.h"

#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kest;

namespace {

// The log writes into the per-user folder: keep it in a fresh temporary one.
const kest_test::CTempHome* const gEnvironment = kest_test::TempHome();

using kest_test::CLogCapture;

} // namespace

TEST(MemoryPool, SecondBlockFillsAndFirstIsReleasedByTheRebalancingFree)
{
    CMemoryPool pool(64, 5000);
    std::vector<void*> nodes;
    // The 5001st allocation finds the first block full and opens a second one, which becomes
    // current.
    for (int i = 0; i < 5001; ++i) nodes.push_back(pool.Allocate(64));
    EXPECT_EQ(pool.GetBlockCount(), 2);
    EXPECT_EQ(pool.GetCurrentBlockIndex(), 1);
    EXPECT_EQ(pool.GetBlockUsedCount(0), 5000);
    EXPECT_EQ(pool.GetBlockUsedCount(1), 1);

    // Block 0 holds each of these pointers, so the search ends there without releasing it. The
    // free counter reaches 5000, one short of a rebalancing.
    for (int i = 0; i < 5000; ++i) pool.Free(nodes[static_cast<size_t>(i)]);
    EXPECT_EQ(pool.GetBlockCount(), 2);  // empty, but no free has looked at it yet
    EXPECT_EQ(pool.GetUsedCount(), 1);

    pool.Free(nodes[5000]);  // the 5001st free rebalances
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    // The remaining block has moved down from index 1 to 0.
    EXPECT_EQ(pool.GetCurrentBlockIndex(), 0);
}

TEST(MemoryPool, FreshBlockHandsOutBackwardsAndReusesTheLastFreedSlot)
{
    CMemoryPool pool(24, 4);
    char* a = static_cast<char*>(pool.Allocate(24));
    char* b = static_cast<char*>(pool.Allocate(24));
    // Slot 3 went out first, then slot 2, which lies at the lower address.
    EXPECT_LT(b, a);
    // The freed slot is on top of the stack, so it goes out before the untouched slots 1 and 0.
    for (int i = 0; i < 3; ++i) {
        pool.Free(b);
        EXPECT_EQ(pool.Allocate(24), b);
    }
    EXPECT_EQ(pool.GetUsedCount(), 2);
    pool.Free(a);
    pool.Free(b);
}

TEST(MemoryPool, RebalancingMakesTheLeastUsedBlockCurrent)
{
    CMemoryPool pool(16, 3);
    std::vector<void*> slots;
    // Fills the blocks in turn: slots 0 to 2 lie in block 0, 3 to 5 in block 1, 6 to 8 in block 2.
    for (int i = 0; i < 9; ++i) slots.push_back(pool.Allocate(16));
    ASSERT_EQ(pool.GetBlockCount(), 3);
    ASSERT_EQ(pool.GetCurrentBlockIndex(), 2);

    pool.Free(slots[0]);  // block 0 -> 2 used
    pool.Free(slots[1]);  // block 0 -> 1 used
    pool.Free(slots[3]);  // block 1 -> 2 used
    // Rebalancing sees the counts from before this free, 1, 2 and 3, so block 0 replaces the full
    // block 2 as current.
    pool.Free(slots[6]);  // 4th free: rebalance, then block 2 -> 2 used
    EXPECT_EQ(pool.GetCurrentBlockIndex(), 0);
    EXPECT_EQ(pool.GetBlockUsedCount(2), 2);

    void* next = pool.Allocate(16);
    EXPECT_EQ(pool.GetBlockUsedCount(0), 2);
    slots[0] = next;
    // Null entries are ignored by Free, so the loop below frees each live object once.
    slots[1] = slots[3] = slots[6] = nullptr;
    for (void* p : slots) pool.Free(p);
    EXPECT_EQ(pool.GetUsedCount(), 0);
}

TEST(MemoryPool, OversizedRequestsComeFromTheHeap)
{
    CMemoryPool pool(16, 2);
    // One byte over the slot size is enough to bypass the block, so the used count stays 0.
    void* big = pool.Allocate(17);
    EXPECT_EQ(pool.GetUsedCount(), 0);
    pool.Free(big);  // back to the heap: ASan checks the pairing
    EXPECT_EQ(pool.GetUsedCount(), 0);
}

TEST(MemoryPool, ClearLeavesNoBlocksAndTheNextAllocationMakesOne)
{
    CMemoryPool pool(16, 2);
    pool.Free(pool.Allocate(16));
    pool.Clear();
    EXPECT_EQ(pool.GetBlockCount(), 0);
    EXPECT_EQ(pool.GetCurrentBlockIndex(), -1);
    // With the list empty there is no block to search, so this request builds a new one.
    void* p = pool.Allocate(16);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_EQ(pool.GetUsedCount(), 1);
    pool.Free(p);
}

TEST(MemoryPool, SecondFreeOfASlotIsRefusedAndLogged)
{
    CMemoryPool pool(16, 4);
    // This object stays allocated so that the used count has something to lose: a second free that
    // was counted would bring it from 1 to 0.
    void* keep = pool.Allocate(16);
    void* p = pool.Allocate(16);
    pool.Free(p);
    {
        CLogCapture capture;
        // The slot's mark is already 0, so the block refuses the pointer and the pool logs one
        // error.
        pool.Free(p);
        ASSERT_EQ(capture.lines.size(), 1u);
        EXPECT_EQ(capture.lines[0].second, LOG_ERROR);
        EXPECT_EQ(capture.lines[0].first.rfind("CMemoryPool::Free()", 0), 0u);
    }
    EXPECT_EQ(pool.GetUsedCount(), 1);
    // The freed slot goes out first, then an untouched one. Had its index been pushed twice, both
    // requests would get the same address.
    void* a = pool.Allocate(16);
    void* b = pool.Allocate(16);
    EXPECT_NE(a, b);  // the slot is not on the free list twice
    pool.Free(a);
    pool.Free(b);
    pool.Free(keep);
}

TEST(MemoryPool, DumpOfAFreshPool)
{
    CMemoryPool pool(32, 5000);
    CLogCapture capture;
    pool.Dump();
    ASSERT_EQ(capture.lines.size(), 1u);
    // The constructor already makes the first block, hence 1 block with 0 slots in use.
    EXPECT_EQ(capture.lines[0].first, "CMemoryPool Dump: 1 / 0\n");
    EXPECT_EQ(capture.lines[0].second, LOG_DEBUG);
}

namespace {

// Three slots per block, so a fourth live object needs a second block.
class CPooled : public CMemoryPoolObject<CPooled, 3>
{
public:
    explicit CPooled(int v) : value(v) {}
    int value;
};

// Inherits the allocation functions and with them the pool of CPooled, but is too large for its
// slots. The write to the last payload byte touches memory that a slot would not have.
class CLargerPooled : public CPooled
{
public:
    CLargerPooled() : CPooled(7) { payload[63] = 1; }
    char payload[64] = {};
};

} // namespace

TEST(MemoryPoolObject, ClassAllocationUsesThePoolAndLargerDerivedObjectsTheHeap)
{
    CMemoryPool* pool = CPooled::GetPool();
    EXPECT_EQ(pool, CLargerPooled::GetPool());
    EXPECT_EQ(pool->GetSlotSize(), sizeof(CPooled));
    const int usedBefore = pool->GetUsedCount();

    std::vector<CPooled*> objects;
    for (int i = 0; i < 4; ++i) objects.push_back(new CPooled(i));
    EXPECT_EQ(pool->GetUsedCount(), usedBefore + 4);
    // Four objects in blocks of three take two blocks, provided nothing else has grown this pool
    // before.
    EXPECT_EQ(pool->GetBlockCount(), 2);

    // The inherited operator new receives the size of the derived class and turns to the heap, so
    // of these two objects only the second adds to the used count.
    CPooled* larger = new CLargerPooled;
    CPooled* quiet = new (std::nothrow) CPooled(9);
    EXPECT_EQ(pool->GetUsedCount(), usedBefore + 5);
    delete larger;  // through the virtual destructor, back to the heap
    delete quiet;

    for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(objects[i]->value, static_cast<int>(i));
    for (CPooled* o : objects) delete o;
    EXPECT_EQ(pool->GetUsedCount(), usedBefore);
}

namespace {

// Small blocks, so that threads keep growing the pool, rebalancing it and
// giving blocks back while the others allocate.
class CThreadPooled : public CMemoryPoolObject<CThreadPooled, 8>
{
public:
    CThreadPooled(int owner, int index) : myOwner(owner), myIndex(index) {}
    int myOwner;
    int myIndex;
};

} // namespace

// Each worker stamps its objects with its own number and checks the stamp before deleting them. A
// slot handed to two threads at once could show up as a foreign number.
TEST(MemoryPoolObject, SeveralThreadsAllocateAndFreeAtOnce)
{
    CMemoryPool* pool = CThreadPooled::GetPool();
    const int usedBefore = pool->GetUsedCount();
    const int threadCount = 6;
    // One counter per thread, so the workers write to separate elements and need no lock.
    std::vector<int> corrupted(threadCount, 0);
    std::vector<std::thread> workers;
    for (int t = 0; t < threadCount; ++t) {
        workers.emplace_back([t, &corrupted] {
            // Fixed seeds repeat each thread's batch sizes from run to run, while the interleaving
            // of the threads still varies.
            std::mt19937 random(static_cast<unsigned>(t) + 1u);
            std::vector<CThreadPooled*> live;
            for (int round = 0; round < 300; ++round) {
                // From 1 to 40 objects, up to five times what one block holds.
                const int batch = 1 + static_cast<int>(random() % 40);
                for (int i = 0; i < batch; ++i) live.push_back(new CThreadPooled(t, i));
                std::shuffle(live.begin(), live.end(), random);
                // Keep a few alive across rounds, free the rest in random order.
                while (live.size() > 5) {
                    CThreadPooled* object = live.back();
                    live.pop_back();
                    if (object->myOwner != t) ++corrupted[static_cast<size_t>(t)];
                    delete object;
                }
            }
            for (CThreadPooled* object : live) {
                if (object->myOwner != t) ++corrupted[static_cast<size_t>(t)];
                delete object;
            }
        });
    }
    // The main thread goes on using the pool meanwhile.
    for (int i = 0; i < 2000; ++i) delete new CThreadPooled(-1, i);
    // Joining first makes the counters final and lets the main thread read them without a lock.
    for (std::thread& worker : workers) worker.join();

    for (int t = 0; t < threadCount; ++t) EXPECT_EQ(corrupted[static_cast<size_t>(t)], 0) << t;
    EXPECT_EQ(pool->GetUsedCount(), usedBefore);
    // Frees do not release the current block, so one remains even with no slot in use.
    EXPECT_GE(pool->GetBlockCount(), 1);
}
