#include "quillo_full/world/document/physicsserializer.h"

#include "kest/physics/additions.h"
#include "kest/utils/log/log.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/world/bridge/graphicsbridge.h"
#include "quillo_full/world/model/bodyfactory.h"
#include "quillo_full/world/model/worldmode.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillo {

using kest::CXmlSerializeContext;
using kest::physics::CShapeDef;

const char* const CPhysicsSerializer::SOURCE_NAME = "cphysicsserializer";

namespace {

// Box2D 1.4's shape defaults, which files without the values rely on.
constexpr float DEFAULT_FRICTION = 0.2f;
constexpr float DEFAULT_SIZE = 1.0f;

void Mark(CXmlSerializeContext& context, int line)
{
    context.myFileName = CPhysicsSerializer::SOURCE_NAME;
    context.myLine = line;
}

CVector2<float> ToVector(const b2Vec2& v) { return CVector2<float>(v.x, v.y); }

// The offset d from c written for a vertex at v: the reader takes d + c, so
// d is v - c or a float next to it that gives v back exactly; false when
// none does (d's steps can be coarser than v's).
bool OffsetAddingBackTo(float v, float c, float& d)
{
    float down = v - c, up = down;
    for (int step = 0; step < 4; ++step) {
        if (down + c == v) return (d = down), true;
        if (up + c == v) return (d = up), true;
        down = std::nextafter(down, -std::numeric_limits<float>::infinity());
        up = std::nextafter(up, std::numeric_limits<float>::infinity());
    }
    return false;
}

// The vertices' offsets from the centre on one axis (x: 0, y: 1), so that a
// load gives every vertex back exactly and the library computes the same
// centroid again; the centre becomes 0 when it cannot (the offsets are then
// the vertices themselves).
void OffsetsOnAxis(const b2PolygonShape& polygon, int axis, float& centre, std::vector<CVector2<float> >& offsets)
{
    for (int i = 0; i < polygon.m_count; ++i) {
        float& d = axis == 0 ? offsets[i].x : offsets[i].y;
        if (!OffsetAddingBackTo(axis == 0 ? polygon.m_vertices[i].x : polygon.m_vertices[i].y, centre, d)) {
            centre = 0;
            break;
        }
    }
    if (centre != 0) return;
    for (int i = 0; i < polygon.m_count; ++i)
        (axis == 0 ? offsets[i].x : offsets[i].y) = axis == 0 ? polygon.m_vertices[i].x : polygon.m_vertices[i].y;
}

// The polygon a file's vertices at the shape's own vertices give; false,
// with the shape left as it is, when they would not build.
bool RebuildPolygon(const b2PolygonShape& shape, b2PolygonShape& rebuilt)
{
    kest::physics::CShapeDef def;
    def.kind = kest::physics::CShapeDef::POLYGON;
    def.vertices.assign(shape.m_vertices, shape.m_vertices + shape.m_count);
    b2CircleShape unused;
    return kest::physics::MakeShape(def, unused, rebuilt, nullptr);
}

// "Vertex" children of "Vertices": polygon vertices relative to the shape's
// centroid when writing; every vertex found when reading.
class CVertexList
{
public:
    explicit CVertexList(std::vector<CVector2<float> >& vertices) : myVertices(vertices) {}
    void Serialize(CXmlSerializeContext& context)
    {
        if (context.IsWriting()) {
            for (const CVector2<float>& vertex : myVertices) {
                Mark(context, __LINE__);
                kest::XmlWriteChild(context, vertex, "Vertex");
            }
            return;
        }
        const kest::CXmlNode* node = context.GetCurrentNode();
        for (int i = 0; node && i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() != "Vertex") continue;
            CVector2<float> vertex;
            kest::XmlReadAttribute(child, "x", vertex.x);
            kest::XmlReadAttribute(child, "y", vertex.y);
            myVertices.push_back(vertex);
        }
    }

private:
    std::vector<CVector2<float> >& myVertices;
};

// One "Shape": a fixture of a body (writing) or a definition (reading, null
// after a type nobody makes).
class CShapeRecord
{
public:
    explicit CShapeRecord(const b2Fixture* fixture) : myFixture(fixture) {}
    CShapeRecord() : myFixture(nullptr) {}

    void Serialize(CXmlSerializeContext& context)
    {
        if (context.IsWriting())
            Write(context);
        else
            Read(context);
    }

    std::unique_ptr<CShapeDef> myDef;

private:
    void Write(CXmlSerializeContext& context)
    {
        const b2Shape* shape = myFixture->GetShape();
        const bool circle = shape->GetType() == b2Shape::e_circle;
        int type = circle ? CPhysicsSerializer::SHAPE_CIRCLE : CPhysicsSerializer::SHAPE_POLYGON;
        context.AddAttribute("shape_type", kest::XmlValueToAttribute(type));

        CVector2<float> centre;
        std::vector<CVector2<float> > vertices;
        if (circle) {
            centre = ToVector(static_cast<const b2CircleShape*>(shape)->m_p);
        } else {
            const b2PolygonShape* polygon = static_cast<const b2PolygonShape*>(shape);
            // Written as a load would build it again: a box's centroid is
            // its given centre, a polygon's the library's sum over the hull,
            // and only the second is what the next load computes.
            b2PolygonShape rebuilt;
            if (RebuildPolygon(*polygon, rebuilt)) polygon = &rebuilt;
            centre = ToVector(polygon->m_centroid);
            // Box2D's centroid of a shape centred on the body origin is
            // float noise (6e-8 for a box of 1.4); written, read and
            // computed again it changes, and so would the next save.
            float extent = 0;
            for (int i = 0; i < polygon->m_count; ++i)
                extent = std::max(extent, std::max(std::fabs(polygon->m_vertices[i].x), std::fabs(polygon->m_vertices[i].y)));
            if (std::fabs(centre.x) < extent * 1e-5f) centre.x = 0;
            if (std::fabs(centre.y) < extent * 1e-5f) centre.y = 0;
            vertices.assign(polygon->m_count, CVector2<float>(0, 0));
            OffsetsOnAxis(*polygon, 0, centre.x, vertices);
            OffsetsOnAxis(*polygon, 1, centre.y, vertices);
            // A load adds the centre back, which turns a -0 into 0: written
            // so, the next save writes the same text. (+ 0 leaves any other
            // value as it is.)
            for (CVector2<float>& v : vertices) v = CVector2<float>(v.x + 0.0f, v.y + 0.0f);
        }
        Mark(context, __LINE__);
        kest::XmlWriteChild(context, centre, "LocalPosition");
        kest::XmlWriteChild(context, 0.0f, "LocalRotation");
        kest::XmlWriteChild(context, myFixture->GetFriction(), "Friction");
        kest::XmlWriteChild(context, myFixture->GetRestitution(), "Restitution");
        kest::XmlWriteChild(context, myFixture->GetDensity(), "Density");
        kest::XmlWriteChild(context, static_cast<int>(myFixture->GetFilterData().groupIndex), "GroupIndex");
        Mark(context, __LINE__);
        if (circle) {
            kest::XmlWriteChild(context, shape->m_radius, "Radius");
        } else {
            CVertexList list(vertices);
            kest::XmlWriteChild(context, list, "Vertices");
        }
    }

    void Read(CXmlSerializeContext& context)
    {
        int type = -1;
        kest::XmlReadAttribute(context.GetCurrentNode(), "shape_type", type);
        myDef.reset(CPhysicsSerializer::CreateShapeDef(type));
        if (!myDef) return;
        CShapeDef& def = *myDef;
        def.density = -1;

        CVector2<float> centre;
        float ignoredRotation = 0;
        int group = 0;
        Mark(context, __LINE__);
        kest::XmlReadChild(context, centre, "LocalPosition");
        kest::XmlReadChild(context, ignoredRotation, "LocalRotation");
        kest::XmlReadChild(context, def.friction, "Friction");
        kest::XmlReadChild(context, def.restitution, "Restitution");
        kest::XmlReadChild(context, def.density, "Density");
        kest::XmlReadChild(context, group, "GroupIndex");
        if (group >= std::numeric_limits<short>::min() && group <= std::numeric_limits<short>::max())
            def.groupIndex = static_cast<short>(group);
        if (!(def.density >= 0)) def.density = CGlobalOptions::GetSingletonPtr()->myGameplay->physicsDefaultDensity;
        def.localPosition.Set(centre.x, centre.y);

        Mark(context, __LINE__);
        if (type == CPhysicsSerializer::SHAPE_CIRCLE) {
            kest::XmlReadChild(context, def.radius, "Radius");
        } else if (type == CPhysicsSerializer::SHAPE_POLYGON) {
            std::vector<CVector2<float> > vertices;
            CVertexList list(vertices);
            kest::XmlReadChild(context, list, "Vertices");
            if (vertices.size() > static_cast<size_t>(CPhysicsSerializer::MAX_VERTICES))
                vertices.resize(CPhysicsSerializer::MAX_VERTICES);
            for (const CVector2<float>& v : vertices) def.vertices.push_back(b2Vec2(v.x + centre.x, v.y + centre.y));
        }
    }

    const b2Fixture* myFixture;
};

// "Shapes": the body's fixtures in the order they were made, or the
// definitions read. Box2D puts a new fixture at the head of the body's list,
// so the list is written from its end: a body read from a file is saved with
// its shapes in the file's order, and the next load makes the same list.
class CShapeList
{
public:
    CShapeList(const b2Body* body, std::vector<CShapeDef>* shapes) : myBody(body), myShapes(shapes) {}

    void Serialize(CXmlSerializeContext& context)
    {
        if (context.IsWriting()) {
            std::vector<const b2Fixture*> fixtures;
            for (const b2Fixture* fixture = myBody->GetFixtureList(); fixture; fixture = fixture->GetNext())
                fixtures.push_back(fixture);
            for (auto it = fixtures.rbegin(); it != fixtures.rend(); ++it) {
                CShapeRecord record(*it);
                Mark(context, __LINE__);
                kest::XmlWriteChild(context, record, "Shape");
            }
            return;
        }
        const kest::CXmlNode* node = context.GetCurrentNode();
        for (int i = 0; node && i < node->GetChildCount(); ++i) {
            const kest::CXmlNode* child = node->GetChild(i);
            if (child->GetName() != "Shape") continue;
            CShapeRecord record;
            kest::XmlNodeToValue(child, record);
            if (!record.myDef) continue;
            if (myShapes->size() < static_cast<size_t>(CPhysicsSerializer::MAX_SHAPES))
                myShapes->push_back(*record.myDef);
        }
    }

private:
    const b2Body* myBody;
    std::vector<CShapeDef>* myShapes;
};

// The bridge's own element, through the bridge's Serialize.
class CBridgeRef
{
public:
    explicit CBridgeRef(kest::physics::IGraphicsBridge* bridge) : myBridge(bridge) {}
    void Serialize(CXmlSerializeContext& context) { myBridge->Serialize(context); }

private:
    kest::physics::IGraphicsBridge* myBridge;
};

} // namespace

CShapeDef* CPhysicsSerializer::CreateShapeDef(int type)
{
    CShapeDef* def = nullptr;
    switch (type) {
    case SHAPE_CIRCLE:
        def = new CShapeDef;
        def->kind = CShapeDef::CIRCLE;
        def->radius = DEFAULT_SIZE;
        break;
    case SHAPE_BOX:
        def = new CShapeDef;
        def->kind = CShapeDef::BOX;
        def->halfExtents.Set(DEFAULT_SIZE, DEFAULT_SIZE);
        break;
    case SHAPE_POLYGON:
        def = new CShapeDef;
        def->kind = CShapeDef::POLYGON;
        break;
    default:
        return nullptr;
    }
    def->friction = DEFAULT_FRICTION;
    return def;
}

// --- one body --------------------------------------------------------------------

CPhysicsSerializer::CBodyRecord::CBodyRecord(b2Body* body, int id) : myId(id), myBody(body), myFactory(nullptr) {}

CPhysicsSerializer::CBodyRecord::CBodyRecord(kest::physics::IGraphicsBridgeFactory* factory, int id)
    : myId(id), myBody(nullptr), myFactory(factory)
{
}

CPhysicsSerializer::CBodyRecord::~CBodyRecord()
{
    if (!myBody) delete myBridge;
}

void CPhysicsSerializer::CBodyRecord::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        if (!myBody) return;
        Mark(context, __LINE__);
        if (myId != 0) context.AddAttribute("id", kest::XmlValueToAttribute(myId));
        context.AddAttribute("linearDamping",
                             kest::XmlValueToAttribute(kest::physics::DampingFromCoefficient(myBody->GetLinearDamping(), WORLD_STEP_SECONDS)));
        context.AddAttribute("angularDamping", kest::XmlValueToAttribute(
                                                   kest::physics::DampingFromCoefficient(myBody->GetAngularDamping(), WORLD_STEP_SECONDS)));
        kest::XmlWriteChild(context, ToVector(myBody->GetPosition()), "Position");
        kest::XmlWriteChild(context, myBody->GetAngle(), "Rotation");
        CShapeList shapes(myBody, nullptr);
        Mark(context, __LINE__);
        kest::XmlWriteChild(context, shapes, "Shapes");
        if (CQuilloGraphicsBridge* bridge = myWithGfx ? GetBridge(myBody) : nullptr) {
            CBridgeRef gfx(bridge);
            Mark(context, __LINE__);
            kest::XmlWriteChild(context, gfx, "Gfx");
        }
        return;
    }

    const kest::CXmlNode* node = context.GetCurrentNode();
    Mark(context, __LINE__);
    kest::XmlReadAttribute(node, "id", myId);
    kest::XmlReadAttribute(node, "linearDamping", myLinearDamping);
    kest::XmlReadAttribute(node, "angularDamping", myAngularDamping);
    CVector2<float> position = ToVector(myBodyDef.position);
    kest::XmlReadChild(context, position, "Position");
    myBodyDef.position.Set(position.x, position.y);
    kest::XmlReadChild(context, myBodyDef.angle, "Rotation");
    CShapeList shapes(nullptr, &myShapes);
    Mark(context, __LINE__);
    kest::XmlReadChild(context, shapes, "Shapes");

    delete myBridge;
    myBridge = myFactory ? myFactory->CreateFromXml(nullptr) : nullptr;
    if (myBridge && context.HasChild("Gfx")) {
        CBridgeRef gfx(myBridge);
        Mark(context, __LINE__);
        kest::XmlReadChild(context, gfx, "Gfx");
    }
}

b2Body* CPhysicsSerializer::CBodyRecord::CreateBody(b2World* world)
{
    if (myBody) return nullptr;
    b2BodyDef def = myBodyDef;
    def.linearDamping = kest::physics::DampingToCoefficient(myLinearDamping, WORLD_STEP_SECONDS);
    def.angularDamping = kest::physics::DampingToCoefficient(myAngularDamping, WORLD_STEP_SECONDS);
    b2Body* body = CreateCheckedBody(world, def, myShapes, "CPhysicsSerializer::CreateBody()");
    // The body's user data can only hold the game's own bridge.
    CQuilloGraphicsBridge* bridge = dynamic_cast<CQuilloGraphicsBridge*>(myBridge);
    if (!body || !bridge) {
        delete myBridge;
        myBridge = nullptr;
        return body;
    }
    myBody = body;
    body->GetUserData().pointer = reinterpret_cast<uintptr_t>(bridge);
    bridge->SetBody(body);
    bridge->Update(ToVector(body->GetPosition()), body->GetAngle(), CVector2<float>(0, 0));
    return body;
}

// --- the world's bodies ----------------------------------------------------------

void CPhysicsSerializer::CBodies::Serialize(CXmlSerializeContext& context)
{
    if (context.IsWriting()) {
        Mark(context, __LINE__);
        context.BeginChild("Bodies");
        for (b2Body* body = myWorld ? myWorld->GetBodyList() : nullptr; body; body = body->GetNext()) {
            CQuilloGraphicsBridge* bridge = GetBridge(body);
            // The ground body has no bridge; rope links are stored with their rope.
            if (!bridge || !bridge->IsSerializable()) continue;
            CBodyRecord record(body, 0);
            Mark(context, __LINE__);
            kest::XmlWriteChild(context, record, "Body");
        }
        context.EndChild("Bodies");
        return;
    }

    myBodies.clear();
    const kest::CXmlNode* node = context.NextChild("Bodies");
    for (int i = 0; node && i < node->GetChildCount(); ++i) {
        const kest::CXmlNode* child = node->GetChild(i);
        if (child->GetName() != "Body") continue;
        CBodyRecord record(myFactory, 0);
        kest::XmlNodeToValue(child, record);
        if (b2Body* body = record.CreateBody(myWorld)) myBodies.push_back(body);
    }
}

} // namespace quillo
