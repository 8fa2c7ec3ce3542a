// Wall pins: pins the level's designer placed. Each rebuild of the pins
// decides what a wall pin holds: one movable body turns about it on the
// background (a "single point"), two or more movable bodies are joined at
// it, and a movable body held by two single points becomes static. A wall
// pin inside a force arrow pins nothing: it becomes a force pin, the arrow's
// force pushing the body under it every step.
//
// Every joint a wall pin makes carries the pin as its user data; the level
// world's step moves the pin along with the joint, and a joint destroyed
// with its body leaves the pin (the world's destruction listener).
// Main thread only.
#ifndef QUILLO_WORLD_OBJECTS_WALLPINS_H
#define QUILLO_WORLD_OBJECTS_WALLPINS_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"

#include <box2d/box2d.h>

#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

// A force arrow of the level as the force pins see it.
class IForceArrow
{
public:
    virtual ~IForceArrow() {}
    // The point (world units) lies on the arrow.
    virtual bool HitTest(const CVector2<float>& point) const = 0;
    // Direction and strength of its push.
    virtual CVector2<float> GetForce() const = 0;
};

constexpr const char* SINGLE_POINT_PIN_SPRITE = "data/gfx/single_axis_pin_01.xml";
constexpr const char* CROSS_PIN_SPRITE = "data/gfx/cross_pin_01.xml";
// The red pin shown on a body a single point holds.
constexpr const char* SINGLE_POINT_USER_PIN_SPRITE = "data/gfx/game_pin_04.xml";

// "data/gfx/pin_0" + number + ".xml".
std::string WallPinSpriteFile(int number);

class CWallPin
{
public:
    // A pin about to be read: one of the four wall pin pictures at random.
    CWallPin();
    // An editor pin at a screen point with the picture of that number.
    CWallPin(const CVector2<int>& screenPoint, int number);
    ~CWallPin();
    CWallPin(const CWallPin&) = delete;
    CWallPin& operator=(const CWallPin&) = delete;

    bool IsAt(const CVector2<float>& point, float extra) const;
    bool IsAtScreen(const CVector2<int>& screenPoint) const;
    void DragTo(const CVector2<int>& screenPoint);
    void EndDrag();
    // Position, screen position and sprite follow the world point.
    void SetWorldPosition(const CVector2<float>& point);
    // The step moves the pin with its joint.
    void MoveTo(const b2Vec2& point) { SetWorldPosition(CVector2<float>(point.x, point.y)); }
    // True: the single-point picture; false: no picture. What a rebuild
    // shows never changes the pin's own picture (pictureFile) or position.
    void SetSinglePoint(bool singlePoint);
    void SetCrossSprite();
    void ClearSprite() { sprite = kest::CSpritePtr(); }
    // gfx_file (the pin's own picture), Position, Radius; reading loads the
    // sprite and empties the joints.
    void Serialize(kest::CXmlSerializeContext& context);
    // The joint was destroyed elsewhere.
    void ForgetJoint(const b2Joint* joint);

    bool usedByForce = false;
    CVector2<float> position;
    CVector2<int> screenPosition;
    kest::CSpritePtr sprite;
    // The picture the pin was made or read with, which the level keeps.
    std::string pictureFile;
    bool singlePoint = false;
    std::vector<b2Joint*> joints;
    bool dragging = false;
    float radius;
    int savedLayer = -10000;

private:
    // The pin's own picture.
    void LoadPicture(const std::string& file);
    void LoadSprite(const std::string& file);
    void PlaceSprite();
};

} // namespace quillo

#endif
