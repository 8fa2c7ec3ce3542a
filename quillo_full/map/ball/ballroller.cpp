/*
 * Finds a route over completed levels and rolls the map ball with its shadow along it. GoTo runs a
 * fresh CLevelPathFinder from the current level and copies its path into the route; Update then
 * moves the ball toward the front level, drops that level on arrival and aims at the next. When
 * the route runs out, myArrived halts Update until Stop clears it, unless myHoldOnArrival is set.
 * Init must supply levels and connections before GoTo can find a route.
 */
#include "quillo_full/map/ball/ballroller.h"

#include "kest/gfx/sprites/spritefactory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace quillo {

const char* const MAP_BALL_FILE = "data/gfx/ui/map_ball.xml";
const char* const MAP_BALL_SHADOW_FILE = "data/gfx/ui/map_ball_shadow.xml";

namespace {

CVector2<float> ToFloat(const CVector2<int>& p) { return CVector2<float>(static_cast<float>(p.x), static_cast<float>(p.y)); }

} // namespace

CLevelPathFinder::CLevelPathFinder(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections,
                                   int goal)
    : myGoal(goal), myLevels(levels), myConnections(connections), myNeighbours(levels.size()),
      myIsVisited(levels.size(), 0)
{
    // The lists hold connection indices, not level numbers. Ends outside the level range are left
    // out, so a connection may have just one listed end.
    for (std::size_t i = 0; i < myConnections.size(); ++i) {
        const Connection& c = myConnections[i];
        for (const int end : {c.id_first, c.id_second})
            if (end >= 0 && end < static_cast<int>(myLevels.size())) {
                std::vector<int>& at = myNeighbours[static_cast<std::size_t>(end)];
                // A connection from a level to itself is listed once.
                if (at.empty() || at.back() != static_cast<int>(i)) at.push_back(static_cast<int>(i));
            }
    }
}

// Completed levels can be crossed. The goal may be uncompleted, but then it needs a completed
// neighbour. Levels already expanded are refused, which keeps the search from going back.
bool CLevelPathFinder::IsWalkable(int level) const
{
    if (level < 0 || level >= static_cast<int>(myLevels.size())) return false;
    if (myIsVisited[static_cast<std::size_t>(level)]) return false;
    if (myLevels[static_cast<std::size_t>(level)].completed) return true;
    if (level != myGoal) return false;
    for (const int i : myNeighbours[static_cast<std::size_t>(level)]) {
        const Connection& c = myConnections[static_cast<std::size_t>(i)];
        const int other = c.id_first == level ? c.id_second : c.id_first;
        if (other >= 0 && other < static_cast<int>(myLevels.size()) && myLevels[static_cast<std::size_t>(other)].completed)
            return true;
    }
    return false;
}

void CLevelPathFinder::Expand(int level, int parent)
{
    if (level >= 0 && level < static_cast<int>(myLevels.size())) {
        for (const int i : myNeighbours[static_cast<std::size_t>(level)]) {
            const Connection& c = myConnections[static_cast<std::size_t>(i)];
            const int other = c.id_first == level ? c.id_second : c.id_first;
            if (other != -1 && IsWalkable(other)) myOpen.push_back(Node(other, level));
        }
        // Marked when expanded, not when queued, so a level can wait in myOpen several times with
        // different parents.
        myIsVisited[static_cast<std::size_t>(level)] = 1;
    }
    myVisited.push_back(Node(level, parent));
}

// Greedy search: it expands the open level whose number is nearest the goal's, so the route need
// not be the shortest. For goal 5 with 3 and 8 open, the distances are 2 and 3, and 3 is taken.
// Visited marks and open nodes are not reset, so a finder serves one search. An empty result means
// no route.
const std::list<int>& CLevelPathFinder::FindPath(int start)
{
    myPath.clear();
    Expand(start, -1);
    for (int step = 0; step < MAX_STEPS && !myOpen.empty(); ++step) {
        int best = -1;
        int bestValue = 1000000;
        for (std::size_t i = 0; i < myOpen.size(); ++i) {
            const int value = std::abs(myOpen[i].first - myGoal);
            if (value < bestValue) {
                bestValue = value;
                best = static_cast<int>(i);
            }
        }
        if (best < 0) continue;
        const Node picked = myOpen[static_cast<std::size_t>(best)];
        if (picked.first == myGoal) {
            BuildPath(picked, start);
            break;
        }
        myOpen[static_cast<std::size_t>(best)] = myOpen.back();
        myOpen.pop_back();
        Expand(picked.first, picked.second);
    }
    return myPath;
}

// The first record wins, with expanded levels before open ones. -1 means no record, or the start,
// which was entered with parent -1.
int CLevelPathFinder::FindParent(int level) const
{
    for (const Node& n : myVisited)
        if (n.first == level) return n.second;
    for (const Node& n : myOpen)
        if (n.first == level) return n.second;
    return -1;
}

// Walks the parents back from the goal and stops below the start: from 0 through 1 to 2 the path
// is 1, 2. If the goal is a direct neighbour, the start itself is included: 0, 2. MAX_PATH bounds
// the length.
void CLevelPathFinder::BuildPath(const Node& entry, int start)
{
    myPath.push_front(entry.first);
    int x = entry.second;
    for (int put = 1; put < MAX_PATH; ++put) {
        myPath.push_front(x);
        const int parent = FindParent(x);
        if (parent == -1 || parent == start) break;
        x = parent;
    }
}

//-----------------------------------------------------------------------------

CBallRoller::CBallRoller()
    : myArrived(false), myHoldOnArrival(false), myCurrentLevel(0), myPosition(0, 0), myTarget(0, 0), myMoving(false),
      mySpeedFactor(0)
{
    kest::CSpriteFactory* factory = kest::CSpriteFactory::GetSingletonPtr();
    myBallSprite = kest::CSpritePtr(factory->LoadSprite(MAP_BALL_FILE));
    if (!myBallSprite.IsNull()) myBallSprite->SetCenterPoint(28, 42);
    myShadowSprite = kest::CSpritePtr(factory->LoadSprite(MAP_BALL_SHADOW_FILE));
}

CBallRoller::~CBallRoller() {}

void CBallRoller::Init(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections, int level)
{
    myLevels = levels;
    myConnections = connections;
    SetLevel(level);
}

void CBallRoller::PlaceSprites()
{
    // Only the sprites get whole numbers. myPosition keeps its fraction, so slow movement still
    // adds up.
    const int x = static_cast<int>(myPosition.x);
    const int y = static_cast<int>(myPosition.y);
    if (!myBallSprite.IsNull()) myBallSprite->SetCenterPosition(x, y);
    if (!myShadowSprite.IsNull()) myShadowSprite->SetCenterPosition(x, y);
}

// An invalid level is recorded as current, but the ball keeps its place and its motion.
void CBallRoller::SetLevel(int level)
{
    myCurrentLevel = level;
    if (!IsValid(level)) return;
    myPosition = myTarget = GetLevelPosition(level);
    myMoving = false;
    PlaceSprites();
}

void CBallRoller::Stop()
{
    myRoute.clear();
    myMoving = false;
    myStepTimer.Update();
    myArrived = false;
    mySpeedFactor = 0;
    myHoldOnArrival = false;
}

void CBallRoller::Hide()
{
    // The shadow goes with the ball, or it stays on the sea by itself.
    if (!myBallSprite.IsNull()) myBallSprite->MoveTo(-100000, -100000);
    if (!myShadowSprite.IsNull()) myShadowSprite->MoveTo(-100000, -100000);
}

CVector2<float> CBallRoller::GetLevelPosition(int level) const
{
    if (!IsValid(level)) return CVector2<float>(0, 0);
    return ToFloat(myLevels[static_cast<std::size_t>(level)].GfxPosition);
}

bool CBallRoller::GoTo(int level)
{
    if (level == myCurrentLevel) {
        if (!myHoldOnArrival) myArrived = true;
        return true;
    }
    CLevelPathFinder finder(myLevels, myConnections, level);
    const std::list<int>& path = finder.FindPath(myCurrentLevel);
    if (path.empty()) return false;
    // A copy, because the path belongs to the finder, which is gone when GoTo returns.
    myRoute = path;
    myMoving = true;
    myTarget = GetLevelPosition(myRoute.front());
    mySpeedFactor = 0;
    return true;
}

void CBallRoller::Update()
{
    if (myArrived) return;
    // The cap keeps the ball from leaping ahead after a long pause between updates.
    const float dt = std::min(myStepTimer.GetDeltaSeconds(), MAX_STEP_SECONDS);
    myStepTimer.Update();
    if (!myMoving) return;

    const CVector2<float> d = myTarget - myPosition;
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length > 0) myPosition += d * (mySpeedFactor * SPEED * dt / length);
    if (!myRoute.empty()) {
        if (mySpeedFactor < 1) mySpeedFactor += dt;
    } else {
        // Applied per update, not per second: a factor of 1 goes to 0.9, then 0.81. This coasting
        // happens when the ball is held on arrival.
        mySpeedFactor *= 0.9f;
    }
    if (!myBallSprite.IsNull()) {
        const float turn = 0.05f * dt;
        myBallSprite->SetAngle(myBallSprite->GetAngle() + (d.x > 0 ? -turn : turn));
    }
    PlaceSprites();

    // d was measured before the move, so arrival is noticed one update after the ball gets within
    // range. The test for an empty route guards pop_front.
    if (d.x * d.x + d.y * d.y >= ARRIVAL_DISTANCE * ARRIVAL_DISTANCE || myRoute.empty()) return;
    myRoute.pop_front();
    if (!myRoute.empty()) {
        myTarget = GetLevelPosition(myRoute.front());
        // The level now being approached, not the one just reached, so a new GoTo on the way plans
        // from there.
        myCurrentLevel = myRoute.front();
    } else if (!myHoldOnArrival) {
        myArrived = true;
    }
}

} // namespace quillo
