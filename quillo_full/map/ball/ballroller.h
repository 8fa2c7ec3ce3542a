// The ball on the level map: it sits on a level and rolls along the map's
// connections, through completed levels, to the level the player picked.
// CBallRoller keeps its own copies of the map's entries and connections,
// its two sprites (ball and shadow), the route still to go and the motion;
// the map view makes it and shares it with the map widget and the camera
// manager, which follows the ball's current level. CLevelPathFinder is the
// route search of one GoTo, made on the stack and dropped after it. Main
// thread only.
#ifndef QUILLO_MAP_BALL_BALLROLLER_H
#define QUILLO_MAP_BALL_BALLROLLER_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "kest/utils/timer/timer.h"
#include "quillo_full/map/mapdata/levelmapdata.h"

#include <list>
#include <utility>
#include <vector>

namespace quillo {

extern const char* const MAP_BALL_FILE;          // "data/gfx/ui/map_ball.xml"
extern const char* const MAP_BALL_SHADOW_FILE;   // "data/gfx/ui/map_ball_shadow.xml"

// A best-first search over the connections that ranks a level only by how
// far its index lies from the goal's. Walkable: completed levels, and the
// goal itself when one of its neighbours is completed.
class CLevelPathFinder
{
public:
    static const int MAX_STEPS = 10000;
    static const int MAX_PATH = 1000;

    CLevelPathFinder(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections, int goal);

    // The path from start (left out unless it is the goal's parent) to the
    // goal; empty when the goal was not reached within MAX_STEPS picks.
    const std::list<int>& FindPath(int start);
    const std::list<int>& GetPath() const { return myPath; }

private:
    typedef std::pair<int, int> Node;   // level, parent level

    void Expand(int level, int parent);
    bool IsWalkable(int level) const;
    void BuildPath(const Node& entry, int start);
    int FindParent(int level) const;

    int myGoal;
    std::list<int> myPath;
    std::vector<Node> myVisited;
    std::vector<Node> myOpen;
    std::vector<LevelEntry> myLevels;
    std::vector<Connection> myConnections;
    // The connections at each level, in file order; built once per search.
    std::vector<std::vector<int> > myNeighbours;
    std::vector<char> myIsVisited;
};

class CBallRoller
{
public:
    static constexpr float SPEED = 150.0f;        // pixels per second at full speed
    static constexpr float MAX_STEP_SECONDS = 0.5f;
    static constexpr float ARRIVAL_DISTANCE = 3.5f;

    CBallRoller();
    ~CBallRoller();

    // Copies both lists, then SetLevel.
    void Init(const std::vector<LevelEntry>& levels, const std::vector<Connection>& connections, int level);
    // Puts the ball on the level at once; an invalid index changes only the
    // current level.
    void SetLevel(int level);
    // Plans the route and starts rolling; false, nothing changed, when there
    // is no route. The level the ball is on arrives at once.
    bool GoTo(int level);
    // One motion step on the ball's own timer (at most 0.5 s of it).
    void Update();
    void Stop();
    // Out of sight, for the sea view.
    void Hide();
    // (0, 0) for an invalid index.
    CVector2<float> GetLevelPosition(int level) const;

    int GetCurrentLevel() const { return myCurrentLevel; }
    const CVector2<float>& GetPosition() const { return myPosition; }
    const std::list<int>& GetRoute() const { return myRoute; }
    float GetSpeedFactor() const { return mySpeedFactor; }
    bool IsMoving() const { return myMoving; }
    const kest::CSpritePtr& GetBallSprite() const { return myBallSprite; }
    const kest::CSpritePtr& GetShadowSprite() const { return myShadowSprite; }

    // Set and cleared by the map widget as well.
    bool myArrived;
    bool myHoldOnArrival;

private:
    CBallRoller(const CBallRoller&) = delete;
    CBallRoller& operator=(const CBallRoller&) = delete;

    bool IsValid(int level) const { return level >= 0 && level < static_cast<int>(myLevels.size()); }
    void PlaceSprites();

    kest::CSpritePtr myBallSprite;
    kest::CSpritePtr myShadowSprite;
    std::vector<LevelEntry> myLevels;
    std::vector<Connection> myConnections;
    std::list<int> myRoute;
    int myCurrentLevel;
    CVector2<float> myPosition;
    CVector2<float> myTarget;
    bool myMoving;
    kest::CTimer myStepTimer;
    float mySpeedFactor;
};

} // namespace quillo

#endif
