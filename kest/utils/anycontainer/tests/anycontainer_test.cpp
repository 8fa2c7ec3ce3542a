/*
 * Checks that a value box handed from container to container is deleted exactly once and that the
 * process-wide released list ends as it began. CCounted makes boxes countable: building one adds
 * to a counter and destroying one subtracts. The fixture takes its baseline before a test and
 * compares both counts afterwards, once the test's local containers are gone. On top of that, the
 * tests cover text forms, casts, hand-over by copy, assignment and swap, container growth and use
 * from several threads.
 */
#include "kest/utils/anycontainer/anycontainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

using namespace kest;

namespace {

// Counts its live instances, so every value box shows up in the count.
struct CCounted
{
    // Atomic because the thread test builds and destroys instances on four workers at once.
    static std::atomic<int> alive;
    explicit CCounted(int i) : id(i) { ++alive; }
    // Copies must count too, since a box holds a copy of the value it was built from. The
    // temporary passed in by Counted goes away again, which leaves one instance for each box.
    CCounted(const CCounted& other) : id(other.id) { ++alive; }
    ~CCounted() { --alive; }
    CCounted& operator=(const CCounted&) = default;
    int id;
};
std::atomic<int> CCounted::alive{0};

// This operator makes CIsPrintable true for CCounted, so MakeWith picks the printing reference and
// a container of CCounted(1) reads "counted1".
std::ostream& operator<<(std::ostream& out, const CCounted& c) { return out << "counted" << c.id; }

class AnyContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CCounted::alive = 0;
        // The list is shared by the whole process and may already have entries, so the tests
        // compare against this baseline and not against zero.
        releasedBefore = CAnyContainer::GetReleasedCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(CCounted::alive, 0);
        // A higher count would mean that a destroyed container left its address behind, where a
        // later container at the same address could be taken for a released one.
        EXPECT_EQ(CAnyContainer::GetReleasedCount(), releasedBefore);
    }
    CAnyContainer Counted(int id) { return CAnyContainer::MakeWith(CCounted(id)); }

    int releasedBefore = 0;
};

} // namespace

TEST_F(AnyContainerTest, DefaultContainerHoldsNothingAndIsReleased)
{
    CAnyContainer empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.ToString(), "");
    EXPECT_EQ(empty.GetTypeName(), "");
    EXPECT_TRUE(empty.GetTypeInfo() == typeid(void));
    EXPECT_TRUE(empty.IsReleased());
    EXPECT_EQ(CAnyContainerCast<std::string>(empty), "");
    EXPECT_EQ(CAnyContainerCast<int>(empty), 0);
    // The extra entry is the empty container itself. The casts above take it by reference and so
    // add none.
    EXPECT_EQ(CAnyContainer::GetReleasedCount(), releasedBefore + 1);

    empty = 5;  // takes it off the list; the destructor then deletes the box
    EXPECT_FALSE(empty.IsReleased());
    EXPECT_FALSE(empty.IsEmpty());
    EXPECT_EQ(CAnyContainer::GetReleasedCount(), releasedBefore);
    // The container now owns its int box, so this assignment deletes that box before it makes the
    // one for the text.
    empty = std::string("text");
    EXPECT_EQ(empty.ToString(), "text");
}

TEST_F(AnyContainerTest, TextFormsAndTypes)
{
    struct Case { CAnyContainer value; const char* text; const std::type_info& type; };
    // Each container is built directly in its array element, without a hand-over, so the elements
    // own their values. The colour expects an empty text because its printer is the dummy kind.
    const Case cases[] = {
        {CAnyContainer(-42), "-42", typeid(int)},
        {CAnyContainer(7u), "7", typeid(unsigned int)},
        {CAnyContainer(true), "1", typeid(bool)},
        {CAnyContainer(false), "0", typeid(bool)},
        // A float's text reads back as the same float.
        {CAnyContainer(0.1234567f), "0.1234567", typeid(float)},
        {CAnyContainer(1234567.0f), "1234567", typeid(float)},
        {CAnyContainer(0.5f), "0.5", typeid(float)},
        {CAnyContainer(std::string(" a b ")), " a b ", typeid(std::string)},
        {CAnyContainer("literal"), "literal", typeid(std::string)},  // not a bool
        {CAnyContainer(CColor<unsigned char>(1, 2, 3, 4)), "", typeid(CColor<unsigned char>)},
    };
    // By reference, because a copy would take the value over and delete it at the end of the
    // round, leaving the array element with nothing it may read.
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.ToString(), c.text);
        EXPECT_TRUE(c.value.GetTypeInfo() == c.type) << c.text;
        EXPECT_EQ(c.value.GetTypeName(), c.type.name());
        std::ostringstream out;
        out << c.value;
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST_F(AnyContainerTest, CastsReadTheHeldValueOrTheText)
{
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(std::string("12abc"))), 12);
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(std::string(" 7"))), 7);
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(std::string("abc"))), 0);   // no int
    // A float is not an int, so the cast goes through the text "2.5", and reading an int stops at
    // the point.
    EXPECT_EQ(CAnyContainerCast<int>(CAnyContainer(2.5f)), 2);
    EXPECT_EQ(CAnyContainerCast<std::string>(CAnyContainer(2.5f)), "2.5");
    EXPECT_EQ(CAnyContainerCast<std::string>(CAnyContainer(true)), "1");
    EXPECT_TRUE(CAnyContainerCast<bool>(CAnyContainer(1)));
    EXPECT_FALSE(CAnyContainerCast<bool>(CAnyContainer(5)));  // fails: value-initialised
    EXPECT_FALSE(CAnyContainerCast<bool>(CAnyContainer(std::string("true"))));
    EXPECT_EQ(CAnyContainerCast<unsigned int>(CAnyContainer(9)), 9u);
    EXPECT_EQ(CAnyContainerCast<long>(CAnyContainer(-9)), -9L);
    EXPECT_EQ(CAnyContainerCast<short>(CAnyContainer(std::string("12 34"))), 12);
    EXPECT_DOUBLE_EQ(CAnyContainerCast<double>(CAnyContainer(0.5f)), 0.5);
    EXPECT_FLOAT_EQ(CAnyContainerCast<float>(CAnyContainer(std::string("1e3x"))), 1000.0f);
    // The held type matches exactly, so the string comes back with its blanks. Reading it from a
    // stream would have given only "whole".
    EXPECT_EQ(CAnyContainerCast<std::string>(CAnyContainer(std::string(" whole text "))),
              " whole text ");

    const CAnyContainer colour(CColor<unsigned char>(9, 8, 7, 6));
    // The colour's text is empty, so no int can be read, while the cast to its own type below
    // bypasses the text.
    EXPECT_EQ(CAnyContainerCast<int>(colour), 0);
    EXPECT_TRUE(CAnyContainerCast<CColor<unsigned char>>(colour) ==
                CColor<unsigned char>(9, 8, 7, 6));
}

TEST_F(AnyContainerTest, CopyHandsTheValueOverAndTheSourceStillReadsIt)
{
    // Order 0 destroys the released source first, order 1 the owner first.
    for (int order = 0; order < 2; ++order) {
        auto first = std::make_unique<CAnyContainer>(Counted(1));
        EXPECT_EQ(CCounted::alive, 1);
        auto second = std::make_unique<CAnyContainer>(*first);
        EXPECT_TRUE(first->IsReleased());
        EXPECT_FALSE(second->IsReleased());
        EXPECT_EQ(first->ToString(), "counted1");
        EXPECT_EQ(second->ToString(), "counted1");
        EXPECT_EQ(CCounted::alive, 1);
        if (order == 0) {
            first.reset();
            EXPECT_EQ(CCounted::alive, 1);
            second.reset();
        } else {
            second.reset();  // the owner takes the box with it
            EXPECT_EQ(CCounted::alive, 0);
            // Its box is already gone, but the container is on the released list, so its
            // destructor removes the entry and deletes nothing.
            first.reset();
        }
        EXPECT_EQ(CCounted::alive, 0) << order;
    }
}

TEST_F(AnyContainerTest, CopyOfAReleasedContainerOwnsNothingInAnyDestructionOrder)
{
    // Must start sorted: next_permutation returns false after the last order, so the loop covers
    // all six.
    int orders[] = {0, 1, 2};
    do {
        std::unique_ptr<CAnyContainer> c[3];
        c[0] = std::make_unique<CAnyContainer>(Counted(3));
        c[1] = std::make_unique<CAnyContainer>(*c[0]);  // the owner
        c[2] = std::make_unique<CAnyContainer>(*c[0]);  // copy of the released one
        EXPECT_TRUE(c[2]->IsReleased());
        EXPECT_EQ(c[2]->ToString(), "counted3");
        for (int i : orders) {
            c[i].reset();
            // Only the owner's end may delete the box, so the count follows c[1] whatever has
            // become of the other two.
            EXPECT_EQ(CCounted::alive, c[1] ? 1 : 0);
        }
    } while (std::next_permutation(orders, orders + 3));
}

TEST_F(AnyContainerTest, AssignmentChains)
{
    CAnyContainer a = Counted(1);
    CAnyContainer b = Counted(2);
    CAnyContainer c;
    c = b = a;  // b's own box goes; the value of a ends with c
    EXPECT_EQ(CCounted::alive, 1);
    EXPECT_TRUE(a.IsReleased());
    EXPECT_TRUE(b.IsReleased());
    EXPECT_FALSE(c.IsReleased());
    EXPECT_EQ(a.ToString(), "counted1");

    c = c;  // itself
    // Both hold the same box and c owns it, so the assignment returns early. Giving up c's content
    // first would delete the box that a still points to.
    c = a;  // a reader of c's own value: nothing changes
    EXPECT_EQ(c.ToString(), "counted1");
    EXPECT_FALSE(c.IsReleased());
    EXPECT_EQ(CCounted::alive, 1);

    // The box is the same again, but here the target is released, so the early return does not
    // apply: a leaves the list and c goes on it.
    a = c;  // the reader takes the value back over
    EXPECT_FALSE(a.IsReleased());
    EXPECT_TRUE(c.IsReleased());
    // Being released, b just drops its old pointer. The box stays alive for a, as the check two
    // lines down shows.
    b = 4;
    c = std::string("x");
    EXPECT_EQ(a.ToString(), "counted1");
    a = Counted(5);  // the old box goes, the new one is a's
    EXPECT_EQ(CCounted::alive, 1);
    EXPECT_EQ(a.ToString(), "counted5");
}

TEST_F(AnyContainerTest, SwapThroughATemporaryKeepsBothValues)
{
    CAnyContainer a = Counted(1);
    CAnyContainer b = Counted(2);
    // CAnyContainer has no move operations, so std::swap makes three hand-overs by copy: a to the
    // temporary, b to a, the temporary to b. The temporary ends released and deletes nothing.
    std::swap(a, b);
    EXPECT_EQ(a.ToString(), "counted2");
    EXPECT_EQ(b.ToString(), "counted1");
    EXPECT_FALSE(a.IsReleased());
    EXPECT_FALSE(b.IsReleased());
    EXPECT_EQ(CCounted::alive, 2);
}

TEST_F(AnyContainerTest, AssigningAValueReadFromTheContainerItself)
{
    CAnyContainer c(std::string("keep me"));
    // The argument refers into the box that the assignment deletes. It works because AssignValue
    // takes its own copy first.
    c = *c.GetValuePtr<std::string>();
    EXPECT_EQ(c.ToString(), "keep me");
    c = 3;
    c = *c.GetValuePtr<int>();
    EXPECT_EQ(c.ToString(), "3");
}

TEST_F(AnyContainerTest, GrowingVectorsAndMapInsertsDeleteEveryBoxOnce)
{
    {
        std::vector<CAnyContainer> values;
        for (int i = 0; i < 100; ++i) values.push_back(Counted(i));
        // Erasing assigns each later element to the one before it. Element 10 deletes its box and
        // takes over that of 11, and so on, so from index 10 on, element i reads i + 1.
        values.erase(values.begin() + 10);
        EXPECT_EQ(CCounted::alive, 99);
        for (int i = 0; i < 99; ++i)
            EXPECT_EQ(values[static_cast<size_t>(i)].ToString(),
                      "counted" + std::to_string(i < 10 ? i : i + 1));

        std::map<std::string, CAnyContainer> attributes;
        attributes.insert(std::make_pair(std::string("w"), CAnyContainer(640)));
        attributes.emplace("name", CAnyContainer(std::string("menu")));
        // The index operator first inserts an empty, released container, and the assignment then
        // makes it the owner.
        attributes["c"] = Counted(7);
        EXPECT_EQ(CAnyContainerCast<int>(attributes.at("w")), 640);
        EXPECT_EQ(attributes.at("name").ToString(), "menu");
        EXPECT_EQ(CCounted::alive, 100);
    }
    EXPECT_EQ(CCounted::alive, 0);
}

TEST_F(AnyContainerTest, ReleasedListStaysConsistentAcrossThreads)
{
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // Captures t by value, since the loop goes on changing it while the worker runs.
        workers.emplace_back([t] {
            for (int i = 0; i < 3000; ++i) {
                CAnyContainer empty;
                CAnyContainer value(t);
                value = CAnyContainer::MakeWith(CCounted(i));
                std::vector<CAnyContainer> grown;
                grown.push_back(value);
                grown.push_back(empty);
                grown.push_back(CAnyContainer(i));
                // Takes the int box over from the last element. Locals end in reverse order, so
                // grown goes first, then value, whose box went with grown, and empty deletes the
                // int box last.
                empty = grown.back();
            }
        });
    }
    // Destroying a thread that is still joinable ends the program, and the fixture may only
    // compare its counts once the workers are done.
    for (std::thread& w : workers) w.join();
}
