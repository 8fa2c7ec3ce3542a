// The game's graphics bridge: one per body of the level world, owned through
// the body's user data and deleted by the level world when the body goes.
// It holds the body's game identity (its id: "da_ball", "da_rope_" and a
// number, "removeable", or a name from the level file; the object type; the
// optional reset record and collision listener) and what draws the body: its
// sprites (element 0 the main sprite, then strokes added later and the
// selection highlight), the drawings behind them in the frame the body was
// made in, and the tint. After each world step Update brings the sprites to
// the body through the camera; a body at rest costs nothing. Rope links
// stretch their sprite from one joint to the next. The stored form of all
// this is the body's "Gfx" element (graphicsbridgedata.cpp).
//
// Main thread only.
#ifndef QUILLO_WORLD_BRIDGE_GRAPHICSBRIDGE_H
#define QUILLO_WORLD_BRIDGE_GRAPHICSBRIDGE_H

#include "kest/gfx/sprites/sprite.h"
#include "kest/physics/graphicsbridge.h"
#include "kest/utils/color/color.h"

#include <box2d/box2d.h>

#include <memory>
#include <string>
#include <vector>

namespace quillo {

class CQuilloDrawingData;
class CQuilloDrawingDataCollection;
class ICollisionListener;

// Shown for a body whose picture file is refused.
extern const char* const MISSING_PICTURE_FILE;  // "data/gfx/missing_picture.png"

// Position, angle and velocities a resettable body goes back to.
struct CResetState
{
    float x = 0, y = 0, angle = 0;
    float vx = 0, vy = 0, angularVelocity = 0;
};

// Object types the bridge knows; others are passed through.
enum EBodyObjectType
{
    OBJECT_ORDINARY = -1,
    OBJECT_BALL = 1,
    OBJECT_HOLLOW = 3,
    OBJECT_ROPE_LINK = 4
};

class CQuilloGraphicsBridge : public kest::physics::IGraphicsBridge
{
public:
    typedef kest::CSmartPtr<kest::CSprite> SpritePtr;
    typedef kest::CColor<unsigned char> Color;

    // The main sprite may be empty (a bridge about to be read from a file).
    explicit CQuilloGraphicsBridge(const SpritePtr& mainSprite = SpritePtr());
    // Clears the neighbours' links to this one and fades the sprites out
    // when myFadeOutOnDelete is set.
    ~CQuilloGraphicsBridge() override;
    CQuilloGraphicsBridge(const CQuilloGraphicsBridge&) = delete;
    CQuilloGraphicsBridge& operator=(const CQuilloGraphicsBridge&) = delete;

    // Places the sprites when position or angle changed (third: (0, 0)).
    void Update(const CVector2<float>& position, float angle, const CVector2<float>& third) override;
    // The "Gfx" element (graphicsbridgedata.cpp).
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

    // --- what draws the body ----------------------------------------------
    // Tints every sprite (the image's tint attribute); alpha is left alone.
    void SetSpriteColor(const Color& color);
    const Color& GetSpriteColor() const { return mySpriteColor; }
    // Places every sprite from the position and angle of the last Update.
    void UpdateSprites();
    // Appends a sprite that turns about the main sprite's centre; it shows
    // the body turned by the body's angle minus initialAngle.
    void AddSprite(const SpritePtr& sprite, float initialAngle);
    void SetInitialAngle(size_t index, float angle);
    // The main sprite's relative centre, the body's angle and place.
    void PlaceLikeMainSprite(const SpritePtr& sprite);
    // Replaces the highlight sprite (empty: none).
    void SetHighlightSprite(const SpritePtr& sprite);
    // 0 off, 1 a dashed outline (or "highlight" without drawings), 2 a
    // flash of the outline that fades by itself.
    void SetSelectionHighlight(int mode);
    // A stroke drawn onto the body, taken into the frame the body was made
    // in; the bridge owns it. Null is ignored.
    void AddDrawingData(CQuilloDrawingData* drawing);
    // The drawings with their current placement as transform; still the
    // bridge's. Null without drawings.
    CQuilloDrawingDataCollection* GetDrawingData();
    // A copy of the drawings moved to where the sprites are now; the caller
    // owns it. Null without drawings.
    CQuilloDrawingDataCollection* GetPlacedDrawingData() const;

    SpritePtr GetMainSprite() const { return mySprites.empty() ? SpritePtr() : mySprites[0]; }
    const std::vector<SpritePtr>& GetSprites() const { return mySprites; }
    const std::vector<float>& GetInitialAngles() const { return myInitialAngles; }
    const SpritePtr& GetHighlight() const { return myHighlight; }
    const CVector2<float>& GetReferenceCenter() const { return myReferenceCenter; }

    std::string myName;
    bool myFadeOutOnDelete = false;
    // The application time the bridge was made (a fresh stroke hits harder;
    // the wireframe outline waits for it).
    unsigned myCreationTime = 0;

private:
    // Reading the "Gfx" element: the main sprite from the drawing read.
    void MakeMainSpriteFromDrawings();

    std::vector<SpritePtr> mySprites;
    SpritePtr myHighlight;
    Color mySpriteColor;
    CVector2<float> myBodyPosition;
    float myBodyAngle = 0;
    bool myHasUpdated = false;
    CVector2<float> myUpdateVector;
    std::vector<float> myInitialAngles;
    CVector2<float> myReferenceCenter;
    int myObjectType = OBJECT_ORDINARY;
    b2Body* myBody = nullptr;
    bool myIsRopeLink = false;
    b2Body* myNextLink = nullptr;
    b2Body* myPreviousLink = nullptr;
    std::unique_ptr<CQuilloDrawingDataCollection> myDrawingData;
    std::unique_ptr<ICollisionListener> myCollisionListener;
    std::unique_ptr<CResetState> myResetState;
};

class CQuilloGraphicsBridgeFactory : public kest::physics::IGraphicsBridgeFactory
{
public:
    // A new bridge of object type -1 with the main sprite, bound to body
    // (may be null, set later). The caller owns it.
    CQuilloGraphicsBridge* CreateBridge(b2Body* body,
                                        const CQuilloGraphicsBridge::SpritePtr& sprite = CQuilloGraphicsBridge::SpritePtr());
    // A bridge without a sprite, for a body being read.
    kest::physics::IGraphicsBridge* CreateFromXml(kest::CXmlNode* element) override;
};

// The bridge in the body's user data, or null.
inline CQuilloGraphicsBridge* GetBridge(const b2Body* body)
{
    // Box2D declares no const GetUserData.
    return body ? reinterpret_cast<CQuilloGraphicsBridge*>(const_cast<b2Body*>(body)->GetUserData().pointer) : nullptr;
}

// The sprite spans p1 to p2 plus margin (screen pixels, its height kept),
// turned along the line and centred between them. Non-finite points change
// nothing.
void StretchSpriteBetween(kest::CSprite* sprite, const CVector2<float>& p1, const CVector2<float>& p2, float margin);
// Fades the sprite out over a second; it goes 1150 ms from now.
void FadeOutSprite(kest::CSmartPtr<kest::CSprite> sprite);

// Debug outlines of physics shapes, in world pixels through the camera, on
// the running renderer's debug-line queue (drawn with the next frame).
void DrawShapeOutline(const b2Fixture* fixture, const kest::CColor<unsigned char>& color);
void DrawBodyOutlines(const b2Body* body, const kest::CColor<unsigned char>& color);
// An axis-aligned box from its lower to its upper corner (physics units).
void DrawBoxOutline(const CVector2<float>& lower, const CVector2<float>& upper, const kest::CColor<unsigned char>& color);
// Not closed.
void DrawPolylineOutline(const std::vector<CVector2<float> >& points, const kest::CColor<unsigned char>& color);

} // namespace quillo

#endif
