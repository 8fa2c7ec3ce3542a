/*
 * Checks how the two singleton templates manage their instance pointer: CCounted numbers its
 * instances, so a rebuilt one can be told from the deleted one, and CNested counts destructor
 * calls to show how many instances were thrown away.
 */
#include "kest/designpatterns/singleton.h"

#include <gtest/gtest.h>

namespace {

struct CCounted : public kest::CStaticSingleton<CCounted>
{
    static inline int ourBuilt = 0;
    int myId;
    CCounted() : myId(++ourBuilt) {}
};

struct CNested;
struct CNested : public kest::CSingleton<CNested>
{
    static inline int ourDeleted = 0;
    // Cleared before the nested accessor call; if it stayed set, each construction would start
    // another without end.
    static inline bool ourReenter = true;
    CNested()
    {
        // A constructor that reaches its own accessor makes a second instance.
        if (ourReenter) { ourReenter = false; GetSingletonPtr(); }
    }
    ~CNested() override { ++ourDeleted; }
};

} // namespace

TEST(StaticSingleton, SameObjectUntilDeleted)
{
    CCounted* first = CCounted::GetSingletonPtr();
    EXPECT_EQ(first, CCounted::GetSingletonPtr());
    int id = first->myId;
    CCounted::Delete();
    EXPECT_FALSE(CCounted::Exists());
    CCounted* second = CCounted::GetSingletonPtr();
    EXPECT_EQ(second->myId, id + 1);
    // Deleting directly also clears the pointer.
    delete second;
    EXPECT_FALSE(CCounted::Exists());
}

TEST(Singleton, InstanceMadeDuringConstructionIsReplaced)
{
    CNested* outer = CNested::GetSingletonPtr();
    // One deletion: the inner instance, dropped when the outer one was stored.
    EXPECT_EQ(CNested::ourDeleted, 1);
    EXPECT_EQ(outer, CNested::GetSingletonPtr());
}
