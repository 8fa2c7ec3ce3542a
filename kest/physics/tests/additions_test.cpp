/*
 * Tests the Box2D additions with small worlds built by AddBox and advanced by Step. The pair
 * table, links, overlap test, overflow flag, breakable joints, mass check and damping conversion
 * are each checked on their own. CHeldJoint fixes a joint's gap by hand, so that break counts
 * depend on the number of checks and not on the solver.
 */
#include "kest/physics/additions.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

using namespace kest::physics;

namespace {

// half is the half width, so a box of half 1 spans 2 units. The world owns the body.
b2Body* AddBox(b2World& world, b2Vec2 position, float half, b2BodyType type = b2_dynamicBody)
{
    b2BodyDef def;
    def.type = type;
    def.position = position;
    b2Body* body = world.CreateBody(&def);
    b2PolygonShape box;
    box.SetAsBox(half, half);
    body->CreateFixture(&box, 1.0f);
    return body;
}

void Step(b2World& world) { world.Step(0.017f, 15, 15); }

} // namespace

TEST(PhysicsAdditions, PairTableCountsPerUnorderedPair)
{
    CPairCounterTable table;
    // Made-up addresses are enough, because the table uses pointers as keys and never reads the
    // bodies.
    b2Body* a = reinterpret_cast<b2Body*>(0x1000);
    b2Body* b = reinterpret_cast<b2Body*>(0x2000);
    b2Body* c = reinterpret_cast<b2Body*>(0x3000);
    EXPECT_TRUE(table.CanCollide(a, b));
    table.Set(a, b, false);
    // The swapped order must reach the same entry, taking the count from 1 to 2.
    table.Increment(b, a);
    EXPECT_EQ(2, table.GetCount(a, b));
    table.Decrement(a, b);
    EXPECT_FALSE(table.CanCollide(b, a)) << "forbidden twice needs two decrements";
    table.Decrement(b, a);
    // The count is already 0 here, so this second call must leave it there.
    table.Decrement(b, a);
    EXPECT_TRUE(table.CanCollide(a, b));
    EXPECT_EQ(0, table.GetCount(a, b)) << "never below 0";

    table.Increment(a, b);
    table.Increment(a, b);
    table.Set(a, b, true);
    EXPECT_TRUE(table.CanCollide(a, b)) << "one allow clears every forbid";

    table.Increment(a, c);
    table.Increment(b, c);
    // Of the three entries, a-c and b-c name c and go; a-b stays with count 0.
    table.RemoveBody(c);
    EXPECT_EQ(1u, table.GetSize()) << "only the zero entry of a, b stays";
    EXPECT_TRUE(table.CanCollide(a, c));
}

// Looks at counts and link lists only; the world is not stepped.
TEST(PhysicsAdditions, NoCollisionLinksKeepBodiesApartUntilUnlinkedAndGoWithTheirBody)
{
    CPairCounterTable table;
    CNoCollisionLinks links(table);
    b2World world(b2Vec2(0, 0));
    b2Body* a = AddBox(world, b2Vec2(0, 0), 1);
    b2Body* b = AddBox(world, b2Vec2(0.5f, 0), 1);
    b2Body* c = AddBox(world, b2Vec2(9, 0), 1);

    CNoCollisionLinks::LinkId ab = links.Link(a, b);
    CNoCollisionLinks::LinkId ab2 = links.Link(b, a);
    links.Link(a, c);
    EXPECT_EQ(2, table.GetCount(a, b));
    // Two links to b and one to c: a body linked twice is listed twice.
    EXPECT_EQ(3u, links.GetLinkedBodies(a).size());
    links.Unlink(ab);
    // The repeated id must not lower the count again, or the link ab2 would stop holding the pair.
    links.Unlink(ab);
    EXPECT_EQ(1, table.GetCount(a, b)) << "an id counts once";

    // Unlinks ab2 and the link to c, which also empties the list of c.
    links.RemoveBody(a);
    EXPECT_TRUE(links.GetLinkedBodies(c).empty());
    EXPECT_EQ(0, table.GetCount(a, c));
    links.Unlink(ab2);  // already gone with a: nothing happens
    EXPECT_EQ(0, table.GetCount(a, b));
}

TEST(PhysicsAdditions, BodiesOverlapWhenTouching)
{
    b2World world(b2Vec2(0, 0));
    b2Body* a = AddBox(world, b2Vec2(0, 0), 1, b2_staticBody);
    // Half widths of 1 put both edges at x = 1, so the boxes just touch; at 2.5 a gap of 0.5
    // remains. Static bodies make no contact with each other, so the result has to come from the
    // shapes themselves.
    b2Body* touching = AddBox(world, b2Vec2(2, 0), 1, b2_staticBody);
    b2Body* apart = AddBox(world, b2Vec2(2.5f, 0), 1, b2_staticBody);
    b2BodyDef def;
    b2Body* empty = world.CreateBody(&def);
    EXPECT_TRUE(b2BodiesOverlap(a, touching));
    EXPECT_FALSE(b2BodiesOverlap(a, apart));
    EXPECT_FALSE(b2BodiesOverlap(a, empty));
    // Without fixtures the loops never run, even for a body tested against itself.
    EXPECT_FALSE(b2BodiesOverlap(empty, empty));
}

TEST(PhysicsAdditions, ContactsReachingThePairLimitSetTheOverflowAndANewWorldClearsIt)
{
    std::unique_ptr<b2World> world = NewWorld(b2Vec2(0, 0));
    EXPECT_FALSE(b2GetPairOverflow());
    // 91 boxes in one place make 4095 pairs, one below the limit.
    for (int i = 0; i < 91; ++i) AddBox(*world, b2Vec2(0, 0), 1);
    // Contacts come into being during a step, so the count means nothing before it.
    Step(*world);
    UpdatePairOverflow(*world);
    EXPECT_EQ(4095, world->GetContactCount());
    EXPECT_FALSE(b2GetPairOverflow());
    // The boxes made 91 * 90 / 2 = 4095 pairs; a single new contact from this one is enough to
    // reach 4096.
    AddBox(*world, b2Vec2(0, 0), 1);
    Step(*world);
    UpdatePairOverflow(*world);
    EXPECT_TRUE(b2GetPairOverflow());
    std::unique_ptr<b2World> next = NewWorld(b2Vec2(0, 10));
    EXPECT_FALSE(b2GetPairOverflow());
}

namespace {

// Two static bodies hold a revolute joint's anchors a fixed gap apart.
struct CHeldJoint
{
    b2World world{b2Vec2(0, 0)};
    CBreakableJoints joints;
    b2Body* a = nullptr;
    b2Body* b = nullptr;
    b2Joint* joint = nullptr;
    std::vector<b2Joint*> broken;

    CHeldJoint(bool breakable, float gap)
    {
        // Static bodies are not moved by the solver, so the gap stays as set however hard the
        // joint pulls.
        a = AddBox(world, b2Vec2(0, 0), 0.1f, b2_staticBody);
        b = AddBox(world, b2Vec2(gap, 0), 0.1f, b2_staticBody);
        // The local anchors keep their default at each body's origin, so the distance between the
        // bodies is the gap CheckBreaks measures.
        b2RevoluteJointDef def;
        def.bodyA = a;
        def.bodyB = b;
        joint = joints.CreateRevoluteJoint(world, def, breakable);
        // The handler holds this, so the struct must stay where it was built.
        joints.SetBrokenHandler([this](b2Joint* j) { broken.push_back(j); });
    }
    void Hold(float gap) { b->SetTransform(b2Vec2(gap, 0), 0); }
    void Check()
    {
        Step(world);
        joints.CheckBreaks(world);
    }
};

} // namespace

TEST(PhysicsAdditions, BreakableJointBreaksOnTheEleventhStretchedCheckInARow)
{
    // 0.3 is above BREAK_DISTANCE, so each check adds one.
    CHeldJoint held(true, 0.3f);
    for (int i = 0; i < 10; ++i) held.Check();
    EXPECT_EQ(1, held.world.GetJointCount());
    EXPECT_EQ(10, held.joints.GetStretchCount(held.joint));
    EXPECT_FALSE(held.joints.HasBrokenJointMark(held.a));
    held.Check();
    EXPECT_EQ(0, held.world.GetJointCount());
    ASSERT_EQ(1u, held.broken.size());
    // Compares addresses only; the joint itself is already destroyed.
    EXPECT_EQ(held.joint, held.broken[0]);
    EXPECT_TRUE(held.joints.HasBrokenJointMark(held.a));
    EXPECT_TRUE(held.joints.HasBrokenJointMark(held.b));
}

TEST(PhysicsAdditions, AShortGapResetsTheCountAndUnbreakableOrCloseJointsHold)
{
    CHeldJoint interrupted(true, 0.3f);
    for (int i = 0; i < 10; ++i) interrupted.Check();
    // 0.2 is below BREAK_DISTANCE, so the next check sets the count from 10 back to 0.
    interrupted.Hold(0.2f);
    interrupted.Check();
    EXPECT_EQ(0, interrupted.joints.GetStretchCount(interrupted.joint));
    interrupted.Hold(0.3f);
    // Twenty stretched checks in all, but never eleven in a row, so the joint holds.
    for (int i = 0; i < 10; ++i) interrupted.Check();
    EXPECT_EQ(1, interrupted.world.GetJointCount());

    CHeldJoint close(true, 0.2f);
    // Has no entry to count with, so even a gap of 5 never breaks it.
    CHeldJoint unbreakable(false, 5.0f);
    for (int i = 0; i < 50; ++i) {
        close.Check();
        unbreakable.Check();
    }
    EXPECT_EQ(1, close.world.GetJointCount());
    EXPECT_EQ(1, unbreakable.world.GetJointCount());
    EXPECT_TRUE(close.broken.empty() && unbreakable.broken.empty());
}

TEST(PhysicsAdditions, MassCheckSkipsAShapeThatWouldLeaveNoInertia)
{
    // A tiny triangle far from the body origin: its inertia about the centre
    // of mass is lost in float rounding, and Box2D would abort on it.
    b2PolygonShape tiny;
    // Legs of 0.015 make a valid polygon, but its distance of about 57 from the origin swamps its
    // own inertia.
    b2Vec2 far[3] = {b2Vec2(40, 40), b2Vec2(40.015f, 40), b2Vec2(40, 40.015f)};
    tiny.Set(far, 3);
    b2PolygonShape box;
    box.SetAsBox(1, 1);
    b2FixtureDef tinyDef, boxDef;
    tinyDef.shape = &tiny;
    tinyDef.density = 1;
    boxDef.shape = &box;
    boxDef.density = 1;
    // The refused triangle leaves the sums empty, so the box is judged as if it came first.
    EXPECT_EQ((std::vector<bool>{false, true}), CheckMassUpdates({&tinyDef, &boxDef}, true));
    // A body that isn't dynamic skips the check, so the same triangle is allowed.
    EXPECT_EQ((std::vector<bool>{true, true}), CheckMassUpdates({&tinyDef, &boxDef}, false));
    EXPECT_EQ((std::vector<bool>{true}), CheckMassUpdates({&boxDef}, true));
}

// The game's damping factor survives the way through Box2D's coefficient;
// out-of-range and non-numbers are clamped, full damping stops a body.
TEST(Damping, FactorAndCoefficientRoundTrip)
{
    const float h = 0.017f;
    for (float d : {0.0f, 0.05f, 0.5f, 0.9f, 0.999f})
        EXPECT_NEAR(d, DampingFromCoefficient(DampingToCoefficient(d, h), h), 1e-4f) << d;
    // 0.5 / (0.5 * 0.016) = 62.5.
    EXPECT_FLOAT_EQ(62.5f, DampingToCoefficient(0.5f, 0.016f));
    // One step of h keeps 1 - d of the velocity.
    EXPECT_NEAR(0.8f, 1 / (1 + h * DampingToCoefficient(0.2f, h)), 1e-5f);
    EXPECT_EQ(0.0f, DampingToCoefficient(-3.0f, h));
    EXPECT_EQ(0.0f, DampingToCoefficient(std::nanf(""), h));
    EXPECT_EQ(1.0f, DampingFromCoefficient(DampingToCoefficient(7.0f, h), h));
    // Full damping gives 1e6 * 0.017 = 17000, which leaves about 1/17001 of the velocity after a
    // step.
    EXPECT_GT(DampingToCoefficient(1.0f, h) * h, 1000.0f);
}

// A factor a level gives comes back exactly, so saving a level never moves
// it: every factor of two decimals, and long ones come back as a factor of
// the same coefficient (the next save writes the same).
TEST(Damping, FactorsComeBackExactly)
{
    const float h = 0.017f;
    for (int hundredths = 0; hundredths <= 100; ++hundredths) {
        // Parsing text gives the same float a reader of "0.07" would get, which computing
        // hundredths / 100 need not show.
        const float d = std::strtof(("0." + std::string(hundredths < 10 ? "0" : "") + std::to_string(hundredths)).c_str(), nullptr);
        // At 100 the text would be "0.100", so 1 is put in by hand.
        const float factor = hundredths == 100 ? 1.0f : d;
        EXPECT_EQ(factor, DampingFromCoefficient(DampingToCoefficient(factor, h), h)) << factor;
    }
    // The first lies just above 0.11 and may come back as a shorter neighbour, so the coefficient
    // is compared instead of the factor.
    for (float d : {0.110000014f, 0.123456789f, 3e-5f, 0.99991f}) {
        const float c = DampingToCoefficient(d, h);
        const float back = DampingFromCoefficient(c, h);
        EXPECT_EQ(c, DampingToCoefficient(back, h)) << d;
        // A factor that has come back once must no longer change on the next trip.
        EXPECT_EQ(back, DampingFromCoefficient(DampingToCoefficient(back, h), h)) << d;
    }
}
