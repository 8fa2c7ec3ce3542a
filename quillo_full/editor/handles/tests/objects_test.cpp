// Picking, the editor selection and the object files on a headless level
// world: what is found at a point, groups moved and turned together, and
// objects written out and made again as equal copies.
#include "quillo_full/editor/handles/draggable.h"
#include "quillo_full/editor/handles/selection.h"

#include "kest/utils/filesystem/filesystem.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/world/objects/ropes.h"
#include "quillo_full/world/tests/worldtesting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace quillo;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// Deletes the handle at the end of its scope; the object stays in the level, so a test may make
// handles freely just to pick or compare.
typedef std::unique_ptr<IDraggableInterface> Handle;

// Adds picture data and short ways to put objects into the level to the common world fixture. The
// Add helpers return raw pointers to objects the level then owns, so they are good only while the
// object stays in it.
class EditorObjectsTest : public quillo_test::WorldTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        // The pictures of pins, stars and arrows, from the game's data folder.
        std::error_code ignored;
        std::filesystem::create_directory_symlink(QUILLO_DATA_DIR, "data", ignored);
    }
    void TearDown() override
    {
        // The link is removed last, so the pictures can still be reached during the base fixture's
        // teardown.
        WorldTest::TearDown();
        std::error_code ignored;
        std::filesystem::remove("data", ignored);
    }

    Handle At(const CVector2<float>& point, bool whole) { return Handle(GetDraggableAt(myTask.get(), point, whole)); }

    CWallPin* AddWallPin(const CVector2<float>& at)
    {
        CWallPin* pin = new CWallPin(CVector2<int>(0, 0), 2);
        pin->SetWorldPosition(at);
        myTask->AddWallPin(pin);
        return pin;
    }
    CForceObject* AddForce(const CVector2<float>& at)
    {
        CForceObject* force = new CForceObject;
        force->SetPosition(at);
        myTask->AddForceObject(force);
        return force;
    }
    std::vector<b2Body*> Rope(const CVector2<float>& from, const CVector2<float>& to)
    {
        // The rope's points are relative to from: a rope from (-3, -5) to (3, -5) is given (0, 0)
        // and (6, 0).
        myTask->AddRope(from, 0, {CVector2<float>(0, 0), to - from}, kest::CColor<unsigned char>(10, 20, 30, 255),
                        false);
        std::vector<b2Body*> pieces;
        // The pieces of one rope share a name. The first body whose name contains da_rope settles
        // which rope is collected, and later bodies must match that name; with several ropes in
        // the level the result is the one found first in the body list.
        for (b2Body* body : myTask->GetBodies())
            if (GetBridge(body) && GetBridge(body)->myName.find("da_rope") != std::string::npos &&
                (pieces.empty() || GetBridge(body)->myName == GetBridge(pieces[0])->myName))
                pieces.push_back(body);
        return pieces;
    }
    static std::string IdOf(b2Body* body) { return GetBridge(body)->myName; }
};

TEST_F(EditorObjectsTest, PickingTakesPinsThenForcesThenStarsThenBodies)
{
    const CVector2<float> p(2, -3);
    struct Case
    {
        // Objects pile up at one point from the lowest rank upwards: 3 means ball, star and force
        // object, and the force object must win over the other two.
        int objects;  // how many of: ball, star, force, user pin, wall pin (from the end of the list)
        int expected;
    } cases[] = {{5, IDraggableInterface::WALL_PIN},     {4, IDraggableInterface::USER_PIN},
                 {3, IDraggableInterface::FORCE_OBJECT}, {2, IDraggableInterface::COLLECTABLE},
                 {1, IDraggableInterface::BODY},         {0, 0}};
    for (const Case& c : cases) {
        // A fresh level for each case, or the objects of the case before would still lie at the
        // point.
        myTask.reset(new CPhysicsTask);
        if (c.objects >= 1) myTask->AddBall(p);
        if (c.objects >= 2) myTask->AddCollectable(p);
        if (c.objects >= 3) AddForce(p);
        if (c.objects >= 4) {
            ASSERT_TRUE(myTask->AddUserPin(p, kest::CSpritePtr(), true));
        }
        if (c.objects >= 5) AddWallPin(p);
        // The ball is picked with either flag, so the expected kind is the same for both.
        for (bool whole : {false, true}) {
            Handle h = At(p, whole);
            EXPECT_EQ(c.expected, h ? h->GetDraggableType() : 0) << c.objects << " objects, whole " << whole;
        }
    }
}

TEST_F(EditorObjectsTest, WithoutTheWholeObjectFlagOnlyTheBallAndRocketsArePicked)
{
    // Three kinds of body, far enough apart that a pick can reach just one: a plain box, a box
    // with a rocket's name, and a rope.
    b2Body* drawn = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false);
    b2Body* rocket = Box(CVector2<float>(10, 0), CVector2<float>(2, 2), false, "da_rocket_01");
    const std::vector<b2Body*> rope = Rope(CVector2<float>(-10, -5), CVector2<float>(-4, -5));
    ASSERT_GE(rope.size(), 3u);

    EXPECT_EQ(nullptr, At(CVector2<float>(0, 0), false));
    Handle body = At(CVector2<float>(0, 0), true);
    ASSERT_TRUE(body);
    EXPECT_EQ(drawn, static_cast<CDraggableBody*>(body.get())->GetBody());
    // Within the selection buffer of the edge still counts.
    EXPECT_TRUE(At(CVector2<float>(1.5f, 0), true));
    // The name alone sets this box apart from the first, and it is enough to be picked with either
    // flag.
    for (bool whole : {false, true}) {
        Handle r = At(CVector2<float>(10, 0), whole);
        ASSERT_TRUE(r);
        EXPECT_EQ(rocket, static_cast<CDraggableBody*>(r.get())->GetBody());
    }

    // The rope's grip is the position of its middle piece in pixels, while picking takes world
    // units, hence the conversion.
    EXPECT_EQ(nullptr, At(PixelsToPhysics(CDraggableBodies(myTask.get(), rope).GetScreenPosition()), false));
    Handle whole = At(PixelsToPhysics(CDraggableBodies(myTask.get(), rope).GetScreenPosition()), true);
    ASSERT_TRUE(whole);
    ASSERT_EQ(IDraggableInterface::ROPE, whole->GetDraggableType());
    EXPECT_EQ(rope, static_cast<CDraggableBodies*>(whole.get())->GetBodies()) << "every piece, in body list order";
    // Sameness goes by the pieces and their order: the same list matches, the reversed one does
    // not.
    EXPECT_TRUE(whole->IsSame(Handle(new CDraggableBodies(myTask.get(), rope)).get()));
    EXPECT_FALSE(whole->IsSame(
        Handle(new CDraggableBodies(myTask.get(), std::vector<b2Body*>(rope.rbegin(), rope.rend()))).get()));
}

TEST_F(EditorObjectsTest, PinHandlesMoveTheirPicturesAndKeepTheDrag)
{
    CWallPin* wall = AddWallPin(CVector2<float>(1, 1));
    ASSERT_TRUE(wall->sprite.IsValid());
    wall->sprite->SetLayer(7);
    CDraggableWallPin wallHandle(myTask.get(), wall);
    // The fractions are cut off: (600.7, 500.2) becomes (600, 500).
    wallHandle.DragTo(CVector2<float>(600.7f, 500.2f));
    EXPECT_EQ(-10, wall->sprite->GetLayer()) << "lifted while dragged";
    EXPECT_EQ(CVector2<int>(600, 500), wall->screenPosition);
    EXPECT_NEAR(600, wall->sprite->GetCenterPosition().x, 1.0f);
    EXPECT_NEAR(500, wall->sprite->GetCenterPosition().y, 1.0f);
    // The position in units comes from the whole pixel: (88 / 32, -84 / 32) is (2.75, -2.625),
    // which floats hold exactly, so plain equality works.
    EXPECT_EQ(CVector2<float>((600 - 512) / 32.0f, (500 - 584) / 32.0f), wall->position);
    wallHandle.Refresh();
    EXPECT_EQ(7, wall->sprite->GetLayer());

    // A pin on a body: the next step must not put it back.
    b2Body* board = Box(CVector2<float>(0, 0), CVector2<float>(6, 1), true);
    ASSERT_TRUE(myTask->AddUserPin(CVector2<float>(0, 0), kest::CSpritePtr(), true));
    myTask->RebuildPins();
    CUserPin* pin = myTask->FindUserPinAt(CVector2<float>(0, 0), 0);
    ASSERT_TRUE(pin);
    ASSERT_EQ(board, pin->anchorBody);
    CDraggableUserPin pinHandle(myTask.get(), pin);
    // 64 pixels are 2 units; the board is 6 wide and reaches to x = 3, so the pin is still on it.
    pinHandle.DragBy(CVector2<float>(64, 0));
    Steps(2);
    EXPECT_NEAR(2, pin->GetWorldPosition().x, 1e-4f);
    EXPECT_NEAR(2, pin->position.x, 1e-4f);
    ASSERT_TRUE(pin->sprite.IsValid());
    EXPECT_NEAR(512 + 64, pin->sprite->GetCenterPosition().x, 1.0f);
}

TEST_F(EditorObjectsTest, ARopeIsHighlightedPieceByPiece)
{
    const std::vector<b2Body*> rope = Rope(CVector2<float>(-3, -5), CVector2<float>(3, -5));
    CDraggableBodies handle(myTask.get(), rope);
    handle.SetHighlight(true);
    for (b2Body* piece : rope) {
        ASSERT_TRUE(GetBridge(piece)->GetHighlight().IsValid());
        EXPECT_EQ(ROPE_HIGHLIGHT_SPRITE, GetBridge(piece)->GetHighlight()->GetName());
    }
    handle.SetHighlight(false);
    for (b2Body* piece : rope) EXPECT_TRUE(GetBridge(piece)->GetHighlight().IsNull());
}

TEST_F(EditorObjectsTest, ASelectionMovesAndTurnsItsMembersTogether)
{
    b2Body* a = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), false);
    b2Body* b = Box(CVector2<float>(4, 0), CVector2<float>(2, 2), false);
    // The factory is needed only for reading XML, so null will do here.
    CEditorSelection selection(myTask.get(), nullptr);
    selection.AddDraggable(new CDraggableBody(myTask.get(), a));
    selection.AddDraggable(new CDraggableBody(myTask.get(), b));
    // A second handle of a selected object is dropped (and deleted).
    selection.AddDraggable(new CDraggableBody(myTask.get(), a));
    ASSERT_EQ(2u, selection.GetCount());
    EXPECT_TRUE(selection.Contains(Handle(new CDraggableBody(myTask.get(), b)).get()));
    EXPECT_FALSE(selection.IsSame(&selection));
    EXPECT_EQ(CVector2<float>(512, 584), selection.GetScreenPosition()) << "the first member's grip";
    EXPECT_EQ(CDraggableBody(myTask.get(), a).GetRotateHandle(), selection.GetRotatePoint());

    // The grip goes from (512, 584) by (32, 64) pixels, 1 and 2 units, and b goes from (4, 0) to
    // (5, 2) with it.
    selection.DragTo(CVector2<float>(512 + 32, 584 + 64));
    EXPECT_NEAR(1, a->GetPosition().x, 1e-4f);
    EXPECT_NEAR(5, b->GetPosition().x, 1e-4f);
    EXPECT_NEAR(2, b->GetPosition().y, 1e-4f);

    // The rotation handle: small turns wait until they pass 0.05 radians.
    const CVector2<float> grip = selection.GetScreenPosition();
    const CVector2<float> start = grip + CVector2<float>(100, 0);
    // Called for its side effect too: though the answer is no, start becomes the reference for the
    // angle.
    ASSERT_FALSE(selection.IsNearRotateHandle(start));
    selection.RotateByHandle(grip + CVector2<float>(100, 4));  // 0.04 rad
    EXPECT_FLOAT_EQ(0, a->GetAngle());
    // Measured from start, as the step before was not applied: atan2(8, 100) is about 0.08, above
    // 0.05, and all of it is applied at once.
    selection.RotateByHandle(grip + CVector2<float>(100, 8));  // 0.08 rad from the start
    EXPECT_NEAR(std::atan2(8.0f, 100.0f), a->GetAngle(), 1e-4f);
    EXPECT_NEAR(a->GetAngle(), b->GetAngle(), 1e-5f);
    // b turned about the grip (a's centre): 4 units away, now 0.08 rad round.
    EXPECT_NEAR(1 + 4 * std::cos(a->GetAngle()), b->GetPosition().x, 1e-3f);
    EXPECT_NEAR(2 + 4 * std::sin(a->GetAngle()), b->GetPosition().y, 1e-3f);

    selection.ReleaseDraggable(true);
    EXPECT_EQ(0u, selection.GetCount());
    EXPECT_TRUE(myTask->HasBody(a)) << "releasing handles keeps the objects";
}

TEST_F(EditorObjectsTest, ASelectionOfAForceArrowTurnsAndStretchesIt)
{
    myTask->SetEditorMode(true);
    CForceObject* force = AddForce(CVector2<float>(0, 0));
    CEditorSelection selection(myTask.get(), nullptr);
    selection.AddDraggable(new CDraggableForceObject(myTask.get(), force));
    EXPECT_TRUE(selection.IsResizable());
    EXPECT_TRUE(selection.GetCenterSprite().IsValid());
    EXPECT_TRUE(selection.GetRotateSprite().IsValid());
    // Takes the rotation point itself as the reference, so the next step turns the arrow from its
    // current direction to that of the mouse.
    ASSERT_TRUE(selection.IsNearRotateHandle(selection.GetRotatePoint()));
    // From negative y to negative x the angle comes out as pi - (-pi / 2), about 4.71 radians,
    // which ends where a quarter turn the other way would; then 80 pixels at 40 a unit set the
    // length to 2.
    selection.RotateByHandle(selection.GetScreenPosition() + CVector2<float>(-80, 0));
    // Stretched between the centre point and the mouse: 80 pixels, length 2.
    EXPECT_NEAR(2, force->GetDirection().Length(), 1e-4f);
    EXPECT_NEAR(-2, force->GetDirection().x, 1e-3f);

    // Once resizable, a member that cannot resize does not change that.
    selection.AddDraggable(new CDraggableBody(myTask.get(), Box(CVector2<float>(5, 5), CVector2<float>(1, 1), false)));
    EXPECT_TRUE(selection.IsResizable());
    selection.ReleaseDraggable(false);
    EXPECT_FALSE(selection.IsResizable());
    myTask->SetEditorMode(false);
}

TEST_F(EditorObjectsTest, AnExportedSelectionIsImportedAsEqualObjects)
{
    b2Body* box = Box(CVector2<float>(1, -2), CVector2<float>(2, 1), false);
    box->SetTransform(box->GetPosition(), 0.3f);
    CWallPin* pin = AddWallPin(CVector2<float>(3, -2));
    CDraggableInterfaceFactory factory(myTask.get());
    Handle made(factory.CreateByType(IDraggableInterface::EDITOR_SELECTION));
    CEditorSelection* selection = static_cast<CEditorSelection*>(made.get());
    // Added first, the box gives the selection its grip, and imports place the group by that
    // point.
    selection->AddDraggable(new CDraggableBody(myTask.get(), box));
    selection->AddDraggable(new CDraggableWallPin(myTask.get(), pin));
    ASSERT_TRUE(ExportObject(myTask.get(), selection, "objects/two.xml"));

    kest::CXmlNode* root = kest::XmlReadFile(kest::GetUserDataPath("objects/two.xml"));
    ASSERT_TRUE(root);
    EXPECT_EQ("Draggable", root->GetName());
    int type = 0;
    EXPECT_TRUE(kest::XmlReadAttribute(root, "type", type));
    EXPECT_EQ(6, type);
    int members = 0;
    // The grip and the rotation point are child elements as well, so only the children with the
    // members' name are counted.
    for (int i = 0; i < root->GetChildCount(); ++i) members += root->GetChild(i)->GetName() == "Draggable";
    EXPECT_EQ(2, members);
    kest::CXmlNode::FreeNode(root);

    // Imported where the selection's grip was: the copies lie on the originals.
    const int bodies = BodyCount();
    ASSERT_TRUE(ImportObject(myTask.get(), "objects/two.xml", PixelsToPhysics(selection->GetScreenPosition())));
    ASSERT_EQ(bodies + 1, BodyCount());
    b2Body* copy = World().GetBodyList();  // new bodies come first
    ASSERT_NE(box, copy);
    EXPECT_NEAR(box->GetPosition().x, copy->GetPosition().x, 1e-4f);
    EXPECT_NEAR(box->GetPosition().y, copy->GetPosition().y, 1e-4f);
    EXPECT_NEAR(box->GetAngle(), copy->GetAngle(), 1e-5f);
    EXPECT_NEAR(box->GetMass(), copy->GetMass(), 1e-4f);
    ASSERT_EQ(2u, Probe().GetWallPins().size());
    EXPECT_EQ(pin->position, Probe().GetWallPins()[1]->position);

    // Moved elsewhere, the group keeps its shape.
    ASSERT_TRUE(ImportObject(myTask.get(), "objects/two.xml", CVector2<float>(10, -2)));
    ASSERT_EQ(3u, Probe().GetWallPins().size());
    b2Body* moved = World().GetBodyList();
    EXPECT_NEAR(10, moved->GetPosition().x, 1e-4f);
    // The pin stood 2 units right of the box, so with the grip at 10 it comes to 12.
    EXPECT_NEAR(12, Probe().GetWallPins()[2]->position.x, 1e-4f);
}

TEST_F(EditorObjectsTest, ARopeImportedTwiceIsTwoNewRopes)
{
    const std::vector<b2Body*> rope = Rope(CVector2<float>(-3, -5), CVector2<float>(3, -5));
    ASSERT_FALSE(rope.empty());
    CDraggableBodies handle(myTask.get(), rope);
    ASSERT_TRUE(ExportObject(myTask.get(), &handle, "rope.xml"));
    const int bodies = BodyCount();

    std::set<std::string> ids{IdOf(rope[0])};
    for (int i = 0; i < 2; ++i) {
        // The copies go to y = -7 and y = -9, clear of the original at -5 and of each other.
        ASSERT_TRUE(ImportObject(myTask.get(), "rope.xml", CVector2<float>(0, -5 - 2.0f * (i + 1))));
        b2Body* first = World().GetBodyList();
        // The newest body is a piece of the copy; from it the rope's first piece is found, and the
        // pieces collected from there must be as many as in the original.
        const std::vector<b2Body*> copy = CollectRopePieces(FirstRopePiece(first));
        EXPECT_EQ(rope.size(), copy.size());
        EXPECT_EQ(0u, IdOf(first).find("da_rope_"));
        // The insert reports false for a name already in the set. Two ropes with one name could
        // not be told apart by it, as the Rope helper does.
        EXPECT_TRUE(ids.insert(IdOf(first)).second) << IdOf(first) << " given twice";
    }
    EXPECT_EQ(bodies + 2 * static_cast<int>(rope.size()), BodyCount());
}

TEST_F(EditorObjectsTest, ObjectFilesAreOutsideInput)
{
    b2Body* box = Box(CVector2<float>(1, -2), CVector2<float>(2, 1), false);
    CDraggableBody handle(myTask.get(), box);
    kest_test::CLogCapture log;
    // A step up at the start, an absolute path, and a path that enters a folder only to climb out
    // past it; each must be refused for writing and for reading.
    for (const char* name : {"../outside.xml", "/tmp/outside.xml", "a/../../b.xml"}) {
        EXPECT_FALSE(ExportObject(myTask.get(), &handle, name)) << name;
        EXPECT_FALSE(ImportObject(myTask.get(), name, CVector2<float>(0, 0))) << name;
    }

    // Types the factory does not know, and a body whose only shape is
    // degenerate, make nothing.
    const int bodies = BodyCount();
    // The first three fail on the type: missing, 0 and unknown. The rest have type 3 but no usable
    // body: three vertices on one line enclose no area, and 1e30 is used once as a position and
    // once as a radius.
    const struct
    {
        const char* name;
        const char* text;
    } files[] = {
        {"none.xml", "<Draggable><WallPin/></Draggable>"},
        {"zero.xml", "<Draggable type=\"0\"><WallPin/></Draggable>"},
        {"eight.xml", "<Draggable type=\"8\"><WallPin/></Draggable>"},
        {"flat.xml", "<Draggable type=\"3\"><Body><Shapes><Shape shape_type=\"2\"><Vertices>"
                     "<Vertex x=\"0\" y=\"0\"/><Vertex x=\"1\" y=\"0\"/><Vertex x=\"2\" y=\"0\"/>"
                     "</Vertices></Shape></Shapes></Body></Draggable>"},
        {"far.xml", "<Draggable type=\"3\"><Body><Position x=\"1e30\" y=\"0\"/><Shapes>"
                    "<Shape shape_type=\"0\"><Radius>1</Radius></Shape></Shapes></Body></Draggable>"},
        {"huge.xml", "<Draggable type=\"3\"><Body><Shapes><Shape shape_type=\"0\"><Radius>1e30</Radius>"
                     "</Shape></Shapes></Body></Draggable>"},
    };
    for (const auto& f : files) {
        ASSERT_TRUE(kest::WriteFileAtomically(kest::GetUserDataPath(f.name), f.text)) << f.name;
        ImportObject(myTask.get(), f.name, CVector2<float>(0, 0));
        EXPECT_EQ(bodies, BodyCount()) << f.name;
    }
    // The first three files hold a wall pin element, which must not have been read despite the bad
    // type.
    EXPECT_EQ(0u, Probe().GetWallPins().size());
}

} // namespace

// The object files the toolbar's rocket and force buttons drop: the rocket
// is a crate with a force arrow and a wall pin inside it, all at the point.
TEST_F(EditorObjectsTest, TheToolbarsObjectFilesImport)
{
    const int bodies = BodyCount();
    const CVector2<float> at(4, -3);
    // With no file of that name in the user's folder, the import falls back to the game's own,
    // reached through the data link made in SetUp.
    ASSERT_TRUE(ImportObject(myTask.get(), "data/editor/rocket_object.xml", at));
    ASSERT_EQ(bodies + 1, BodyCount());
    b2Body* crate = World().GetBodyList();
    EXPECT_EQ("da_rocket", IdOf(crate));
    EXPECT_EQ(b2_dynamicBody, crate->GetType());
    EXPECT_NEAR(at.x, crate->GetPosition().x, 1e-3f);
    EXPECT_NEAR(at.y, crate->GetPosition().y, 1e-3f);
    ASSERT_EQ(1u, Probe().GetWallPins().size());
    EXPECT_NEAR(at.x, Probe().GetWallPins()[0]->position.x, 1e-3f);
    EXPECT_NEAR(at.y, Probe().GetWallPins()[0]->position.y, 1e-3f);
    ASSERT_EQ(1u, Probe().GetForceObjects().size());
    // The list holds a base type; the cast gives null for another kind of force, which the next
    // line catches.
    const CForceObject* rocketForce = dynamic_cast<const CForceObject*>(Probe().GetForceObjects()[0].get());
    ASSERT_NE(nullptr, rocketForce);
    EXPECT_NEAR(at.x, rocketForce->GetPosition().x, 1e-3f);
    // The arrow sits 0.3 units from the crate's centre in y and points towards negative y.
    EXPECT_NEAR(at.y + 0.3f, rocketForce->GetPosition().y, 1e-3f);
    EXPECT_LT(rocketForce->GetDirection().y, 0);

    ASSERT_TRUE(ImportObject(myTask.get(), "data/editor/force_object.xml", CVector2<float>(-5, -2)));
    EXPECT_EQ(bodies + 1, BodyCount());
    ASSERT_EQ(2u, Probe().GetForceObjects().size());
    // New force objects go to the end of the list, so index 1 is this one and index 0 the
    // rocket's.
    const CForceObject* arrow = dynamic_cast<const CForceObject*>(Probe().GetForceObjects()[1].get());
    ASSERT_NE(nullptr, arrow);
    EXPECT_NEAR(-5, arrow->GetPosition().x, 1e-3f);
    EXPECT_NEAR(-2, arrow->GetPosition().y, 1e-3f);
}
