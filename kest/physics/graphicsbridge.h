// The engine side of the link between a physics body and what draws it. A
// body's user data points to its bridge; the world steps the body and then
// calls Update so the bridge can bring its sprites to the body. The game
// implements the bridge once; the engine only knows this interface.
//
// Ownership: a bridge belongs to its body's owner (the level world), which
// deletes it through this interface when the body goes. Main thread only.
#ifndef KEST_PHYSICS_GRAPHICSBRIDGE_H
#define KEST_PHYSICS_GRAPHICSBRIDGE_H

#include "kest/utils/math/vector2.h"

namespace kest {

class CXmlNode;
class CXmlSerializeContext;

namespace physics {

class IGraphicsBridge
{
public:
    virtual ~IGraphicsBridge() {}

    // The body is at position with angle (radians); third is a velocity or
    // an offset, (0, 0) from the level world.
    virtual void Update(const CVector2<float>& position, float angle, const CVector2<float>& third) = 0;
    virtual bool IsValid() { return true; }
    virtual void SetUserValue(int value) { myUserValue = value; }
    virtual int GetUserValue() { return myUserValue; }
    virtual void Serialize(CXmlSerializeContext& context) = 0;
    // Whether the body is written among the world's bodies (rope links are not).
    virtual bool IsSerializable() { return mySerializable; }
    virtual void SetSerializable(bool serializable) { mySerializable = serializable; }
    virtual void SetObjectType(int type) = 0;

protected:
    bool mySerializable = true;
    int myUserValue = 0;
};

class IGraphicsBridgeFactory
{
public:
    virtual ~IGraphicsBridgeFactory() {}
    // A new bridge for a body being read; element may be null (the bridge's
    // data is read afterwards). The caller owns the result.
    virtual IGraphicsBridge* CreateFromXml(CXmlNode* element) = 0;
};

} // namespace physics
} // namespace kest

#endif
