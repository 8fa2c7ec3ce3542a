// What the game adds to Box2D 2.4.1, built on its public interface (the
// library itself is never patched):
// - the pair-overflow flag: one flag for the program; Box2D 2.4.1 has no
//   fixed pair table, so UpdatePairOverflow sets it after a step once the
//   world holds MAX_PAIRS contacts; a frozen world is not stepped, and
//   making a new world (NewWorld) clears it;
// - BodiesOverlap: some fixture of one body overlaps some fixture of the other;
// - CountOverlappingPairs: the contacts a new body would bring, so that a
//   crowd of overlapping bodies can be refused before the first step makes a
//   contact of every pair;
// - CPairCounterTable: counts per unordered pair of bodies; a pair collides
//   only while its count is 0 (the world's contact filter asks it);
// - CNoCollisionLinks: the "no-collision joint" as our own record over a
//   pair table, with a per-body list so a body's links go with it;
// - CBreakableJoints: revolute joints that break after being pulled more
//   than BREAK_DISTANCE apart for BREAK_STEPS checks in a row, checked after
//   each step and destroyed outside it.
// Main thread only. Nothing here creates or destroys anything inside a Box2D
// callback or during a step.
#ifndef KEST_PHYSICS_ADDITIONS_H
#define KEST_PHYSICS_ADDITIONS_H

#include <box2d/box2d.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kest {
namespace physics {

constexpr int MAX_PAIRS = 4096;

bool b2GetPairOverflow();
void b2SetPairOverflow(bool overflow);

// A new world with the gravity, sleeping allowed; clears the overflow flag.
// The caller owns it.
std::unique_ptr<b2World> NewWorld(const b2Vec2& gravity);

// After a step: sets the overflow flag when the world holds MAX_PAIRS contacts.
void UpdatePairOverflow(const b2World& world);

// True when some fixture child of a overlaps (or touches) one of b; bodies
// without fixtures never overlap.
bool b2BodiesOverlap(const b2Body* a, const b2Body* b);

// The fixture pairs of the body with other bodies' fixtures whose bounding
// boxes overlap and where one of the two bodies is dynamic: the contacts the
// next step would make of them. Counted up to limit (the count stops there),
// so a crowd of bodies costs no more than the limit. A disabled body counts 0.
int CountOverlappingPairs(const b2World& world, const b2Body* body, int limit);

// Refilter of every fixture: contacts are dropped and the filter asked again.
void RefilterBody(b2Body* body);

class CPairCounterTable
{
public:
    void Increment(const b2Body* a, const b2Body* b);
    // Never below 0.
    void Decrement(const b2Body* a, const b2Body* b);
    // allow: count := 0; otherwise +1.
    void Set(const b2Body* a, const b2Body* b, bool allow);
    bool CanCollide(const b2Body* a, const b2Body* b) const
    {
        if (myCounts.empty()) return true;
        auto it = myCounts.find(Key(a, b));
        return it == myCounts.end() || it->second < 1;
    }
    // The count, 0 without an entry.
    int GetCount(const b2Body* a, const b2Body* b) const;
    // Erases every entry that names the body.
    void RemoveBody(const b2Body* body);
    void Clear() { myCounts.clear(); }
    bool IsEmpty() const { return myCounts.empty(); }
    size_t GetSize() const { return myCounts.size(); }

private:
    struct CKey
    {
        std::uintptr_t high;
        std::uintptr_t low;
        bool operator==(const CKey& other) const { return high == other.high && low == other.low; }
    };
    struct CKeyHash
    {
        size_t operator()(const CKey& key) const
        {
            return std::hash<std::uintptr_t>()(key.high) ^ (std::hash<std::uintptr_t>()(key.low) * 0x9E3779B97F4A7C15ull);
        }
    };
    static CKey Key(const b2Body* a, const b2Body* b)
    {
        std::uintptr_t x = reinterpret_cast<std::uintptr_t>(a), y = reinterpret_cast<std::uintptr_t>(b);
        return x > y ? CKey{x, y} : CKey{y, x};
    }

    std::unordered_map<CKey, std::uint16_t, CKeyHash> myCounts;
};

class CNoCollisionLinks
{
public:
    typedef std::uint64_t LinkId;  // 0 is never a link

    explicit CNoCollisionLinks(CPairCounterTable& table) : myTable(table) {}

    // Raises the pair's count and refilters both bodies.
    LinkId Link(b2Body* a, b2Body* b);
    // Lowers the pair's count; an id already gone (its body was removed)
    // does nothing.
    void Unlink(LinkId id);
    // Drops the body's links; the pair entries go with RemoveBody of the table.
    void RemoveBody(const b2Body* body);
    // The bodies the body is linked to, one entry per link.
    std::vector<b2Body*> GetLinkedBodies(const b2Body* body) const;
    void Clear();

private:
    struct CLink
    {
        b2Body* a;
        b2Body* b;
    };
    CPairCounterTable& myTable;
    LinkId myNextId = 1;
    std::unordered_map<LinkId, CLink> myLinks;
    std::unordered_map<const b2Body*, std::vector<LinkId> > myByBody;
};

class CBreakableJoints
{
public:
    static constexpr float BREAK_DISTANCE = 0.25f;
    static constexpr int BREAK_STEPS = 11;

    // Called with each joint that broke, before it is destroyed, so its
    // owners can let go of it.
    typedef std::function<void(b2Joint*)> BrokenHandler;

    void SetBrokenHandler(BrokenHandler handler) { myBrokenHandler = std::move(handler); }

    // A revolute joint in world; breakable ones are checked after each step.
    // Null while the world is locked.
    b2RevoluteJoint* CreateRevoluteJoint(b2World& world, const b2RevoluteJointDef& def, bool breakable);

    bool IsBreakable(const b2Joint* joint) const { return myStates.count(joint) > 0; }
    int GetStretchCount(const b2Joint* joint) const;
    // The broken-joint mark of a body that lost a breakable joint.
    bool HasBrokenJointMark(const b2Body* body) const { return myMarks.count(body) > 0; }

    // The counting rule after one step; broken joints are destroyed here,
    // outside the step. Does nothing while the world is locked.
    void CheckBreaks(b2World& world);

    // The joint went (destruction listener or its owner destroyed it).
    void ForgetJoint(const b2Joint* joint) { myStates.erase(joint); }
    void ForgetBody(const b2Body* body) { myMarks.erase(body); }
    void Clear();

private:
    std::unordered_map<const b2Joint*, int> myStates;  // joint -> stretch count
    std::unordered_set<const b2Body*> myMarks;
    BrokenHandler myBrokenHandler;
};

// Damping: the game keeps a factor d, the share of velocity lost per step
// (0..1), Box2D a coefficient c that slows a velocity by 1 / (1 + h c) per
// step of h seconds. c = d / ((1 - d) h), h being the world's step; d is
// clamped to 0..1 first (not a number counts as 0) and 1 gives a coefficient
// so large that nothing moves.
float DampingToCoefficient(float factor, float step);
// The factor back from a coefficient (the inverse of the above): of the
// factors that give exactly this coefficient, the one of the shortest text.
float DampingFromCoefficient(float coefficient, float step);

// Whether adding the fixture definitions one by one to a body of this type
// keeps Box2D's mass update sound: a dynamic body whose rotational inertia
// about its centre of mass would come out 0 or less (float cancellation with
// tiny shapes far from the body origin) aborts the process in Debian's
// build. Returns, per definition, whether it may be added; an entry that may
// not is skipped and the check goes on with the others.
std::vector<bool> CheckMassUpdates(const std::vector<const b2FixtureDef*>& fixtures, bool dynamicBody);

} // namespace physics
} // namespace kest

#endif
