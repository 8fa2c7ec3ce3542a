/*
 * Checks handle counting, deletion and use on several threads by watching two things: how many
 * cells a registry holds for an address, and static counters raised by destructors and a deleter.
 * The counters outlive the objects, so a test can ask about an object after it is gone. The
 * fixture sets them back before each test, while the registries live on through the whole run.
 * Addresses of deleted objects serve only for lookup and comparison.
 */
#include "kest/utils/smartptr/smartptr.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct CCounted
{
    static std::atomic<int> deleted;  // deleted on several threads below
    explicit CCounted(int v = 0) : value(v) {}
    virtual ~CCounted() { ++deleted; }
    int value;
};
std::atomic<int> CCounted::deleted{0};

// An object that holds further handles of its own type.
struct CNode
{
    static int deleted;
    ~CNode() { ++deleted; }
    CSmartPtr<CNode> child;
};
int CNode::deleted = 0;

// As second template argument this selects a registry of its own, so Handles does not see these
// handles. The manager makes a fresh deleter for each deletion, which is why the records are
// static.
struct CCountingDeletor
{
    static int calls;
    static CCounted* last;
    void operator()(CCounted* p) const
    {
        ++calls;
        last = p;
        delete p;
    }
};
int CCountingDeletor::calls = 0;
CCounted* CCountingDeletor::last = nullptr;

typedef kest::CSmartPtrManager<CCounted> CountedManager;

int Handles(CCounted* p) { return CountedManager::GetSingletonPtr()->GetHandleCount(p); }

class SmartPtrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCounted::deleted = 0;
        CNode::deleted = 0;
        CCountingDeletor::calls = 0;
    }
};

} // namespace

TEST_F(SmartPtrTest, IndependentHandlesFromOneRawPointerShareTheObject)
{
    CCounted* raw = new CCounted(3);
    auto* first = new CSmartPtr<CCounted>(raw);
    {
        CSmartPtr<CCounted> second(raw);
        EXPECT_EQ(Handles(raw), 2);
        delete first;
        EXPECT_EQ(CCounted::deleted, 0);
        EXPECT_EQ(second->value, 3);
    }
    EXPECT_EQ(CCounted::deleted, 1);
    EXPECT_FALSE(CountedManager::GetSingletonPtr()->IsRegistered(raw));
}

TEST_F(SmartPtrTest, NullHandleIsRegisteredUnderNullAndDeletesNothing)
{
    // The registry is shared by the whole process, so null handles are counted as a difference
    // from this start.
    const int nullsBefore = Handles(nullptr);
    {
        CSmartPtr<CCounted> empty;
        CSmartPtr<CCounted> alsoEmpty(nullptr);
        EXPECT_FALSE(empty.IsValid());
        EXPECT_TRUE(empty.IsNull());
        EXPECT_EQ(empty.Get(), nullptr);
        EXPECT_EQ(Handles(nullptr), nullsBefore + 2);
        empty = alsoEmpty;  // both null: nothing happens
        EXPECT_EQ(Handles(nullptr), nullsBefore + 2);
    }
    EXPECT_EQ(Handles(nullptr), nullsBefore);
    EXPECT_EQ(CCounted::deleted, 0);
}

TEST_F(SmartPtrTest, CopiesShareAndTheLastOneDeletesWhateverTheOrder)
{
    // Order 0 drops the cells first to last, order 1 takes the middle one first; c stays to the
    // end in both.
    for (int order = 0; order < 2; ++order) {
        CCounted::deleted = 0;
        auto* a = new CSmartPtr<CCounted>(new CCounted);
        auto* b = new CSmartPtr<CCounted>(*a);
        CSmartPtr<CCounted>* c = nullptr;
        c = new CSmartPtr<CCounted>(*b);
        EXPECT_EQ(Handles(a->Get()), 3);
        EXPECT_TRUE(*a == *c);
        if (order == 0) {
            delete a;
            delete b;
        } else {
            delete b;
            delete a;
        }
        EXPECT_EQ(CCounted::deleted, 0);
        delete c;
        EXPECT_EQ(CCounted::deleted, 1) << order;
    }
}

TEST_F(SmartPtrTest, AssigningTheSameObjectChangesNothing)
{
    CSmartPtr<CCounted> a(new CCounted);
    CSmartPtr<CCounted> b(a);
    CCounted* raw = a.Get();
    // Each of these three assignments finds the address already held and returns before a cell is
    // made, so the count stays at 2.
    a = a;
    a = b;
    a = raw;
    EXPECT_EQ(a.Get(), raw);
    EXPECT_EQ(Handles(raw), 2);
    EXPECT_EQ(CCounted::deleted, 0);
}

TEST_F(SmartPtrTest, AssigningANewObjectToTheOnlyHandleDeletesTheOldOne)
{
    CSmartPtr<CCounted> a(new CCounted(1));
    CCounted* old = a.Get();
    a = new CCounted(2);
    EXPECT_EQ(CCounted::deleted, 1);
    EXPECT_EQ(a->value, 2);
    EXPECT_FALSE(CountedManager::GetSingletonPtr()->IsRegistered(old));

    CSmartPtr<CCounted> other(new CCounted(5));
    a = other;  // the second object goes, the third is shared
    EXPECT_EQ(CCounted::deleted, 2);
    EXPECT_EQ(Handles(other.Get()), 2);

    // Takes the third object's count from 2 to 1; only the next line deletes it.
    other = nullptr;
    a = nullptr;
    EXPECT_EQ(CCounted::deleted, 3);
    EXPECT_TRUE(a.IsNull());
}

TEST_F(SmartPtrTest, AssigningFromAHandleThatTheOldObjectOwns)
{
    CSmartPtr<CNode> head(new CNode);
    head->child = new CNode;
    head->child->child = new CNode;
    CNode* second = head->child.Get();

    // The second node gets a new cell before the old head goes, so it has 2 handles for a moment
    // and keeps 1.
    head = head->child;  // the old head dies and with it the handle read here
    EXPECT_EQ(CNode::deleted, 1);
    EXPECT_EQ(head.Get(), second);
    ASSERT_TRUE(head->child.IsValid());

    head = nullptr;  // deleting a node releases handles of the same type
    EXPECT_EQ(CNode::deleted, 3);
}

TEST_F(SmartPtrTest, DeleterRunsOnceWithTheObject)
{
    CCounted* raw = new CCounted;
    {
        CSmartPtr<CCounted, CCountingDeletor> a(raw);
        CSmartPtr<CCounted, CCountingDeletor> b(raw);
        CSmartPtr<CCounted, CCountingDeletor> c(a);
    }
    EXPECT_EQ(CCountingDeletor::calls, 1);
    EXPECT_EQ(CCountingDeletor::last, raw);
    EXPECT_EQ(CCounted::deleted, 1);
}

TEST_F(SmartPtrTest, HandleBeyondTheFirstTenThousandIsStillReleased)
{
    CCounted* raw = new CCounted;
    {
        std::vector<CSmartPtr<CCounted>> handles;
        // Growth would copy the handles into new storage, registering new cells and changing their
        // order in the list.
        handles.reserve(10002);
        for (int i = 0; i < 10002; ++i) handles.emplace_back(raw);
        // Release one that stands beyond the first 10000 cells of the list.
        handles.erase(handles.begin() + 10001);
        EXPECT_EQ(Handles(raw), 10001);
        // The vector closes the gap by assigning later handles forward, which does nothing here as
        // all hold raw, then destroys the two at its end: 10001 - 2 = 9999.
        handles.erase(handles.begin(), handles.begin() + 2);
        EXPECT_EQ(Handles(raw), 9999);
        EXPECT_EQ(CCounted::deleted, 0);
    }
    EXPECT_EQ(CCounted::deleted, 1);
    EXPECT_EQ(Handles(raw), 0);
}

TEST_F(SmartPtrTest, HandlesOfOneTypeOnSeveralThreads)
{
    // Makes sure the registry exists before the workers start, and keeps raw alive while they
    // build handles from it.
    CSmartPtr<CCounted> shared(new CCounted);
    CCounted* raw = shared.Get();
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([raw] {
            for (int i = 0; i < 2000; ++i) {
                CSmartPtr<CCounted> a(raw);
                CSmartPtr<CCounted> b(new CCounted);
                CSmartPtr<CCounted> c(a);
                // The new object loses its only handle here, so each round deletes exactly one
                // object: 4 * 2000 in all.
                b = c;
            }
        });
    }
    for (std::thread& w : workers) w.join();
    EXPECT_EQ(Handles(raw), 1);
    EXPECT_EQ(CCounted::deleted, 4 * 2000);
    shared = nullptr;
    EXPECT_EQ(CCounted::deleted, 4 * 2000 + 1);
}
