// Sprite XML and the sprite factory: files written here, read as sprites,
// written back and read again.
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/spritefakes.h"
#include "kest/testing/files.h"
#include "kest/utils/xml/xmlnode.h"
#include "kest/utils/xml/xmlparser.h"
#include "kest/utils/xml/xmlserialize.h"
#include "kest/utils/xml/xmlwriter.h"

#include <gtest/gtest.h>

#include <filesystem>

using kest::CRect;
using kest::CScreenLayer;
using kest::CSprite;
using kest::CSpriteFactory;
using namespace kest_test;

namespace {

// Small sprite definitions are written to a temporary folder, loaded through the factory singleton
// and compared with what the XML asked for. The fixture brings up the root screen layer before
// each test, since the tests check whether a loaded sprite was attached to it. Loaded sprites come
// back as raw pointers that the tests delete; the exception is a screen layer file, which is read
// into the existing root. Makers live in the factory singleton and outlast a test, so the test
// that registers two of them removes them at its end.
CTempHome* const gHome = TempHome();

class SpriteFactoryTest : public CSpriteTest
{
protected:
    void SetUp() override
    {
        CSpriteTest::SetUp();
        // Called for its effect: InRoot() goes through the root singleton, and the result is not
        // needed here.
        Root();
        myFolder = gHome->Path("sprites");
        std::filesystem::create_directories(myFolder);
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = myFolder + "/" + name;
        WriteText(path, text);
        return path;
    }

    CSpriteFactory* Factory() { return kest::CStaticSingleton<CSpriteFactory>::GetSingletonPtr(); }

    // Looks at direct children in the visible list. A hidden sprite sits in the layer's separate
    // hidden list and would give false.
    static bool InRoot(CSprite* s)
    {
        for (CSprite* child : CScreenLayer::GetSingletonPtr()->GetChildren())
            if (child == s) return true;
        return false;
    }

    std::string myFolder;
};

TEST_F(SpriteFactoryTest, SpriteXmlIsReadWrittenBackAndReadAgain)
{
    const std::string path = Write("full.xml",
                                   "<Sprite type=\"sprite_base\">\n"
                                   "  <ImageFilename>a.png</ImageFilename>\n"
                                   "  <BackgroundUsage>1</BackgroundUsage>\n"
                                   "  <ScrollRect x=\"0\" y=\"0\" w=\"200\" h=\"100\"/>\n"
                                   "  <CenterPoint x=\"3.5\" y=\"2\"/>\n"
                                   "  <ImageRect x=\"5\" y=\"6\" w=\"30\" h=\"12\"/>\n"
                                   "  <ClipRect x=\"1\" y=\"2\" w=\"30\" h=\"12\"/>\n"
                                   "  <Z>40</Z>\n"
                                   "  <Alpha>300</Alpha>\n"
                                   "</Sprite>\n");
    CSprite* s = Factory()->LoadSprite(path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetName(), path);
    EXPECT_TRUE(InRoot(s));
    EXPECT_EQ(s->GetImage()->GetFileName(), "a.png");
    // The element names do not match the getters. "ClipRect" fills the image rectangle (1, 2, 30,
    // 12), "ImageRect" fills the sprite's rectangle (5, 6, 30, 12), and "ScrollRect" fills what
    // GetClipRect() returns (0, 0, 200, 100).
    EXPECT_EQ(s->GetImageRect(), CRect<int>(1, 2, 30, 12));
    EXPECT_EQ(s->GetRect(), CRect<int>(5, 6, 30, 12));
    EXPECT_EQ(s->GetClipRect(), CRect<int>(0, 0, 200, 100));
    ASSERT_NE(s->GetCenterPoint(), nullptr);
    EXPECT_FLOAT_EQ(s->GetCenterPoint()->centerX, 3.5f);
    EXPECT_FLOAT_EQ(s->GetCenterPoint()->centerY, 2.0f);
    EXPECT_EQ(s->GetLayer(), 40);
    // The file says 300, and reading clamps it to 255.
    EXPECT_EQ(s->GetAlpha(), 255);

    // Written back in the documented order, without "ClipRect" because the
    // image's source rectangle has the sprite's size.
    kest::CXmlNode* node = kest::CXmlNode::CreateNewNode();
    node->SetName("Sprite");
    kest::CXmlSerializeContext writing(node, kest::CXmlSerializeContext::WRITE);
    s->Serialize(writing);
    // The type is an attribute of the node, not a child, so it is checked apart from the child
    // order below.
    EXPECT_EQ(kest::CAnyContainerCast<std::string>(node->GetAttributeValue(std::string("type"))), "sprite_base");
    std::vector<std::string> order;
    for (int i = 0; i < node->GetChildCount(); ++i) order.push_back(node->GetChild(i)->GetName());
    // The source and sprite rectangles are both 30 by 12, which is why "ClipRect" is left out.
    // "BackgroundUsage" was in the input but is not among the children written.
    EXPECT_EQ(order, (std::vector<std::string>{"ImageFilename", "ScrollRect", "CenterPoint", "ImageRect", "Z",
                                               "Alpha"}));

    // The node has to become text before it is freed. The second load then starts from the file
    // alone and shares nothing with the first.
    const std::string again = Write("again.xml", kest::XmlNodeToString(node));
    kest::CXmlNode::FreeNode(node);
    CSprite* t = Factory()->LoadSprite(again);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetImage()->GetFileName(), "a.png");
    EXPECT_EQ(t->GetRect(), s->GetRect());
    EXPECT_EQ(t->GetClipRect(), s->GetClipRect());
    EXPECT_EQ(t->GetLayer(), 40);
    EXPECT_EQ(t->GetAlpha(), 255);
    ASSERT_NE(t->GetCenterPoint(), nullptr);
    EXPECT_FLOAT_EQ(t->GetCenterPoint()->centerX, 3.5f);
    // Kept until here because the second sprite is compared with it above.
    delete s;
    delete t;

    // A sprite whose image and sprite sizes differ writes "ClipRect".
    CSprite* sub = Make("sub", 32, 16);
    // An 8 by 8 source drawn at 16 by 16: the sizes differ, so the source rectangle cannot be
    // derived from "ImageRect" and must be written.
    sub->SetImageRect(CRect<int>(0, 0, 8, 8));
    sub->SetRect(CRect<int>(0, 0, 16, 16));
    node = kest::CXmlNode::CreateNewNode();
    kest::CXmlSerializeContext writeSub(node, kest::CXmlSerializeContext::WRITE);
    sub->Serialize(writeSub);
    // A second context on the same node, in read mode, serves only to ask for the child. The node
    // must stay alive until that is done.
    kest::CXmlSerializeContext readBack(node, kest::CXmlSerializeContext::READ);
    EXPECT_TRUE(readBack.HasChild("ClipRect"));
    kest::CXmlNode::FreeNode(node);
    delete sub;
}

TEST_F(SpriteFactoryTest, ContentEdgesAlphaClampAndResize)
{
    // Row one clamps -5 to 0 without any image. Row two names an image but no "ImageRect", and the
    // rectangle stays empty instead of taking the image's size. Row three gives "Resize" only one
    // of its two sizes, which leaves the scale at 1.
    const struct
    {
        const char* body;
        CRect<int> rect;
        int alpha;
    } table[] = {
        {"<Alpha>-5</Alpha>", CRect<int>(0, 0, 0, 0), 0},
        {"<ImageFilename>b.png</ImageFilename><Alpha>300</Alpha>", CRect<int>(0, 0, 0, 0), 255},
        {"<ImageFilename>b.png</ImageFilename><ImageRect x=\"1\" y=\"1\" w=\"20\" h=\"10\"/>"
         "<Resize size_x=\"40\"/>",
         CRect<int>(1, 1, 20, 10), 255},
    };
    int n = 0;
    for (const auto& row : table) {
        // The counter gives each row its own file, edge0.xml to edge2.xml.
        const std::string path = Write("edge" + std::to_string(n++) + ".xml",
                                       std::string("<Sprite type=\"sprite_base\">") + row.body + "</Sprite>");
        CSprite* s = Factory()->LoadSprite(path);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->GetRect(), row.rect) << row.body;
        EXPECT_EQ(s->GetAlpha(), row.alpha) << row.body;
        EXPECT_FLOAT_EQ(s->GetScale().x, 1.0f) << row.body;
        delete s;
    }

    const std::string both = Write("resize.xml", "<Sprite><ImageFilename>b.png</ImageFilename>"
                                                 "<ImageRect x=\"0\" y=\"0\" w=\"20\" h=\"10\"/>"
                                                 "<Resize size_x=\"40\" size_y=\"30\"/></Sprite>");
    CSprite* s = Factory()->LoadSprite(both);
    // With both sizes present the scale is the wanted size over the sprite's: 40 / 20 = 2 across
    // and 30 / 10 = 3 down.
    EXPECT_FLOAT_EQ(s->GetScale().x, 2.0f);
    EXPECT_FLOAT_EQ(s->GetScale().y, 3.0f);
    delete s;
}

TEST_F(SpriteFactoryTest, FileNamesChooseXmlOrImage)
{
    const std::string xml = Write("text_input.xml", "<Sprite type=\"sprite_banana\"><Z>7</Z></Sprite>");
    const std::string noDot = Write("textxml", "<Sprite><Z>8</Z></Sprite>");
    // Layer 100 is what a sprite has when no "Z" was read, so it tells the rows whose XML was not
    // used from those with 7 and 8. The capitals row swaps the last three characters of the first
    // path for "XML".
    const struct
    {
        std::string file;
        int layer;
        int width;
    } table[] = {
        {xml, 7, 0},                     // XML; an unknown type gives a base sprite
        {noDot, 8, 0},                   // "xml" without a dot is still XML
        {"a.png", 100, 32},              // an image
        {xml.substr(0, xml.size() - 3) + "XML", 100, 0},  // capitals: an image, not found
        {myFolder + "/missing.xml", 100, 0},              // missing XML: base sprite
    };
    for (const auto& row : table) {
        CSprite* s = Factory()->LoadSprite(row.file);
        ASSERT_NE(s, nullptr) << row.file;
        EXPECT_EQ(s->GetSpriteType(), kest::SPRITE_TYPE_BASE) << row.file;
        EXPECT_EQ(s->GetName(), row.file);
        EXPECT_EQ(s->GetLayer(), row.layer) << row.file;
        // A directly loaded image gives the sprite its own width, 32 here, unlike an
        // "ImageFilename" inside sprite XML.
        EXPECT_EQ(s->GetRect().w, row.width) << row.file;
        EXPECT_TRUE(InRoot(s)) << row.file;
        delete s;
    }

    // No cache: two independent sprites of the same name.
    CSprite* one = Factory()->LoadSprite("a.png");
    CSprite* two = Factory()->LoadSprite("a.png");
    EXPECT_NE(one, two);
    // The images must be distinct too, so that deleting one sprite cannot take the image away from
    // the other.
    EXPECT_NE(one->GetImage(), two->GetImage());
    EXPECT_EQ(one->GetName(), two->GetName());
    delete one;
    delete two;
}

TEST_F(SpriteFactoryTest, ScreenLayerFileReadsIntoTheRootWithoutNestingIt)
{
    const std::string path = Write("root.xml", "<Sprite type=\"sprite_screenlayer\"><Z>5</Z></Sprite>");
    CSprite* s = Factory()->LoadSprite(path);
    CScreenLayer* root = CScreenLayer::GetSingletonPtr();
    // The root is a singleton and is returned as it stands, so this test must not delete it.
    EXPECT_EQ(s, root);
    EXPECT_EQ(root->GetLayer(), 5);
    // A loaded sprite is normally attached to the root. Doing that to the root itself would make
    // it its own child.
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_FALSE(InRoot(root));

    // A layer file gives a layer inside the root.
    const std::string layerPath = Write("layer.xml", "<Sprite type=\"sprite_layer\"/>");
    CSprite* layer = Factory()->LoadSprite(layerPath);
    EXPECT_EQ(layer->GetSpriteType(), kest::SPRITE_TYPE_LAYER);
    EXPECT_TRUE(InRoot(layer));
    delete layer;
}

// Reports the animated type and is otherwise a plain CSprite, so "Z" is still read by the base
// class. The caller owns the result.
CSprite* MakeFakeAnimated()
{
    struct CFakeAnimated : CSprite
    {
        int GetSpriteType() const override { return kest::SPRITE_TYPE_ANIMATED; }
    };
    return new CFakeAnimated;
}

// Reports the slider type, which is what makes the factory leave the sprite outside the root.
CSprite* MakeFakeSlider()
{
    struct CFakeSlider : CSprite
    {
        int GetSpriteType() const override { return kest::SPRITE_TYPE_SLIDER; }
    };
    return new CFakeSlider;
}

TEST_F(SpriteFactoryTest, KindsWithoutAMakerGiveNothingAndRegisteredOnesAreMade)
{
    CSpriteFactory* factory = Factory();
    // A null maker removes an entry. Clearing first makes the null results below independent of
    // what was registered before.
    for (const char* kind : {"sprite_text", "sprite_animated", "sprite_slider", "sprite_collection"})
        factory->RegisterMaker(kind, nullptr);

    CLogCapture log;
    for (const char* kind : {"sprite_text", "sprite_animated", "sprite_slider", "sprite_collection"}) {
        const std::string path = Write(std::string(kind) + ".xml", std::string("<S type=\"") + kind + "\"/>");
        EXPECT_EQ(factory->LoadSprite(path), nullptr) << kind;
        EXPECT_EQ(factory->CreateSprite(kest::SpriteNameToType(kind)), nullptr) << kind;
    }
    EXPECT_EQ(factory->CreateSprite(7), nullptr);
    // Four, one for each LoadSprite() call above. The five CreateSprite() calls, four kinds and
    // the number 7, return null without adding this message.
    EXPECT_EQ(log.Count("CSpriteFactory::CreateFromXml() - no maker for sprite type"), 4);

    // The base kind cannot be replaced, and a name that is no known kind is refused. Both report
    // false.
    EXPECT_FALSE(factory->RegisterMaker("sprite_base", MakeFakeAnimated));
    EXPECT_FALSE(factory->RegisterMaker("sprite_banana", MakeFakeAnimated));
    ASSERT_TRUE(factory->RegisterMaker("sprite_animated", MakeFakeAnimated));
    ASSERT_TRUE(factory->RegisterMaker("sprite_slider", MakeFakeSlider));
    EXPECT_TRUE(factory->HasMaker("sprite_animated"));

    // The root element is called "S" here and "Sprite" elsewhere; the kind comes from the "type"
    // attribute.
    CSprite* animated = factory->LoadSprite(Write("anim.xml", "<S type=\"sprite_animated\"><Z>3</Z></S>"));
    ASSERT_NE(animated, nullptr);
    EXPECT_EQ(animated->GetSpriteType(), kest::SPRITE_TYPE_ANIMATED);
    EXPECT_EQ(animated->GetLayer(), 3);
    EXPECT_TRUE(InRoot(animated));
    CSprite* slider = factory->LoadSprite(Write("slider.xml", "<S type=\"sprite_slider\"/>"));
    ASSERT_NE(slider, nullptr);
    // A slider comes back without a parent, so whoever loads one has to attach it.
    EXPECT_FALSE(InRoot(slider));
    EXPECT_EQ(slider->GetParent(), nullptr);
    delete animated;
    delete slider;

    // The factory outlives this test, and the fake makers would otherwise serve later loads.
    factory->RegisterMaker("sprite_animated", nullptr);
    factory->RegisterMaker("sprite_slider", nullptr);
    EXPECT_FALSE(factory->HasMaker("sprite_animated"));
}

} // namespace
