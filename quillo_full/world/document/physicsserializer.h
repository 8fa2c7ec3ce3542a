// The bodies of a level world in XML ("Bodies", one "Body" each, with its
// "Shapes" and the bridge's "Gfx") and back. Each record has one Serialize
// for both directions; the level document puts "Bodies" into its "World"
// and writes the bodies of ropes as single "Body" records with ids.
//
// Reading trusts nothing in the file: every shape is checked before it
// reaches Box2D (a refused one is skipped with a warning), a body without a
// shape left is not made, and a body whose shapes all have density 0 is
// static. File shape types: 0 circle, 1 box, 2 polygon (at most 8 vertices,
// at most 64 shapes a body). Positions are body origins in physics units;
// a shape's vertices are written relative to its centroid ("LocalPosition").
//
// Main thread only; never while the world steps.
#ifndef QUILLO_WORLD_DOCUMENT_PHYSICSSERIALIZER_H
#define QUILLO_WORLD_DOCUMENT_PHYSICSSERIALIZER_H

#include "kest/physics/graphicsbridge.h"
#include "kest/physics/shapes.h"
#include "kest/utils/math/vector2.h"
#include "quillo_full/world/model/bodyfactory.h"

#include <box2d/box2d.h>

#include <memory>
#include <vector>

namespace kest {
class CXmlSerializeContext;
}

namespace quillo {

class CPhysicsSerializer
{
public:
    enum EShapeType
    {
        SHAPE_CIRCLE = 0,
        SHAPE_BOX = 1,
        SHAPE_POLYGON = 2
    };
    static constexpr int MAX_SHAPES = MAX_BODY_SHAPES;
    static constexpr int MAX_VERTICES = 8;
    static const char* const SOURCE_NAME;  // "cphysicsserializer", quoted by XML warnings

    // A shape definition of the type with Box2D's defaults (circle of
    // radius 1, box of half extents 1, polygon without vertices); null for
    // any other type. The caller owns it.
    static kest::physics::CShapeDef* CreateShapeDef(int type);

    // One "Body". Writing: the body (with its bridge's "Gfx" when it has one).
    // Reading: the definition, the shapes and a bridge from the factory, kept
    // until CreateBody.
    class CBodyRecord
    {
    public:
        CBodyRecord(b2Body* body, int id);
        CBodyRecord(kest::physics::IGraphicsBridgeFactory* factory, int id);
        // Deletes a bridge that no body took.
        ~CBodyRecord();
        CBodyRecord(const CBodyRecord&) = delete;
        CBodyRecord& operator=(const CBodyRecord&) = delete;

        void Serialize(kest::CXmlSerializeContext& context);

        // After reading: the body in the world, carrying the bridge (and the
        // bridge brought to it); null, with the bridge deleted, when the body
        // cannot be built.
        b2Body* CreateBody(b2World* world);

        int myId;
        // Writing: the bridge's "Gfx" too (rope pieces in the level
        // document are written without).
        bool myWithGfx = true;
        b2BodyDef myBodyDef;
        // As the game keeps them: factors per step, 0..1.
        float myLinearDamping = 0;
        float myAngularDamping = 0;
        std::vector<kest::physics::CShapeDef> myShapes;
        kest::physics::IGraphicsBridge* myBridge = nullptr;

    private:
        b2Body* myBody;
        kest::physics::IGraphicsBridgeFactory* myFactory;
    };

    // "Bodies": the world's bodies but the ground body and those without a
    // bridge or whose bridge is not serialisable (writing); every "Body"
    // child made into a body (reading, with the factory).
    class CBodies
    {
    public:
        CBodies(b2World* world, kest::physics::IGraphicsBridgeFactory* factory = nullptr)
            : myWorld(world), myFactory(factory)
        {
        }
        // Writing appends "Bodies" to the current node; reading reads the
        // child "Bodies" when there is one.
        void Serialize(kest::CXmlSerializeContext& context);
        // Reading: the bodies made, in document order.
        const std::vector<b2Body*>& GetBodies() const { return myBodies; }

    private:
        b2World* myWorld;
        kest::physics::IGraphicsBridgeFactory* myFactory;
        std::vector<b2Body*> myBodies;
    };
};

} // namespace quillo

#endif
