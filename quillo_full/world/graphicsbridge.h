// The game's graphics bridge: one per body of the level world, owned through
// the body's user data and deleted by the level world when the body goes.
// It holds the body's game identity: its id ("da_ball", "da_rope_" and a
// number, "removeable", or a name from the level file), object type, the
// optional reset record and collision listener, and the body's position and
// angle of the last Update. The sprites it draws arrive with the drawing side
// of the bridge; until then Update only records where the body is.
// Main thread only.
#ifndef QUILLO_WORLD_GRAPHICSBRIDGE_H
#define QUILLO_WORLD_GRAPHICSBRIDGE_H

#include "kest/physics/graphicsbridge.h"
#include "quillo_full/world/collisionlistener.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>

namespace quillo {

// Position, angle and velocities a resettable body goes back to.
struct CResetState
{
    float x = 0, y = 0, angle = 0;
    float vx = 0, vy = 0, angularVelocity = 0;
};

class CQuilloGraphicsBridge : public kest::physics::IGraphicsBridge
{
public:
    CQuilloGraphicsBridge();
    ~CQuilloGraphicsBridge() override;
    CQuilloGraphicsBridge(const CQuilloGraphicsBridge&) = delete;
    CQuilloGraphicsBridge& operator=(const CQuilloGraphicsBridge&) = delete;

    void Update(const CVector2<float>& position, float angle, const CVector2<float>& third) override;
    // Reads and writes the body's id as "GameSpecificData".
    void Serialize(kest::CXmlSerializeContext& context) override;
    void SetObjectType(int type) override { myObjectType = type; }
    int GetObjectType() const { return myObjectType; }

    // Also hands the body to the collision listener.
    void SetBody(b2Body* body);
    b2Body* GetBody() const { return myBody; }

    // Takes ownership; the old listener is deleted unless it is the same.
    void SetCollisionListener(ICollisionListener* listener);
    ICollisionListener* GetCollisionListener() const { return myCollisionListener.get(); }

    // Takes ownership; null drops the record.
    void SetResetState(CResetState* state);
    CResetState* GetResetState() const { return myResetState.get(); }

    std::string GetName() const { return myName; }

    // Rope links: the neighbours made before and after this one.
    void SetNextLink(b2Body* body);
    void SetPreviousLink(b2Body* body);
    b2Body* GetNextLink() const { return myNextLink; }
    b2Body* GetPreviousLink() const { return myPreviousLink; }
    bool IsRopeLink() const { return myNextLink || myPreviousLink; }

    const CVector2<float>& GetBodyPosition() const { return myBodyPosition; }
    float GetBodyAngle() const { return myBodyAngle; }

    std::string myName;
    bool myFadeOutOnDelete = false;
    // The application time the bridge was made (a fresh stroke hits harder).
    unsigned myCreationTime;

private:
    CVector2<float> myBodyPosition;
    float myBodyAngle = 0;
    CVector2<float> myUpdateVector;
    int myObjectType = -1;
    b2Body* myBody = nullptr;
    bool myIsRopeLink = false;
    b2Body* myNextLink = nullptr;
    b2Body* myPreviousLink = nullptr;
    std::unique_ptr<ICollisionListener> myCollisionListener;
    std::unique_ptr<CResetState> myResetState;
};

class CQuilloGraphicsBridgeFactory : public kest::physics::IGraphicsBridgeFactory
{
public:
    // A new bridge of object type -1 bound to body (may be null, set later).
    // The caller owns it.
    CQuilloGraphicsBridge* CreateBridge(b2Body* body);
    kest::physics::IGraphicsBridge* CreateFromXml(kest::CXmlNode* element) override;
};

// The bridge in the body's user data, or null.
inline CQuilloGraphicsBridge* GetBridge(const b2Body* body)
{
    // Box2D declares no const GetUserData.
    return body ? reinterpret_cast<CQuilloGraphicsBridge*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

} // namespace quillo

#endif
