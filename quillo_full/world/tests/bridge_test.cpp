// The graphics bridge: sprites that follow their body, rope links stretched
// between their joints, highlight and tint, fading on removal, the debug
// outline, and the body's "Gfx" element with its hostile-data rules.
#include "worldimpltesting.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/bufferpixel.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlserialize.h"
#include "quillo_full/look/background/levelbackground.h"
#include "quillo_full/base/camera/camera.h"
#include "quillo_full/look/drawing/drawingdata.h"
#include "quillo_full/look/drawing/drawingrenderer.h"
#include "quillo_full/world/model/collisionlistener.h"
#include "quillo_full/world/document/physicsserializer.h"

#include <lodepng.h>
#include <sys/stat.h>

#include <cmath>
#include <memory>

using quillo::CQuilloGraphicsBridge;
using quillo::GetBridge;
typedef CQuilloGraphicsBridge::SpritePtr SpritePtr;
typedef kest::CColor<unsigned char> Color;

namespace {

const bool theEnvironment = (quillo_test::UseWorldEnvironment(), true);

// A surface that keeps the tint it was given.
class CTintPixel : public kest_test::CStubPixel
{
public:
    CTintPixel(int w, int h) : CStubPixel(w, h) {}
    void SetAttribute(unsigned int id, const kest::CAnyContainer& value) override
    {
        if (id == kest::PIXEL_ATTRIBUTE_TINT) tint = kest::CAnyContainerCast<Color>(value);
    }
    Color tint = Color(1, 2, 3, 4);
};

CVector2<int> Screen(const CVector2<float>& p) { return quillo::CCamera::GetSingletonPtr()->PhysicsToWorld(p); }

class BridgeTest : public quillo_test::WorldImplTest
{
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        mkdir("data", 0755);
        mkdir("data/gfx", 0755);
        // A 40 x 20 picture the sprite factory loads through the buffer factory.
        std::vector<unsigned char> rgba(40 * 20 * 4, 200);
        lodepng::encode("data/gfx/test_box.png", rgba, 40, 20);
    }

    // On the screen layer, so that its changes are seen.
    static SpritePtr Sprite(int w, int h)
    {
        SpritePtr sprite(new kest::CSprite(new CTintPixel(w, h)));
        sprite->SetParent(kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr());
        return sprite;
    }
    // The width shown (image width times the scale).
    static int ShownWidth(const SpritePtr& sprite)
    {
        return static_cast<int>(std::lround(sprite->GetRect().w * sprite->GetScale().x));
    }
    static SpritePtr Picture() { return SpritePtr(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite("data/gfx/test_box.png")); }

    // A dynamic box whose bridge shows the sprite.
    b2Body* BodyWith(const SpritePtr& sprite, CVector2<float> at, const std::string& name = "thing")
    {
        CQuilloGraphicsBridge* bridge = impl->myBridgeFactory.CreateBridge(nullptr, sprite);
        b2Body* body = impl->CreateSimpleBody(at, 0, CVector2<float>(1, 0.5f), 0, bridge, false, false);
        if (!body) delete bridge;
        else bridge->myName = name;
        return body;
    }

    // The bridge's "Gfx" element, written.
    static std::string WriteGfx(CQuilloGraphicsBridge& bridge)
    {
        kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
        node->SetName("Gfx");
        kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::WRITE);
        bridge.Serialize(context);
        const std::string text = kest::XmlNodeToString(node, true);
        kest::CXmlNode::FreeNode(node);
        return text;
    }
    // A new bridge read from the element text; the caller owns it.
    static CQuilloGraphicsBridge* ReadGfx(const std::string& text)
    {
        CQuilloGraphicsBridge* bridge = new CQuilloGraphicsBridge;
        kest::CXmlNode* node = kest::XmlReadString(text);
        EXPECT_TRUE(node) << text;
        if (!node) return bridge;
        kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::READ);
        bridge->Serialize(context);
        kest::CXmlNode::FreeNode(node);
        return bridge;
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope{&myFactory};
};

// Sprites are placed at the body through the camera and turned by the
// body's angle less their own initial angle; a body at rest costs no sprite
// work, a turn alone places them again.
TEST_F(BridgeTest, SpritesFollowTheirBody)
{
    SpritePtr main = Sprite(40, 20);
    CQuilloGraphicsBridge bridge(main);
    SpritePtr added = Sprite(10, 10);
    bridge.Update(CVector2<float>(2, 3), 0.5f, CVector2<float>(0, 0));
    bridge.AddSprite(added, 0.2f);
    bridge.UpdateSprites();
    const CVector2<int> at = Screen(CVector2<float>(2, 3));
    EXPECT_NEAR(at.x, main->GetCenterPosition().x, 1.0f);
    EXPECT_NEAR(at.y, main->GetCenterPosition().y, 1.0f);
    EXPECT_NEAR(0.5f, main->GetAngle(), 1e-3);
    EXPECT_NEAR(0.3f, added->GetAngle(), 1e-3);
    EXPECT_NEAR(at.x, added->GetCenterPosition().x, 1.0f) << "an added sprite turns about the main sprite's centre";

    main->ClearDirty();
    added->ClearDirty();
    bridge.Update(CVector2<float>(2, 3), 0.5f, CVector2<float>(0, 0));
    EXPECT_FALSE(main->IsDirty());
    EXPECT_FALSE(added->IsDirty());
    bridge.Update(CVector2<float>(2, 3), 0.9f, CVector2<float>(0, 0));
    EXPECT_TRUE(main->IsDirty());
    EXPECT_NEAR(0.9f, main->GetAngle(), 1e-3);
}

// The highlight is one of the sprites; taking it away keeps every other
// sprite with its own initial angle. The tint reaches every sprite's image.
TEST_F(BridgeTest, HighlightAndTint)
{
    SpritePtr main = Sprite(40, 20), a = Sprite(8, 8), b = Sprite(6, 6), h = Sprite(40, 20);
    CQuilloGraphicsBridge bridge(main);
    bridge.AddSprite(a, 0.1f);
    bridge.SetHighlightSprite(h);
    bridge.AddSprite(b, 0.2f);
    ASSERT_EQ(4u, bridge.GetSprites().size());
    bridge.SetHighlightSprite(SpritePtr());
    ASSERT_EQ(3u, bridge.GetSprites().size());
    EXPECT_EQ(a, bridge.GetSprites()[1]);
    EXPECT_EQ(b, bridge.GetSprites()[2]);
    EXPECT_FLOAT_EQ(0.1f, bridge.GetInitialAngles()[1]);
    EXPECT_FLOAT_EQ(0.2f, bridge.GetInitialAngles()[2]);

    bridge.SetSpriteColor(Color(10, 20, 30, 40));
    for (const SpritePtr& s : bridge.GetSprites()) {
        const Color tint = static_cast<CTintPixel*>(s->GetImage())->tint;
        EXPECT_EQ(10, tint.r);
        EXPECT_EQ(40, tint.a);
    }
}

// A rope link spans from the joint with its next link (or its own front
// end) to ropeOverlap beyond its back end; once its joint is gone it is
// drawn at its own size on its body. Deleting a link clears its neighbours'
// links to it.
TEST_F(BridgeTest, RopeLinksStretchBetweenTheirJoints)
{
    const float h = quillo_test::Gameplay().ropeExtents.x * 0.5f, o = quillo_test::Gameplay().ropeOverlap;
    SpritePtr first = Sprite(30, 6), second = Sprite(30, 6), third = Sprite(30, 6);
    b2Body* a = BodyWith(first, CVector2<float>(0, 0), "da_rope");
    b2Body* b = BodyWith(second, CVector2<float>(2 * h, 0), "da_rope");
    b2Body* c = BodyWith(third, CVector2<float>(4 * h, 0), "da_rope");
    ASSERT_TRUE(a && b && c);
    GetBridge(a)->SetNextLink(b);
    GetBridge(b)->SetPreviousLink(a);
    GetBridge(b)->SetNextLink(c);
    GetBridge(c)->SetPreviousLink(b);
    b2RevoluteJointDef joint;
    joint.Initialize(a, b, b2Vec2(h, 0));
    b2Joint* ab = World().CreateJoint(&joint);
    joint.Initialize(b, c, b2Vec2(3 * h, 0));
    World().CreateJoint(&joint);

    // c is the last link: from its own front end.
    GetBridge(c)->UpdateSprites();
    const float ppu = quillo::CCamera::GetSingletonPtr()->GetPixelsPerUnit().x;
    EXPECT_EQ(static_cast<int>((2 * h + o) * ppu + 5.0f + 1.0f), ShownWidth(third));
    // b spans from its joint with c.
    GetBridge(b)->UpdateSprites();
    EXPECT_EQ(static_cast<int>((2 * h + o) * ppu + 5.0f + 1.0f), ShownWidth(second));

    World().DestroyJoint(ab);
    GetBridge(b)->UpdateSprites();
    EXPECT_EQ(30, ShownWidth(second)) << "a broken link is drawn at scale 1";

    impl->RemoveBody(b, true);
    EXPECT_EQ(nullptr, GetBridge(a)->GetNextLink());
    EXPECT_EQ(nullptr, GetBridge(c)->GetPreviousLink());
    EXPECT_TRUE(GetBridge(a)->IsRopeLink() == false);

    const int before = ShownWidth(first);
    quillo::StretchSpriteBetween(first.Get(), CVector2<float>(0, 0), CVector2<float>(std::nanf(""), 1), 5);
    EXPECT_EQ(before, ShownWidth(first)) << "non-finite ends stretch nothing";
}

// A removed body's sprites fade out and live on for a moment; without the
// flag they go with the bridge.
TEST_F(BridgeTest, RemovedBodyFadesOut)
{
    kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr();
    const int live = kest::CSprite::GetLiveCount();
    {
        CQuilloGraphicsBridge bridge(Sprite(4, 4));
        bridge.myFadeOutOnDelete = true;
    }
    EXPECT_EQ(live + 1, kest::CSprite::GetLiveCount()) << "held until its kill time";
    {
        CQuilloGraphicsBridge bridge(Sprite(4, 4));
    }
    EXPECT_EQ(live + 1, kest::CSprite::GetLiveCount());
    kest_test::CFakeClock::Now() += 2000;
    for (int i = 0; i < 5; ++i) kest::RunFakeThreads(0);
    EXPECT_EQ(live, kest::CSprite::GetLiveCount());
}

// With the wireframe option on, a body's shapes are queued as debug lines,
// but only 500 ms after its bridge was made.
TEST_F(BridgeTest, WireframeOutlineAfterHalfASecond)
{
    quillo_test::Debug().physicsShowWireframeCollisions = true;
    kest::CDebugLines* lines = kest::impl::GetRendererGlobals()->GetDebugLines();
    lines->Clear();
    b2Body* body = BodyWith(Sprite(20, 10), CVector2<float>(1, 1));
    ASSERT_TRUE(body);
    GetBridge(body)->Update(CVector2<float>(1, 1), 0, CVector2<float>(0, 0));
    EXPECT_TRUE(lines->IsEmpty());
    kest_test::CFakeClock::Now() += 600;
    GetBridge(body)->Update(CVector2<float>(1, 1), 0, CVector2<float>(0, 0));
    ASSERT_FALSE(lines->IsEmpty());
    EXPECT_EQ(5u, lines->GetEntries().front().points.size()) << "a box, closed";
    lines->Clear();
}

// --- the "Gfx" element -------------------------------------------------------------

// Name, object type, tint, listener, reset mark and rotation centre come
// back as they were saved; white and no listener write nothing of theirs.
TEST_F(BridgeTest, GfxElementRoundTrip)
{
    CQuilloGraphicsBridge plain(Picture());
    plain.myName = "plain";
    const std::string plainText = WriteGfx(plain);
    EXPECT_EQ(std::string::npos, plainText.find("SpriteColor"));
    EXPECT_EQ(std::string::npos, plainText.find("CollisionListener"));
    EXPECT_EQ(std::string::npos, plainText.find("reset_phys_pos"));
    EXPECT_NE(std::string::npos, plainText.find("<CenterPoint x=\"0.5\" y=\"0.5\""))
        << "a sprite without a centre of its own: " << plainText;

    SpritePtr picture = Picture();
    picture->SetCenterPoint(10, 15);
    CQuilloGraphicsBridge saved(picture);
    saved.myName = "gate";
    saved.SetObjectType(7);
    saved.SetSpriteColor(Color(200, 100, 50, 255));
    saved.SetResetState(new quillo::CResetState);
    saved.SetInitialAngle(0, 0.4f);
    quillo::CCannonCollision* cannon = new quillo::CCannonCollision;
    cannon->myExplosionRadius = 3;
    saved.SetCollisionListener(cannon);
    const std::string text = WriteGfx(saved);

    std::unique_ptr<CQuilloGraphicsBridge> read(ReadGfx(text));
    EXPECT_EQ("gate", read->GetName());
    EXPECT_EQ(7, read->GetObjectType());
    EXPECT_EQ(200, read->GetSpriteColor().r);
    EXPECT_EQ(50, read->GetSpriteColor().b);
    EXPECT_TRUE(read->GetResetState());
    EXPECT_FLOAT_EQ(0.4f, read->GetInitialAngles()[0]);
    ASSERT_TRUE(read->GetCollisionListener());
    EXPECT_EQ("cannon", read->GetCollisionListener()->GetName());
    EXPECT_FLOAT_EQ(3, static_cast<quillo::CCannonCollision*>(read->GetCollisionListener())->myExplosionRadius);
    const SpritePtr main = read->GetMainSprite();
    ASSERT_TRUE(main.IsValid());
    EXPECT_EQ("data/gfx/test_box.png", main->GetName());
    ASSERT_TRUE(main->GetCenterPoint());
    EXPECT_FLOAT_EQ(10, main->GetCenterPoint()->centerX);
    EXPECT_FLOAT_EQ(15, main->GetCenterPoint()->centerY);
    EXPECT_EQ(WriteGfx(saved), WriteGfx(*read)) << "saved again, it is the same element";

    // The ball is always resettable, whatever its element says.
    std::unique_ptr<CQuilloGraphicsBridge> ball(
        ReadGfx("<Gfx reset_phys_pos=\"0\"><GameSpecificData>da_ball</GameSpecificData></Gfx>"));
    EXPECT_TRUE(ball->GetResetState());
    EXPECT_NE(std::string::npos, WriteGfx(*ball).find("reset_phys_pos"));
    EXPECT_EQ(std::string::npos, WriteGfx(*ball).find("InitialRotation")) << "no sprite, only the identity";
}

// A rotation centre that is no number, or absurdly far, is ignored; an
// unknown type gives no sprite; an unknown listener kind no listener.
TEST_F(BridgeTest, GfxElementOddValues)
{
    const char* texts[] = {
        "<Gfx type=\"file\"><CenterPoint x=\"nan\" y=\"0.5\"/><GfxFilename>data/gfx/test_box.png</GfxFilename></Gfx>",
        "<Gfx type=\"file\"><CenterPoint x=\"1e30\" y=\"0.5\"/><GfxFilename>data/gfx/test_box.png</GfxFilename></Gfx>",
    };
    for (const char* text : texts) {
        std::unique_ptr<CQuilloGraphicsBridge> read(ReadGfx(text));
        ASSERT_TRUE(read->GetMainSprite().IsValid()) << text;
        EXPECT_FALSE(read->GetMainSprite()->GetCenterPoint()) << text;
    }
    std::unique_ptr<CQuilloGraphicsBridge> odd(
        ReadGfx("<Gfx type=\"movie\"><CollisionListener type=\"laser\"/></Gfx>"));
    EXPECT_TRUE(odd->GetMainSprite().IsNull());
    EXPECT_FALSE(odd->GetCollisionListener());
}

// Hostile file names in a level: a picture that is a device and a brush
// that climbs out of the data folder load at once, with the missing-picture
// image, the default brush and a warning each.
TEST_F(BridgeTest, HostileFileNamesFallBack)
{
    kest_test::CLogCapture log;
    const std::string body = "<Body><Position x=\"1\" y=\"1\"/><Shapes><Shape shape_type=\"0\"><Radius>0.5</Radius>"
                             "</Shape></Shapes>";
    const std::string text =
        "<World><Bodies>" + body +
        "<Gfx type=\"file\"><GameSpecificData>zero</GameSpecificData><GfxFilename>/dev/zero</GfxFilename></Gfx></Body>" +
        body +
        "<Gfx type=\"drawing\"><GameSpecificData>climber</GameSpecificData><DrawingData version=\"1.3.1\">"
        "<BrushFile>../../../../dev/zero</BrushFile><Points><DrawData>0,0;30,0;30,30;</DrawData></Points>"
        "</DrawingData></Gfx></Body></Bodies></World>";
    kest::CXmlNode* node = kest::XmlReadString(text);
    ASSERT_TRUE(node);
    kest::CXmlSerializeContext context(node, kest::CXmlSerializeContext::READ);
    quillo::CPhysicsSerializer::CBodies bodies(impl->GetWorld(), &impl->myBridgeFactory);
    bodies.Serialize(context);
    kest::CXmlNode::FreeNode(node);

    b2Body* zero = myTask->FindBodyById("zero");
    b2Body* climber = myTask->FindBodyById("climber");
    ASSERT_TRUE(zero && climber);
    ASSERT_TRUE(GetBridge(zero)->GetMainSprite().IsValid());
    EXPECT_EQ(quillo::MISSING_PICTURE_FILE, GetBridge(zero)->GetMainSprite()->GetName());
    EXPECT_TRUE(log.Has("refused file name: /dev/zero", kest::LOG_WARNING));
    EXPECT_TRUE(log.Has("refused file name: ../../../../dev/zero", kest::LOG_WARNING));
    quillo::CQuilloDrawingDataCollection* drawings = GetBridge(climber)->GetDrawingData();
    ASSERT_TRUE(drawings);
    ASSERT_EQ(1u, drawings->myDrawings.size());
    EXPECT_EQ(quillo::CQuilloDrawingData::DEFAULT_BRUSH_FILE, drawings->myDrawings[0]->myBrushFile);
}

} // namespace

namespace {

// A drawing of the points (screen pixels) in the default brush and colour.
quillo::CQuilloDrawingData* Drawing(const std::vector<CVector2<float> >& points)
{
    return new quillo::CQuilloDrawingData(points, Color(40, 60, 200, 255), CVector2<int>(0, 0));
}

// A stroke body saved and read back keeps its drawings and its rotation
// centre; an old file of one "drawing" reads as a collection of it. A
// straight stroke has no height: its centre writes as the middle, never as
// a division by zero.
TEST_F(BridgeTest, DrawingsRoundTripWithTheirRotationCentre)
{
    quillo::CQuilloDrawingDataCollection stroke;
    stroke.AddDrawingData(Drawing({{100, 100}, {160, 110}, {150, 170}, {100, 100}}));
    SpritePtr sprite = quillo::CreateDrawing(&stroke, 0, 1.0f);
    ASSERT_TRUE(sprite.IsValid());
    sprite->SetCenterPoint(20, 30);
    CQuilloGraphicsBridge saved(sprite);
    saved.AddDrawingData(Drawing({{100, 100}, {160, 110}, {150, 170}, {100, 100}}));
    const std::string text = WriteGfx(saved);
    EXPECT_NE(std::string::npos, text.find("type=\"drawing_collection\"")) << text;

    std::unique_ptr<CQuilloGraphicsBridge> read(ReadGfx(text));
    ASSERT_TRUE(read->GetMainSprite().IsValid());
    ASSERT_TRUE(read->GetDrawingData());
    ASSERT_EQ(1u, read->GetDrawingData()->myDrawings.size());
    EXPECT_EQ(saved.GetDrawingData()->myDrawings[0]->myPoints.size(),
              read->GetDrawingData()->myDrawings[0]->myPoints.size());
    EXPECT_EQ(sprite->GetRect().w, read->GetMainSprite()->GetRect().w) << text;
    EXPECT_EQ(sprite->GetRect().h, read->GetMainSprite()->GetRect().h);
    ASSERT_TRUE(read->GetMainSprite()->GetCenterPoint());
    EXPECT_NEAR(20, read->GetMainSprite()->GetCenterPoint()->centerX, 1.0f);
    EXPECT_NEAR(30, read->GetMainSprite()->GetCenterPoint()->centerY, 1.0f);

    std::unique_ptr<CQuilloGraphicsBridge> old(
        ReadGfx("<Gfx type=\"drawing\"><DrawingData version=\"1.3.1\"><Points><DrawData>10,10;50,10;50,40;"
                "</DrawData></Points></DrawingData></Gfx>"));
    ASSERT_TRUE(old->GetDrawingData());
    EXPECT_EQ(quillo::CQuilloDrawingData::TYPE_COLLECTION, old->GetDrawingData()->GetDrawingType());
    EXPECT_EQ(1u, old->GetDrawingData()->myDrawings.size());
    EXPECT_TRUE(old->GetMainSprite().IsValid());

    quillo::CQuilloDrawingDataCollection line;
    line.AddDrawingData(Drawing({{100, 200}, {180, 200}}));
    CQuilloGraphicsBridge flat(quillo::CreateDrawing(&line, 0, 1.0f));
    flat.AddDrawingData(Drawing({{100, 200}, {180, 200}}));
    const std::string flatText = WriteGfx(flat);
    EXPECT_NE(std::string::npos, flatText.find("y=\"0.5\"")) << flatText;
    EXPECT_EQ(std::string::npos, flatText.find("inf")) << flatText;
    EXPECT_EQ(std::string::npos, flatText.find("nan")) << flatText;
}

// Every listener read gets the next number of the run, and the name the
// number between its markers; a name without markers stays.
TEST_F(BridgeTest, ListenerNumbersGoIntoTheName)
{
    const std::string marked = "<Gfx><GameSpecificData>gate_[UID]old[/UID]</GameSpecificData>"
                               "<CollisionListener type=\"cannon\"/></Gfx>";
    std::unique_ptr<CQuilloGraphicsBridge> first(ReadGfx(marked));
    std::unique_ptr<CQuilloGraphicsBridge> second(ReadGfx(marked));
    const std::string a = first->GetName(), b = second->GetName();
    ASSERT_EQ(0u, a.find("gate_[UID]"));
    EXPECT_NE(a, b);
    const int n = std::stoi(a.substr(10));
    EXPECT_EQ("gate_[UID]" + std::to_string(n + 1) + "[/UID]", b);
    std::unique_ptr<CQuilloGraphicsBridge> again(ReadGfx(WriteGfx(*second)));
    EXPECT_EQ("gate_[UID]" + std::to_string(n + 2) + "[/UID]", again->GetName());
    std::unique_ptr<CQuilloGraphicsBridge> plain(
        ReadGfx("<Gfx><GameSpecificData>gate</GameSpecificData><CollisionListener type=\"cannon\"/></Gfx>"));
    EXPECT_EQ("gate", plain->GetName());
}

// Selection: a body with drawings gets a dashed outline as its highlight
// (and its stroke runs one way round afterwards); the flash is not kept;
// off takes the highlight away. Without drawings only animations play.
TEST_F(BridgeTest, SelectionHighlight)
{
    quillo::CQuilloDrawingDataCollection stroke;
    stroke.AddDrawingData(Drawing({{100, 100}, {100, 160}, {160, 160}, {160, 100}}));
    CQuilloGraphicsBridge bridge(quillo::CreateDrawing(&stroke, 0, 1.0f));
    bridge.AddDrawingData(Drawing({{100, 100}, {100, 160}, {160, 160}, {160, 100}}));
    const CVector2<float> firstBefore = bridge.GetDrawingData()->myDrawings[0]->myPoints.front();

    bridge.SetSelectionHighlight(2);
    EXPECT_EQ(1u, bridge.GetSprites().size());
    EXPECT_FALSE(bridge.GetHighlight().IsValid());
    bridge.SetSelectionHighlight(1);
    ASSERT_TRUE(bridge.GetHighlight().IsValid());
    EXPECT_EQ(2u, bridge.GetSprites().size());
    EXPECT_NE(firstBefore, bridge.GetDrawingData()->myDrawings[0]->myPoints.front())
        << "the clockwise stroke was reversed in place";
    bridge.SetSelectionHighlight(0);
    EXPECT_FALSE(bridge.GetHighlight().IsValid());
    EXPECT_EQ(1u, bridge.GetSprites().size());

    CQuilloGraphicsBridge picture(Picture());
    picture.SetSelectionHighlight(2);
    picture.SetSelectionHighlight(1);
    EXPECT_EQ(1u, picture.GetSprites().size());
}

} // namespace

namespace {

// The level's background is the world's: the player's first pin shows the
// elements that wait for it, and clearing the level empties it.
TEST_F(BridgeTest, ThePlayersFirstPinReachesTheBackground)
{
    b2Body* body = Box(CVector2<float>(0, 0), CVector2<float>(2, 2), true, "board");
    ASSERT_TRUE(body);
    quillo::CLevelBackground& background = myTask->GetBackground();
    kest::CXmlNode* node = kest::XmlReadString(
        "<Background><BackgroundHandler><BackgroundElement id=\"hint\" type=\"show_after_userpin\"/>"
        "</BackgroundHandler></Background>");
    ASSERT_TRUE(node);
    kest::XmlNodeToValue(node, background);
    kest::CXmlNode::FreeNode(node);
    auto* hint = static_cast<quillo::CBackgroundDrawingDataImage*>(background.GetHandler()->FindElement("hint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->myHidden);
    ASSERT_TRUE(myTask->PlaceUserPin(CVector2<float>(0.2f, 0.2f), Color(10, 20, 30, 255)));
    EXPECT_FALSE(hint->myHidden);
    myTask->Clear();
    EXPECT_TRUE(background.GetHandler()->myElements.empty());
}

} // namespace
