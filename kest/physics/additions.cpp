/*
 * Adds game rules around a Box2D world: a cap on contact pairs, pairs of bodies that must not
 * collide, revolute joints that break, a mass check and a damping conversion. CNoCollisionLinks
 * raises and lowers counts in a CPairCounterTable it holds by reference, and CanCollide reads
 * those counts. UpdatePairOverflow and CheckBreaks belong after a world step. The overflow flag is
 * shared by the whole program and outlives a world, so NewWorld resets it.
 */
#include "kest/physics/additions.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace kest {
namespace physics {

namespace {
bool theirPairOverflow = false;
} // namespace

bool b2GetPairOverflow() { return theirPairOverflow; }
void b2SetPairOverflow(bool overflow) { theirPairOverflow = overflow; }

std::unique_ptr<b2World> NewWorld(const b2Vec2& gravity)
{
    b2SetPairOverflow(false);
    std::unique_ptr<b2World> world(new b2World(gravity));
    world->SetAllowSleeping(true);
    return world;
}

namespace {

class COverlapCounter : public b2QueryCallback
{
public:
    COverlapCounter(const b2Body* body, const b2AABB& box, int limit) : myBody(body), myBox(box), myLimit(limit) {}
    // Returning true lets the query go on, so skipped fixtures return true as well; false ends it
    // once the limit is reached.
    bool ReportFixture(b2Fixture* fixture) override
    {
        const b2Body* other = fixture->GetBody();
        if (other == myBody) return true;
        // Box2D makes no contact between two bodies of which neither is dynamic.
        if (myBody->GetType() != b2_dynamicBody && other->GetType() != b2_dynamicBody) return true;
        for (int32 i = 0; i < fixture->GetShape()->GetChildCount(); ++i)
            if (b2TestOverlap(fixture->GetAABB(i), myBox)) {
                // The tree query works on enlarged boxes, so a hit counts only when the fixture's
                // own box overlaps too. The break keeps one report from counting twice.
                ++count;
                break;
            }
        return count < myLimit;
    }
    int count = 0;

private:
    const b2Body* myBody;
    b2AABB myBox;
    int myLimit;
};

} // namespace

int CountOverlappingPairs(const b2World& world, const b2Body* body, int limit)
{
    // A disabled body has no broad-phase proxies, so GetAABB below would have no box to return.
    if (!body || !body->IsEnabled() || limit <= 0) return 0;
    int count = 0;
    for (const b2Fixture* fixture = body->GetFixtureList(); fixture && count < limit; fixture = fixture->GetNext())
        for (int32 i = 0; i < fixture->GetShape()->GetChildCount() && count < limit; ++i) {
            // Each child gets only what is left of the limit, so the sum can't pass it: with limit
            // 5 and 3 found by the first child, the second stops at 2.
            COverlapCounter counter(body, fixture->GetAABB(i), limit - count);
            world.QueryAABB(&counter, fixture->GetAABB(i));
            count += counter.count;
        }
    return count;
}

void UpdatePairOverflow(const b2World& world)
{
    // Only ever raises the flag; a later drop in contacts does not clear it.
    if (world.GetContactCount() >= MAX_PAIRS) b2SetPairOverflow(true);
}

// Tests the exact shapes of each pair of children and stops at the first hit. It needs no contact,
// so it also works for two static bodies and before a step.
bool b2BodiesOverlap(const b2Body* a, const b2Body* b)
{
    if (!a || !b) return false;
    const b2Transform& xfA = a->GetTransform();
    const b2Transform& xfB = b->GetTransform();
    for (const b2Fixture* fa = a->GetFixtureList(); fa; fa = fa->GetNext())
        for (const b2Fixture* fb = b->GetFixtureList(); fb; fb = fb->GetNext())
            for (int32 i = 0; i < fa->GetShape()->GetChildCount(); ++i)
                for (int32 j = 0; j < fb->GetShape()->GetChildCount(); ++j)
                    if (b2TestOverlap(fa->GetShape(), i, fb->GetShape(), j, xfA, xfB)) return true;
    return false;
}

void RefilterBody(b2Body* body)
{
    if (!body) return;
    for (b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
}

// --- pair counter table ------------------------------------------------------

void CPairCounterTable::Increment(const b2Body* a, const b2Body* b)
{
    std::uint16_t& count = myCounts[Key(a, b)];
    // Stops at 0xFFFF, since wrapping round to 0 would let a forbidden pair collide.
    if (count < 0xFFFF) ++count;
}

void CPairCounterTable::Decrement(const b2Body* a, const b2Body* b)
{
    auto it = myCounts.find(Key(a, b));
    // An entry that reaches 0 stays in the map, so GetSize still counts it.
    if (it != myCounts.end() && it->second > 0) --it->second;
}

void CPairCounterTable::Set(const b2Body* a, const b2Body* b, bool allow)
{
    // One allow wipes all earlier forbids, from links too: a count of 3 becomes 0, and later
    // Decrement calls stop there.
    if (allow)
        myCounts[Key(a, b)] = 0;
    else
        Increment(a, b);
}

int CPairCounterTable::GetCount(const b2Body* a, const b2Body* b) const
{
    auto it = myCounts.find(Key(a, b));
    return it == myCounts.end() ? 0 : it->second;
}

// Scans the whole table, as the hash can't be searched by one body. A later body allocated at the
// same address would otherwise inherit these counts.
void CPairCounterTable::RemoveBody(const b2Body* body)
{
    std::uintptr_t id = reinterpret_cast<std::uintptr_t>(body);
    for (auto it = myCounts.begin(); it != myCounts.end();) {
        if (it->first.high == id || it->first.low == id)
            it = myCounts.erase(it);
        else
            ++it;
    }
}

// --- no-collision links --------------------------------------------------------

CNoCollisionLinks::LinkId CNoCollisionLinks::Link(b2Body* a, b2Body* b)
{
    LinkId id = myNextId++;
    myLinks[id] = CLink{a, b};
    myByBody[a].push_back(id);
    // A body linked to itself is listed once, so GetLinkedBodies returns it once for that link.
    if (b != a) myByBody[b].push_back(id);
    myTable.Increment(a, b);
    // A contact made before the count went up would keep colliding until the filter is asked
    // again.
    RefilterBody(a);
    RefilterBody(b);
    return id;
}

void CNoCollisionLinks::Unlink(LinkId id)
{
    auto it = myLinks.find(id);
    if (it == myLinks.end()) return;
    // A copy, because erasing the entry ends the life of what the iterator points to.
    CLink link = it->second;
    myLinks.erase(it);
    for (const b2Body* body : {static_cast<const b2Body*>(link.a), static_cast<const b2Body*>(link.b)}) {
        auto list = myByBody.find(body);
        if (list == myByBody.end()) continue;
        list->second.erase(std::remove(list->second.begin(), list->second.end(), id), list->second.end());
        // Empty lists are dropped, so myByBody holds only bodies that still have links.
        if (list->second.empty()) myByBody.erase(list);
    }
    myTable.Decrement(link.a, link.b);
}

void CNoCollisionLinks::RemoveBody(const b2Body* body)
{
    auto list = myByBody.find(body);
    if (list == myByBody.end()) return;
    // A copy, because Unlink shrinks this list and finally erases it.
    std::vector<LinkId> ids = list->second;
    for (LinkId id : ids) Unlink(id);
}

std::vector<b2Body*> CNoCollisionLinks::GetLinkedBodies(const b2Body* body) const
{
    std::vector<b2Body*> bodies;
    auto list = myByBody.find(body);
    if (list == myByBody.end()) return bodies;
    for (LinkId id : list->second) {
        const CLink& link = myLinks.at(id);
        bodies.push_back(link.a == body ? link.b : link.a);
    }
    return bodies;
}

void CNoCollisionLinks::Clear()
{
    // myNextId runs on, so an id from before Clear can't match a later link.
    myLinks.clear();
    myByBody.clear();
}

// --- breakable revolute joints -----------------------------------------------------

b2RevoluteJoint* CBreakableJoints::CreateRevoluteJoint(b2World& world, const b2RevoluteJointDef& def, bool breakable)
{
    if (world.IsLocked()) return nullptr;
    b2RevoluteJoint* joint = static_cast<b2RevoluteJoint*>(world.CreateJoint(&def));
    // An entry in myStates is what makes a joint breakable; other joints get none.
    if (joint && breakable) myStates[joint] = 0;
    return joint;
}

int CBreakableJoints::GetStretchCount(const b2Joint* joint) const
{
    auto it = myStates.find(joint);
    return it == myStates.end() ? 0 : it->second;
}

void CBreakableJoints::CheckBreaks(b2World& world)
{
    if (myStates.empty() || world.IsLocked()) return;
    std::vector<b2Joint*> broken;
    for (b2Joint* joint = world.GetJointList(); joint; joint = joint->GetNext()) {
        auto it = myStates.find(joint);
        if (it == myStates.end()) continue;
        float gap = b2Distance(joint->GetAnchorA(), joint->GetAnchorB());
        // Written as a negation so that a gap that is not a number also resets the count, as does
        // one of exactly BREAK_DISTANCE.
        if (!(gap > BREAK_DISTANCE)) {
            it->second = 0;
            continue;
        }
        // Ten stretched checks in a row leave the count at 10; the eleventh breaks the joint.
        // Destroying it here would spoil the GetNext walk, so it is only collected.
        if (++it->second >= BREAK_STEPS) broken.push_back(joint);
    }
    for (b2Joint* joint : broken) {
        myMarks.insert(joint->GetBodyA());
        myMarks.insert(joint->GetBodyB());
        myStates.erase(joint);
        // The handler already sees the marks set and the joint no longer breakable. It must not
        // destroy the joint or its bodies, since DestroyJoint still needs the joint.
        if (myBrokenHandler) myBrokenHandler(joint);
        world.DestroyJoint(joint);
    }
}

void CBreakableJoints::Clear()
{
    myStates.clear();
    myMarks.clear();
}

// --- mass updates ----------------------------------------------------------------------

std::vector<bool> CheckMassUpdates(const std::vector<const b2FixtureDef*>& fixtures, bool dynamicBody)
{
    std::vector<bool> allowed(fixtures.size(), true);
    if (!dynamicBody) return allowed;
    // Box2D's ResetMassData, in its own order and precision, after each fixture.
    float mass = 0, inertia = 0;
    b2Vec2 weighted(0, 0);
    for (size_t i = 0; i < fixtures.size(); ++i) {
        const b2FixtureDef* def = fixtures[i];
        // A fixture without density adds no mass, so it can't upset the sums.
        if (!def || !def->shape || def->density == 0) continue;
        b2MassData data;
        def->shape->ComputeMass(&data, def->density);
        float m = mass + data.mass, I = inertia + data.I;
        b2Vec2 w = weighted + data.mass * data.center;
        bool sound = true;
        if (m > 0) {
            b2Vec2 center = (1.0f / m) * w;
            float centred = I - m * b2Dot(center, center);
            // A margin over Box2D's own test keeps rounding on our side.
            sound = I > 0 && centred > 1e-4f * I && std::isfinite(centred);
        }
        // The sums stay as they were, so later fixtures are judged without the refused one.
        if (!sound) {
            allowed[i] = false;
            continue;
        }
        mass = m;
        inertia = I;
        weighted = w;
    }
    return allowed;
}

namespace {
constexpr float FULL_DAMPING = 1e6f;
} // namespace

float DampingToCoefficient(float factor, float step)
{
    // The negation catches not-a-number along with 0 and below.
    if (!(factor > 0)) return 0;
    if (factor >= 1) return FULL_DAMPING;
    // With factor 0.5 and step 0.016 this is 0.5 / (0.5 * 0.016) = 62.5. The cap also takes in
    // factors just under 1.
    return std::min(FULL_DAMPING, factor / ((1 - factor) * step));
}

namespace {

// Characters of the shortest text that reads back as the value.
size_t TextLength(float value)
{
    char text[32];
    const std::to_chars_result written = std::to_chars(text, text + sizeof(text), value);
    // A failed conversion counts as the longest text, so it is never preferred.
    return written.ec == std::errc() ? static_cast<size_t>(written.ptr - text) : sizeof(text);
}

} // namespace

// Solves the formula for a first guess, then walks neighbouring floats to find those that
// DampingToCoefficient maps to exactly this coefficient. The walk relies on that function not
// falling as the factor rises.
float DampingFromCoefficient(float coefficient, float step)
{
    if (!(coefficient > 0)) return 0;
    // Capped factors can't be told apart: at a step of 0.017, those above about 0.99994 come back
    // as 1.
    if (coefficient >= FULL_DAMPING) return 1;
    const double c = coefficient, h = step;
    const float guess = static_cast<float>(c * h / (1 + c * h));
    // Several factors give the same coefficient: of those, the one with the
    // shortest text, so a factor a designer typed ("0.11") comes back as
    // typed and every save of a level writes the same text.
    float low = guess;
    for (int i = 0; i < 64 && DampingToCoefficient(low, step) > coefficient; ++i) low = std::nextafter(low, 0.0f);
    for (int i = 0; i < 64 && DampingToCoefficient(low, step) < coefficient; ++i) low = std::nextafter(low, 1.0f);
    // No nearby factor gives exactly this coefficient, so the rounded formula has to do.
    if (DampingToCoefficient(low, step) != coefficient) return guess;
    while (low > 0 && DampingToCoefficient(std::nextafter(low, 0.0f), step) == coefficient) low = std::nextafter(low, 0.0f);
    float best = low;
    // Stepping towards 2 lets d pass 1 and end the loop. The strict comparison keeps the smallest
    // of equally short factors.
    for (float d = low; d <= 1 && DampingToCoefficient(d, step) == coefficient; d = std::nextafter(d, 2.0f))
        if (TextLength(d) < TextLength(best)) best = d;
    return best;
}

} // namespace physics
} // namespace kest
