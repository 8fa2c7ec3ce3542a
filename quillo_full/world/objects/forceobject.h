// A force arrow placed in a level: a position (the arrow's tail), a
// direction whose length is the strength, and, only while the level world
// is in editor mode, an arrow sprite of one of ten sizes that shows it.
// Physics units throughout; the sprite sits in world pixels through the
// game camera. The level world owns its force objects. Main thread only.
#ifndef QUILLO_WORLD_OBJECTS_FORCEOBJECT_H
#define QUILLO_WORLD_OBJECTS_FORCEOBJECT_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/world/objects/wallpins.h"

#include <string>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CForceObject : public IForceArrow
{
public:
    // Direction (0, -5) at (0, 0); in editor mode the default arrow sprite.
    CForceObject();
    ~CForceObject() override;
    CForceObject(const CForceObject&) = delete;
    CForceObject& operator=(const CForceObject&) = delete;

    // Children "ForcePosition" and "ForceDirection" (attributes x and y);
    // a child that is missing keeps the value. After reading, the arrow is
    // chosen anew for the strength read.
    void Serialize(kest::CXmlSerializeContext& context);

    // The arrow file for a strength (anything not a number: the largest).
    static std::string ArrowFileForLength(float strength);

    // In editor mode, loads the arrow for the strength when there is none;
    // turns and places the sprite when there is one.
    void UpdateSprite();

    CVector2<float> GetScreenPosition() const;
    CVector2<int> GetScreenPositionInt() const;
    // The arrow's head at 40 pixels per unit of strength.
    CVector2<float> GetRotateHandle() const;

    void SetPosition(const CVector2<float>& position);
    // Position and head turned about centre (physics units) by angle.
    void RotateAround(float angle, const CVector2<float>& centre);
    // length in pixels (40 a unit); nothing without a sprite.
    void SetStrength(float length);
    // The point lies on the arrow: a strip one unit wide from the tail to
    // the head.
    bool HitTest(const CVector2<float>& point) const override;
    // What a force pin inside the arrow pushes with: the direction.
    CVector2<float> GetForce() const override { return myDirection; }

    const CVector2<float>& GetPosition() const { return myPosition; }
    const CVector2<float>& GetDirection() const { return myDirection; }
    void SetDirection(const CVector2<float>& direction) { myDirection = direction; }
    const kest::CSpritePtr& GetSprite() const { return mySprite; }
    const std::string& GetSpriteFile() const { return mySpriteFile; }

private:
    void Release();

    CVector2<float> myDirection;
    CVector2<float> myPosition;
    kest::CSpritePtr mySprite;
    std::string mySpriteFile;
};

} // namespace quillo

#endif
