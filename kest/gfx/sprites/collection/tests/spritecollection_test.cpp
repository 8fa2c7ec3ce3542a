// Sprite collections: members kept at their centre offsets as the collection
// moves, removal, forwarding to the members (empty entries skipped),
// collection XML read through the sprite factory and written back, and the
// root layer never taken in as a member.
#include "kest/gfx/sprites/collection/spritecollection.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/files.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/spritefakes.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kest::CRect;
using kest::CSprite;
using kest::CSpriteCollection;
using kest::CSpritePtr;
using namespace kest_test;

CTempHome* const gHome = TempHome();

// Fixture for collections built in code or loaded from XML files in a temporary folder.
// NewCollection and Load return plain pointers whose references sit in myHeld, so they stay valid
// until TearDown.
class CollectionTest : public CSpriteTest
{
protected:
    void SetUp() override
    {
        CSpriteTest::SetUp();
        Root();
        // The size the fake factory reports for this image; the forwarding test later expects the
        // 32 as its member's width.
        myFactory->images["a.png"] = {32, 16};
        myFolder = gHome->Path("collections");
        std::filesystem::create_directories(myFolder);
    }
    void TearDown() override
    {
        // Must come before the base TearDown. The vector itself is destroyed only with the
        // fixture, so without this the sprites would outlive what the base class takes down.
        myHeld.clear();
        CSpriteTest::TearDown();
    }

    CSpriteCollection* NewCollection(int x, int y)
    {
        CSpriteCollection* collection = new CSpriteCollection;
        myHeld.emplace_back(collection);
        collection->MoveTo(x, y);
        return collection;
    }
    // Unlike NewCollection, this hands the reference to the caller and keeps none in myHeld.
    CSpritePtr At(const std::string& name, int x, int y, int w, int h)
    {
        CSpritePtr sprite(CSpriteTest::Make(name, w, h));
        sprite->MoveTo(x, y);
        return sprite;
    }
    CSprite* Load(const std::string& path)
    {
        CSprite* sprite = kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(path);
        // A failed load gives null, which is passed on for the test to assert on and not stored.
        if (sprite) myHeld.emplace_back(sprite);
        return sprite;
    }
    // Returns the full path, so a call can be nested directly in Load or put into another sprite's
    // XML.
    std::string Write(const std::string& name, const std::string& text)
    {
        WriteText(myFolder + "/" + name, text);
        return myFolder + "/" + name;
    }

    std::string myFolder;
    std::vector<CSpritePtr> myHeld;
};

// Uses one member of even size, one of odd size and one with its own centre point. The first two
// go through the rounding branch of PlaceCentre, the third through SetCenterPosition.
TEST_F(CollectionTest, MembersKeepTheirCentreOffsetsAsTheCollectionMoves)
{
    CSpriteCollection* collection = NewCollection(50, 50);
    EXPECT_TRUE(collection->IsEmpty());
    const CSpritePtr even = At("even", 100, 100, 20, 20);
    const CSpritePtr odd = At("odd", 7, 9, 15, 5);
    const CSpritePtr centred = At("centred", 300, 40, 40, 30);
    centred->SetCenterPoint(10.0f, 5.0f);
    for (const CSpritePtr& s : {even, odd, centred}) collection->AddSprite(s);
    // A null sprite is turned away without an entry, hence the count of 3 below.
    collection->AddSprite(CSpritePtr());
    ASSERT_EQ(collection->GetEntries().size(), 3u);
    EXPECT_FALSE(collection->IsEmpty());
    // The middle of a 20 pixel wide sprite at 100 is 110, less the collection's 50.
    EXPECT_EQ(collection->GetEntries()[0].centerOffset, CVector2<float>(60.0f, 60.0f));
    // Here the centre point counts and not the middle: 300 + 10 - 50 = 260 and 40 + 5 - 50 = -5.
    EXPECT_EQ(collection->GetEntries()[2].centerOffset, CVector2<float>(260.0f, -5.0f));

    collection->MoveTo(0, 0);
    // The centre goes to 0 + 60, and half the width of 20 comes off again.
    EXPECT_EQ(even->GetX(), 50);
    EXPECT_EQ(even->GetY(), 50);
    // Moved back and forth, everything returns to where it began, and a
    // move by (10, 0) moves every member by (10, 0).
    collection->MoveTo(50, 50);
    const CRect<int> start[] = {even->GetRect(), odd->GetRect(), centred->GetRect()};
    EXPECT_EQ(start[0], CRect<int>(100, 100, 20, 20));
    // The odd size is the delicate one: its middle lies on half a pixel, so wrong rounding would
    // shift it by one on the way back.
    EXPECT_EQ(start[1], CRect<int>(7, 9, 15, 5));
    EXPECT_EQ(start[2], CRect<int>(300, 40, 40, 30));
    collection->MoveTo(60, 50);
    EXPECT_EQ(even->GetX(), 110);
    EXPECT_EQ(odd->GetX(), 17);
    EXPECT_EQ(centred->GetX(), 310);
    // The move was purely horizontal, so each member must still have its first y.
    for (const CSpritePtr& s : {even, odd, centred}) EXPECT_EQ(s->GetY(), s == odd ? 9 : s == even ? 100 : 40);

    // Moving to where it is touches nobody.
    even->MoveTo(0, 0);
    // Same position as before, so MoveTo returns ahead of its loop and the member moved by hand
    // stays at 0.
    collection->MoveTo(60, 50);
    EXPECT_EQ(even->GetX(), 0);
    EXPECT_EQ(collection->GetX(), 60);
}

TEST_F(CollectionTest, RemovingTakesEveryEntryOfTheSpriteAndTheLastFillsTheGap)
{
    CSpriteCollection* collection = NewCollection(0, 0);
    const CSpritePtr a = At("a", 0, 0, 2, 2), b = At("b", 0, 0, 2, 2), c = At("c", 0, 0, 2, 2);
    // The sprite a goes in twice, since AddSprite doesn't look for duplicates.
    for (const CSpritePtr& s : {a, b, a, c}) collection->AddSprite(s);
    collection->RemoveSprite(a);
    ASSERT_EQ(collection->GetEntries().size(), 2u);
    // The first a is overwritten by c, the last entry; the second a is then last itself and simply
    // drops off, leaving c, b.
    EXPECT_EQ(collection->GetEntries()[0].sprite, c);
    EXPECT_EQ(collection->GetEntries()[1].sprite, b);
    // Removing a sprite that is no longer there changes nothing.
    collection->RemoveSprite(a);
    EXPECT_EQ(collection->GetEntries().size(), 2u);
}

TEST_F(CollectionTest, OperationsReachEveryMemberButNotTheCollectionItself)
{
    CSpriteCollection* collection = dynamic_cast<CSpriteCollection*>(
        Load(Write("mixed.xml", "<Sprite type=\"sprite_collection\">"
                                "<SpriteEntry><Sprite type=\"sprite_animated\"/></SpriteEntry>"  // no maker here
                                "<SpriteEntry><SpriteFile>a.png</SpriteFile></SpriteEntry>"
                                "</Sprite>")));
    ASSERT_NE(collection, nullptr);
    ASSERT_EQ(collection->GetEntries().size(), 2u);
    // The entry whose type has no maker is kept without a sprite. It stands first, so each
    // forwarding call below has to step over it to reach the real member.
    EXPECT_EQ(collection->GetEntries()[0].sprite.Get(), nullptr);
    CSprite* member = collection->GetEntries()[1].sprite.Get();
    ASSERT_NE(member, nullptr);

    collection->SetAlpha(40);
    EXPECT_EQ(member->GetAlpha(), 40);
    EXPECT_EQ(collection->GetAlpha(), 255);
    collection->SetAngle(1.0f);
    EXPECT_FLOAT_EQ(member->GetAngle(), 1.0f);
    // The collection's own rotation is in degrees and runs against the angle given in radians.
    EXPECT_NEAR(collection->GetRotation(), 360.0f - 57.29578f, 1e-3);
    collection->SetUseCamera(false);
    EXPECT_FALSE(member->GetUseCamera());
    collection->SetVisible(false);
    // Hiding takes the member out of its layer but remembers that layer, which is how showing it
    // again can put it back under the root.
    EXPECT_EQ(member->GetParent(), nullptr);
    EXPECT_NE(member->GetHiddenParent(), nullptr);
    collection->SetVisible(true);
    EXPECT_EQ(member->GetParent(), Root());
    // These calls have no result of their own to check; they have to get past the empty entry, and
    // the size of 1 x 1 must not reach the member.
    collection->PlayAnimation("mouse_over");
    collection->SetSize(1, 1);
    collection->SetRotation(45.0f);
    collection->MoveTo(300, 300);
    EXPECT_EQ(member->GetRect().w, 32);
}

TEST_F(CollectionTest, CollectionXmlIsReadWrittenBackAndReadAgain)
{
    // The member file carries a position of its own, to show below that loading a collection
    // leaves it alone.
    const std::string file = Write("member.xml", "<Sprite type=\"sprite_base\"><ImageFilename>a.png</ImageFilename>"
                                                 "<ImageRect x=\"5\" y=\"6\" w=\"32\" h=\"16\"/></Sprite>");
    // Two decoys are mixed in: a Note, and a SpriteEntry nested inside Other. Only direct
    // SpriteEntry children count, so two entries are expected. The first puts CenterPos ahead of
    // its sprite, which must make no difference.
    CSprite* sprite =
        Load(Write("group.xml", "<Sprite type=\"sprite_collection\">\n"
                                "  <Note>not an entry</Note>\n"
                                "  <SpriteEntry>\n"
                                "    <CenterPos x=\"1.5\"/>\n"
                                "    <SpriteFile>" + file + "</SpriteFile>\n"
                                "  </SpriteEntry>\n"
                                "  <Other><SpriteEntry><SpriteFile>a.png</SpriteFile></SpriteEntry></Other>\n"
                                "  <SpriteEntry>\n"
                                "    <SpriteFile>a.png</SpriteFile>\n"
                                "    <Sprite type=\"sprite_base\"><ImageRect x=\"7\" y=\"8\" w=\"3\" h=\"4\"/></Sprite>\n"
                                "    <CenterPos x=\"-2\" y=\"3\"/>\n"
                                "  </SpriteEntry>\n"
                                "</Sprite>\n"));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSpriteType(), kest::SPRITE_TYPE_COLLECTION);
    EXPECT_EQ(sprite->GetParent(), nullptr);
    CSpriteCollection* collection = dynamic_cast<CSpriteCollection*>(sprite);
    ASSERT_EQ(collection->GetEntries().size(), 2u);
    const CSpriteCollection::Entry& first = collection->GetEntries()[0];
    // The XML gives no y, so it keeps the 0 from the Entry constructor.
    EXPECT_EQ(first.centerOffset, CVector2<float>(1.5f, 0.0f));
    EXPECT_EQ(first.sprite->GetName(), file);
    // Still the rectangle from the member's file: reading stores the centre offset without moving
    // anything.
    EXPECT_EQ(first.sprite->GetRect(), CRect<int>(5, 6, 32, 16));
    EXPECT_EQ(first.sprite->GetParent(), Root());
    // The inline sprite came last and wins.
    const CSpriteCollection::Entry& second = collection->GetEntries()[1];
    EXPECT_EQ(second.centerOffset, CVector2<float>(-2.0f, 3.0f));
    EXPECT_EQ(second.sprite->GetRect(), CRect<int>(7, 8, 3, 4));
    EXPECT_EQ(second.sprite->GetParent(), Root());

    // Members are written inline, whether they came from a SpriteFile or not, so the copy is read
    // through a different branch than the first entry was.
    ASSERT_TRUE(kest::XmlValueToFile(*collection, myFolder + "/copy.xml", "Sprite"));
    CSpriteCollection* copy = dynamic_cast<CSpriteCollection*>(Load(myFolder + "/copy.xml"));
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetEntries().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(copy->GetEntries()[i].centerOffset, collection->GetEntries()[i].centerOffset) << i;
        EXPECT_EQ(copy->GetEntries()[i].sprite->GetRect(), collection->GetEntries()[i].sprite->GetRect()) << i;
        // Equal in content but separate objects: the copy must not share members with the
        // original.
        EXPECT_NE(copy->GetEntries()[i].sprite, collection->GetEntries()[i].sprite) << i;
    }
}

// A screen-layer sprite is the root layer itself: a collection that took it
// in would delete the root with its entry (a fuzzed sprite file did).
TEST_F(CollectionTest, TheRootLayerIsNoMember)
{
    const std::string screen = Write("screen.xml", "<Sprite type=\"sprite_screenlayer\"/>");
    kest_test::CLogCapture log;
    {
        // Three entries try the root layer through a file, ahead of a usable sprite and after one.
        // The block ends the group's life before the checks on the root further down.
        CSpritePtr group(kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(
            Write("rooted.xml", "<Sprite type=\"sprite_collection\">\n"
                                "  <SpriteEntry><SpriteFile>" + screen + "</SpriteFile></SpriteEntry>\n"
                                "  <SpriteEntry><Sprite type=\"sprite_screenlayer\"/>"
                                "<SpriteFile>a.png</SpriteFile></SpriteEntry>\n"
                                "  <SpriteEntry><SpriteFile>a.png</SpriteFile>"
                                "<Sprite type=\"sprite_screenlayer\"/></SpriteEntry>\n"
                                "</Sprite>\n")));
        CSpriteCollection* collection = dynamic_cast<CSpriteCollection*>(group.Get());
        ASSERT_NE(collection, nullptr);
        ASSERT_EQ(collection->GetEntries().size(), 3u);
        EXPECT_EQ(collection->GetEntries()[0].sprite.Get(), nullptr);
        // The usable sprite came after the refused one and fills the entry.
        EXPECT_EQ(collection->GetEntries()[1].sprite->GetName(), "a.png");
        // Here the refused sprite came last, and its null replaces the a.png loaded before it.
        EXPECT_EQ(collection->GetEntries()[2].sprite.Get(), nullptr);
    }
    // One message for each of the three attempts, whether inline or through a file.
    EXPECT_EQ(log.Count("the root layer cannot be part of another sprite, not loaded"), 3);
    // The root lives on, with its members.
    CSprite* member = Load("a.png");
    ASSERT_NE(member, nullptr);
    EXPECT_EQ(member->GetParent(), Root());
    Root()->Update();
}

} // namespace
