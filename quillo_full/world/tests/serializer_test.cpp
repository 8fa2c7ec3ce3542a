// The bodies of a world in XML and back, and what reading does with shapes
// that Box2D would abort on.
#include "worldimpltesting.h"

#include "kest/physics/additions.h"
#include "quillo_full/world/core/physicstask.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/document/physicsserializer.h"

#include <memory>

using quillo::CPhysicsSerializer;
using quillo::GetBridge;

namespace {

// Evaluated for its side effect: the world environment is set up during static initialisation,
// ahead of the tests.
const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Lets a unique_ptr hand its node to FreeNode, so trees are released even when an ASSERT leaves a
// test early.
struct CNodeFree
{
    void operator()(kest::CXmlNode* node) const { kest::CXmlNode::FreeNode(node); }
};
typedef std::unique_ptr<kest::CXmlNode, CNodeFree> NodePtr;

// Write and Read run the same serializer in its two directions, and the static helpers compose the
// XML that Read takes. Shape, Body and Vertices return plain text, so a test can nest or
// concatenate them freely.
class SerializerTest : public quillo_test::WorldImplTest
{
protected:
    // The world's "Bodies" inside a "World" element.
    NodePtr Write()
    {
        NodePtr world(kest::CXmlNode::CreateNewNode());
        world->SetName("World");
        kest::CXmlSerializeContext context(world.get(), kest::CXmlSerializeContext::WRITE);
        // Writing needs just the world. Reading below also passes the bridge factory, because the
        // bodies it makes get bridges.
        CPhysicsSerializer::CBodies bodies(impl->GetWorld());
        bodies.Serialize(context);
        return world;
    }
    // Reads "<World>" + text + "</World>" into the world; the bodies made.
    std::vector<b2Body*> Read(const std::string& bodiesText)
    {
        NodePtr world(kest::XmlReadString("<World>" + bodiesText + "</World>"));
        // An EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
        EXPECT_TRUE(world);
        kest::CXmlSerializeContext context(world.get(), kest::CXmlSerializeContext::READ);
        CPhysicsSerializer::CBodies bodies(impl->GetWorld(), &impl->myBridgeFactory);
        bodies.Serialize(context);
        return bodies.GetBodies();
    }
    // The attributes are joined straight to the tag name, so they must begin with a space. The
    // default type 2 is a polygon; the tests below use 0 for a circle and 1 for a box.
    static std::string Shape(const std::string& inner, const std::string& attributes = " shape_type=\"2\"")
    {
        return "<Shape" + attributes + ">" + inner + "</Shape>";
    }
    // Gives each body the same place, rotation and bridge data, so that cases differ in their
    // shapes alone. As with Shape, extra must start with a space.
    static std::string Body(const std::string& shapes, const std::string& extra = std::string())
    {
        return "<Body" + extra + "><Position x=\"1\" y=\"2\"/><Rotation>0.5</Rotation><Shapes>" + shapes +
               "</Shapes><Gfx><GameSpecificData>read</GameSpecificData></Gfx></Body>";
    }
    // std::to_string writes six decimals, enough for the smallest coordinate used here, 0.001.
    static std::string Vertices(const std::vector<CVector2<float> >& points)
    {
        std::string text = "<Vertices>";
        for (const CVector2<float>& p : points)
            text += "<Vertex x=\"" + std::to_string(p.x) + "\" y=\"" + std::to_string(p.y) + "\"/>";
        return text + "</Vertices>";
    }
    // A 2 x 2 square around the origin, counter-clockwise, with area 4.
    static std::string Square() { return Vertices({{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}); }
    // Box2D links a body's fixtures in a list that ends in null, so they are counted by walking
    // it.
    static int FixtureCount(const b2Body* body)
    {
        int n = 0;
        for (const b2Fixture* f = const_cast<b2Body*>(body)->GetFixtureList(); f; f = f->GetNext()) ++n;
        return n;
    }
};

// A saved world carries its bodies with their shapes, but no ground body, no
// body without a bridge and no rope link; its "Body" elements have no "id",
// every "Shape" has "LocalRotation" 0 and at most 8 vertices. Read back into
// an empty world it gives the same bodies.
TEST_F(SerializerTest, WorldWrittenAndReadBack)
{
    b2Body* box = Box(CVector2<float>(3, -2), CVector2<float>(2, 1), false, "crate");
    box->SetTransform(box->GetPosition(), 0.75f);
    // The body holds a coefficient that depends on the step length. The test sets 0.25 through the
    // conversion and converts back after reading, with the same step both times.
    box->SetLinearDamping(kest::physics::DampingToCoefficient(0.25f, quillo::CPhysicsTask::STEP_SECONDS));
    b2Body* ball = Box(CVector2<float>(-4, 1), CVector2<float>(1, 1), true, "ledge");
    (void)ball;
    b2BodyDef bare;
    // A body made directly in Box2D has no bridge, so it must be missing from the file.
    World().CreateBody(&bare);
    b2Body* link = Box(CVector2<float>(0, 5), CVector2<float>(1, 0.2f), false, "da_rope");
    GetBridge(link)->SetSerializable(false);

    NodePtr world = Write();
    // Four bodies were made here, but only the crate and the ledge may be written: the bare one
    // has no bridge and the link is marked as not serializable.
    ASSERT_EQ(1, world->GetChildCount());
    const kest::CXmlNode* bodies = world->GetChild(0);
    EXPECT_EQ("Bodies", bodies->GetName());
    ASSERT_EQ(2, bodies->GetChildCount());
    for (int i = 0; i < bodies->GetChildCount(); ++i) {
        const kest::CXmlNode* body = bodies->GetChild(i);
        EXPECT_FALSE(body->HasAttribute("id"));
        const kest::CXmlNode* shapes = kest::XmlFindChild(body, "Shapes");
        ASSERT_TRUE(shapes);
        for (int s = 0; s < shapes->GetChildCount(); ++s) {
            const kest::CXmlNode* shape = shapes->GetChild(s);
            EXPECT_EQ("0", kest::XmlFindChild(shape, "LocalRotation")->GetContent());
            EXPECT_LE(kest::XmlFindChild(shape, "Vertices")->GetChildCount(), 8);
        }
    }

    // The text is taken before the world is cleared, so what is read back can come from the XML
    // alone.
    const std::string text = kest::XmlNodeToString(world.get());
    // Without this the look-ups by id below could find the original bodies instead of the ones
    // just read.
    myTask->Clear();
    NodePtr again(kest::XmlReadString(text));
    kest::CXmlSerializeContext context(again.get(), kest::CXmlSerializeContext::READ);
    CPhysicsSerializer::CBodies reader(impl->GetWorld(), &impl->myBridgeFactory);
    reader.Serialize(context);
    ASSERT_EQ(2u, reader.GetBodies().size());
    b2Body* crate = myTask->FindBodyById("crate");
    b2Body* ledge = myTask->FindBodyById("ledge");
    ASSERT_TRUE(crate && ledge);
    EXPECT_EQ(b2_dynamicBody, crate->GetType());
    EXPECT_EQ(b2_staticBody, ledge->GetType());
    EXPECT_NEAR(3, crate->GetPosition().x, 1e-4);
    EXPECT_NEAR(0.75f, crate->GetAngle(), 1e-4);
    EXPECT_NEAR(0.25f, kest::physics::DampingFromCoefficient(crate->GetLinearDamping(), quillo::CPhysicsTask::STEP_SECONDS), 1e-4);
    // Area 2 times density 1 gives mass 2, so one number covers both the size and the density.
    EXPECT_NEAR(2.0f, crate->GetMass(), 1e-3) << "the 2 x 1 box keeps its size and density";
    // The link has to hold both ways: from the body to its bridge and from the bridge back to the
    // same body.
    EXPECT_EQ(crate, GetBridge(crate)->GetBody());
    EXPECT_NEAR(0.75f, GetBridge(crate)->GetBodyAngle(), 1e-4) << "the bridge stands at its body at once";
}

// Shapes from a file: what Box2D would refuse or abort on is skipped with a
// warning; what the format leaves out takes the defaults.
TEST_F(SerializerTest, ShapesReadWithTheirLimitsAndDefaults)
{
    // A default above zero, so that shapes without a density give dynamic bodies; a density of 0
    // makes a body static, as one of the cases shows.
    quillo_test::Gameplay().physicsDefaultDensity = 3;
    std::vector<CVector2<float> > ten;
    // A regular polygon of radius 2: the angle step 0.6283185 is a tenth of a full turn. It has
    // two corners more than the 8 that are kept.
    for (int i = 0; i < 10; ++i)
        ten.push_back(CVector2<float>(2 * std::cos(i * 0.6283185f), 2 * std::sin(i * 0.6283185f)));
    const std::string density1 = "<Density>1</Density>";

    struct Case
    {
        const char* what;
        std::string shapes;
        int fixtures;       // -1: no body at all
        b2BodyType type;
        int vertices;  // of the first fixture, a polygon; -1: not looked at
        // Text the log must contain; with a null pointer the log is not looked at.
        const char* warning;
    };
    // Broken shapes stand beside a good square in most cases, to show that one bad shape costs
    // neither its neighbours nor the body. The tiny triangle has only an empty polygon next to it,
    // so no fixture is left and the whole body is refused.
    const Case cases[] = {
        {"10 vertices read as the first 8", Shape(Vertices(ten)), 1, b2_dynamicBody, 8, nullptr},
        {"unknown and missing types give no shape",
         Shape("<Density>1</Density>", " shape_type=\"3\"") + Shape("") + Shape(density1 + Square()), 1,
         b2_dynamicBody, 4, nullptr},
        {"2 vertices skipped", Shape(density1 + Vertices({{0, 0}, {1, 0}})) + Shape(density1 + Square()), 1,
         b2_dynamicBody, 4, "skipped"},
        {"collinear polygon skipped", Shape(density1 + Vertices({{0, 0}, {1, 0}, {2, 0}})) + Shape(Square()), 1,
         b2_dynamicBody, 4, "skipped"},
        {"only broken shapes: no body", Shape(Vertices({{0, 0}, {0.001f, 0}, {0, 0.001f}})) + Shape(""), -1,
         b2_staticBody, -1, "refused"},
        {"density 0 makes it static", Shape("<Density>0</Density>" + Square()), 1, b2_staticBody, 4, nullptr},
        {"a non-number density takes the default",
         Shape("<Density>nan</Density>" + Square()), 1, b2_dynamicBody, 4, nullptr},
        {"circle with its radius", Shape("<LocalPosition x=\"0.5\" y=\"0\"/><Radius>0.25</Radius>",
                                         " shape_type=\"0\""),
         1, b2_dynamicBody, -1, nullptr},
        {"box of Box2D's default size", Shape("<LocalRotation>1.5</LocalRotation>", " shape_type=\"1\""), 1,
         b2_dynamicBody, 4, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty world, and its log capture is new as well, so a warning
        // from the case before cannot satisfy this one.
        myTask->Clear();
        kest_test::CLogCapture log;
        const std::vector<b2Body*> made = Read("<Bodies>" + Body(c.shapes) + "</Bodies>");
        if (c.warning) {
            EXPECT_TRUE(log.Has(c.warning));
        }
        // No body was made, so there is no made[0] to look at and the remaining checks are
        // skipped.
        if (c.fixtures < 0) {
            EXPECT_TRUE(made.empty());
            continue;
        }
        ASSERT_EQ(1u, made.size());
        b2Body* body = made[0];
        EXPECT_EQ(c.fixtures, FixtureCount(body));
        EXPECT_EQ(c.type, body->GetType());
        EXPECT_EQ(0.0f, body->GetLinearDamping()) << "no damping when none is given";
        const b2Shape* shape = body->GetFixtureList()->GetShape();
        if (c.vertices > 0) {
            // Must stop the test if it fails, because the cast in the next line is valid for a
            // polygon only.
            ASSERT_EQ(b2Shape::e_polygon, shape->GetType());
            EXPECT_EQ(c.vertices, static_cast<const b2PolygonShape*>(shape)->m_count);
        }
    }
}

// Densities: an absent or negative one is the option's; friction defaults
// to Box2D's 0.2; a circle keeps its offset; a box is 2 x 2 at its place.
TEST_F(SerializerTest, ShapeValuesTakeTheFormatsDefaults)
{
    quillo_test::Gameplay().physicsDefaultDensity = 3;
    // The first body is a box with an offset, a negative density and a group; the second a circle
    // with friction and radius. Each leaves out what the other gives, so defaults and given values
    // are both seen.
    const std::vector<b2Body*> made = Read(
        "<Bodies>" +
        Body(Shape("<LocalPosition x=\"1\" y=\"0\"/><Density>-2</Density><GroupIndex>-7</GroupIndex>",
                   " shape_type=\"1\"")) +
        Body(Shape("<LocalPosition x=\"0.5\" y=\"0\"/><Friction>0.9</Friction><Radius>0.25</Radius>",
                   " shape_type=\"0\"")) +
        "</Bodies>");
    ASSERT_EQ(2u, made.size());
    const b2Fixture* box = made[0]->GetFixtureList();
    // The density -2 is replaced by the default 3, and the box has area 2 x 2 = 4, so the mass is
    // 12.
    EXPECT_NEAR(3 * 4, made[0]->GetMass(), 1e-3);
    EXPECT_NEAR(0.2f, box->GetFriction(), 1e-6);
    EXPECT_EQ(-7, box->GetFilterData().groupIndex);
    // The box is uniform, so its centre of mass shows where LocalPosition put it.
    EXPECT_NEAR(1, made[0]->GetLocalCenter().x, 1e-4);
    const b2CircleShape* circle = static_cast<const b2CircleShape*>(made[1]->GetFixtureList()->GetShape());
    EXPECT_NEAR(0.5f, circle->m_p.x, 1e-6);
    EXPECT_NEAR(0.25f, circle->m_radius, 1e-6);
    EXPECT_NEAR(0.9f, made[1]->GetFixtureList()->GetFriction(), 1e-6);
}

// A body element that names a far-away place, non-numbers or a hostile
// group index, never reaches Box2D as such.
TEST_F(SerializerTest, HostileBodyValuesAreRefused)
{
    kest_test::CLogCapture log;
    const std::string square = Shape("<Density>1</Density>" + Square());
    // The first body is valid except for its position. The second has no position and carries bad
    // damping values and a group of 99999, more than Box2D's 16-bit group index can hold.
    std::vector<b2Body*> made = Read("<Bodies><Body><Position x=\"1e30\" y=\"0\"/><Shapes>" + square +
                                     "</Shapes></Body><Body linearDamping=\"nan\" angularDamping=\"-5\"><Shapes>" +
                                     Shape("<Density>1</Density><GroupIndex>99999</GroupIndex>" + Square()) +
                                     "</Shapes></Body></Bodies>");
    // Only the second body is made: a bad position refuses the body, while bad damping or a bad
    // group is replaced by 0 and the body stays.
    ASSERT_EQ(1u, made.size());
    EXPECT_TRUE(log.Has("too far out", kest::LOG_ERROR));
    EXPECT_EQ(0.0f, made[0]->GetLinearDamping());
    EXPECT_EQ(0.0f, made[0]->GetAngularDamping());
    EXPECT_EQ(0, made[0]->GetFixtureList()->GetFilterData().groupIndex);
}

} // namespace
