// Stars and the ball tracker of the level world.
//
// CCollectable: one star; the level world collects it when the ball comes
// within the sum of the two radii (collecting empties its sprite and
// notifies the one process-wide collectable listener, e.g. the level map's
// star counter). Copies share the sprite.
//
// CBallTracker: watches the ball's vertical movement and the objects drawn
// near it, to notice drawings pushed under the ball to lift it; its lift
// count is read after every step. Main thread only.
#ifndef QUILLO_WORLD_OBJECTS_COLLECTABLE_H
#define QUILLO_WORLD_OBJECTS_COLLECTABLE_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class ICollectableListener
{
public:
    virtual ~ICollectableListener() {}
    // position: the star's centre in world pixels.
    virtual void OnCollected(int id, const CVector2<float>& position) = 0;
};

// The one listener of the program (not owned), or null.
void SetCollectableListener(ICollectableListener* listener);
ICollectableListener* GetCollectableListener();

constexpr const char* STAR_SPRITE = "data/gfx/collectable.xml";
constexpr const char* BALL_SPRITE = "data/gfx/the_ball.xml";

struct CCollectable
{
    // gfx_file (the sprite's name), Position, Radius. Reading loads the
    // sprite and leaves the star uncollected with id -1.
    void Serialize(kest::CXmlSerializeContext& context);
    // Centred on the camera's screen position of the star.
    void PlaceSprite();

    bool collected = false;
    int id = -1;
    kest::CSpritePtr sprite;
    CVector2<float> position;
    float radius = 1.0f;
};

class CBallTracker
{
public:
    struct CDrawnObject
    {
        int kind;
        int step;
        float distance;
    };

    CBallTracker() { Reset(); }

    void Reset();
    void AddPosition(const CVector2<float>& position);
    // One world step: the position, then the analysis every 60th step.
    void Step(const CVector2<float>& ballPosition);
    void OnObjectDrawn(int kind, const CVector2<float>& position);
    void Analyse();

    int GetStepCounter() const { return myStepCounter; }
    int GetLiftCount() const { return myLiftCount; }
    void SetLiftCount(int count) { myLiftCount = count; }
    int GetStreak() const { return myStreak; }
    const std::vector<CDrawnObject>& GetDrawnObjects() const { return myDrawnObjects; }

private:
    int myStepCounter;
    CVector2<float> myLastPosition;
    float myVerticalTravel;
    std::vector<CDrawnObject> myDrawnObjects;
    CVector2<float> myLowestPoint;
    CVector2<float> myHighestPoint;
    int myLiftCount;
    int myStreak;
};

} // namespace quillo

#endif
