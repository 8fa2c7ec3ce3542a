// User pins: pivots fixed on one body (its anchor body, or the world's ground
// body on the background). Every body attached to a pin is joined to the
// anchor body by a revolute joint at the pin, and the bodies joined through
// one pin do not collide with each other (the pin holds no-collision pairs;
// along a rope, every piece that overlaps the other body as well).
//
// The player places pins during play; the editor places game pins, stored in
// the level unplaced, which take their anchor when the pins are rebuilt.
// When an anchor body goes, its pins move to another body they join, or go.
//
// Joints: a pin's joints are destroyed through the level world, so that no
// wall pin or break record keeps them; a joint Box2D destroyed with its body
// reaches the pins through ForgetJoint (the world's destruction listener).
// Main thread only, never inside a Box2D callback or step.
#ifndef QUILLO_WORLD_OBJECTS_USERPINS_H
#define QUILLO_WORLD_OBJECTS_USERPINS_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/world/objects/objectworld.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

// The sprite of pins the level stores and of unplaced pins.
constexpr const char* GAME_PIN_SPRITE = "data/gfx/game_pin_01.xml";
// The sprite of pins the player places (tinted with the drawing colour).
constexpr const char* PLAYER_PIN_SPRITE = "data/gfx/game_pin_00.xml";

// The sprite centred on the camera's screen position of a world point.
void CenterSpriteOn(kest::CSprite* sprite, const CVector2<float>& point);

class CUserPin
{
public:
    typedef IObjectWorld Level;

    // The radius is GameplayOptions userPinInGameRadius now. level may be
    // null (a pin read for a level that has none yet makes no joints).
    explicit CUserPin(Level* level);
    // Destroys its joints and no-collision pairs and releases its sprite.
    ~CUserPin();
    CUserPin(const CUserPin&) = delete;
    CUserPin& operator=(const CUserPin&) = delete;

    // Unplaced, not removeable, at the point; an empty sprite loads the game pin.
    void SetPosition(const CVector2<float>& point, const kest::CSpritePtr& sprite);
    // Placed on the body (null: no anchor body) at the point.
    void PlaceOnBody(b2Body* body, const CVector2<float>& point, const kest::CSpritePtr& sprite);

    // The local anchor carried along with the anchor body, or the stored position.
    CVector2<float> GetWorldPosition() const;
    // Squared distance from the stored position below (radius + extra) squared.
    bool IsAt(const CVector2<float>& point, float extra) const;

    // A revolute joint anchor -> body at the point, appended; null without a
    // world or while it steps.
    b2Joint* AddJoint(b2Body* anchor, b2Body* body, const CVector2<float>& point);
    // No-collision pairs for a newly attached body, then it joins the list.
    void RegisterBody(b2Body* body);
    // AddJoint from the anchor body at the pin, then RegisterBody.
    void AttachBody(b2Body* body);
    // Drops every joint, pair and list entry naming the body.
    void ForgetBody(const b2Body* body);
    // Destroys every joint in the world and empties the list.
    void DestroyJoints();
    // The joint was destroyed elsewhere.
    void ForgetJoint(const b2Joint* joint);
    // Follows the anchor body; the sprite goes along.
    void FollowBody();

    // gfx_file, removeable, Position, Radius. Reading leaves the pin
    // unplaced, without an anchor body or joined bodies.
    void Serialize(kest::CXmlSerializeContext& context);

    Level* GetLevel() const { return myLevel; }

    b2Vec2 localAnchor = b2Vec2(0, 0);
    b2Body* anchorBody = nullptr;
    CVector2<float> position;
    float radius;
    std::vector<b2Body*> joinedBodies;
    std::vector<b2Joint*> joints;
    std::vector<std::unique_ptr<CNoCollisionPair> > pairs;
    kest::CSpritePtr sprite;
    bool placed = false;
    bool removeable = true;
    // Placed by the rebuild of a single-point wall pin, which makes it again
    // at each load: the level does not keep it.
    bool fromWallPin = false;

private:
    void SetSprite(const kest::CSpritePtr& newSprite);
    // Pairs between the rope piece's neighbours that overlap other and other.
    void ForbidAlongRope(b2Body* piece, b2Body* other);

    Level* myLevel;
};

class CUserPins
{
public:
    typedef IObjectWorld Level;

    explicit CUserPins(Level* level) : myLevel(level) {}
    ~CUserPins();
    CUserPins(const CUserPins&) = delete;
    CUserPins& operator=(const CUserPins&) = delete;

    // Takes ownership; appended.
    CUserPin* AddPin(CUserPin* pin);
    // A new unplaced pin (SetPosition).
    CUserPin* AddPin(const CVector2<float>& point, const kest::CSpritePtr& sprite);
    // A new pin placed on the body.
    CUserPin* AddPinOnBody(const CVector2<float>& point, b2Body* body, const kest::CSpritePtr& sprite);

    CUserPin* FindPinAt(const CVector2<float>& point, float extra) const;
    // Pins whose squared distance to the point is at most limit.
    int CountPinsNear(const CVector2<float>& point, float limit) const;
    bool IsAnyPinInside(const std::vector<CVector2<float> >& closedOutline) const;

    // Every pin with an anchor body that lies on the new body takes it.
    void AttachBody(b2Body* body);
    // Every unplaced pin anchors on the body under it (or the nearest within
    // normalPinBuffer, or the ground body).
    void AnchorUnplacedPins();
    // The first removeable pin (any pin when anyPin) at the point goes.
    bool RemovePinAt(const CVector2<float>& point, bool anyPin);
    void DestroyJoints(CUserPin* pin);
    // Pins anchored on the body move to another body they join, or go;
    // every other pin forgets the body.
    void OnBodyGone(b2Body* body);
    void FollowBodies();
    void ForgetJoint(const b2Joint* joint);
    void Clear() { myPins.clear(); }

    const std::vector<std::unique_ptr<CUserPin> >& GetPins() const { return myPins; }
    size_t GetCount() const { return myPins.size(); }

private:
    Level* myLevel;
    std::vector<std::unique_ptr<CUserPin> > myPins;
};

} // namespace quillo

#endif
