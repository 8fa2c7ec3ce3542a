// Base sprite: defaults, placement and clipping, derived images, rotation
// about the centre and ownership of surfaces.
#include "kest/gfx/sprites/sprite.h"
#include "kest/testing/spritefakes.h"

#include <gtest/gtest.h>

#include <cmath>

using kest::CRect;
using kest::CSprite;
using namespace kest_test;

namespace {

// Runs during static initialisation, ahead of the tests.
CTempHome* const gHome = TempHome();

class SpriteTest : public CSpriteTest
{
};

TEST_F(SpriteTest, NewSpriteDefaultsAndTypeNames)
{
    CSprite s;
    EXPECT_EQ(s.GetLayer(), 100);
    EXPECT_EQ(s.GetAlpha(), 255);
    EXPECT_EQ(s.GetScale().x, 1.0f);
    EXPECT_EQ(s.GetScale().y, 1.0f);
    EXPECT_EQ(s.GetRotation(), 0.0f);
    EXPECT_TRUE(s.GetUseCamera());
    EXPECT_EQ(s.GetRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_EQ(s.GetImage(), kest::GetNullPixel());
    EXPECT_FALSE(s.IsEmpty());
    EXPECT_EQ(s.GetSpriteType(), kest::SPRITE_TYPE_BASE);
    EXPECT_EQ(s.GetDirtyState(), 0);

    // Sprites come from the sprite pool.
    const int used = CSprite::GetPool()->GetUsedCount();
    // Compared with a count read just before, since other sprites may already hold pool slots.
    CSprite* pooled = new CSprite;
    EXPECT_EQ(CSprite::GetPool()->GetUsedCount(), used + 1);
    delete pooled;

    const struct
    {
        int type;
        const char* name;
    } table[] = {{0, "sprite_base"},     {1, "sprite_layer"},  {2, "sprite_screenlayer"},
                 {3, "sprite_text"},     {4, "sprite_animated"}, {5, "sprite_slider"},
                 {6, "sprite_collection"}};
    for (const auto& row : table) {
        EXPECT_EQ(kest::SpriteTypeToName(row.type), row.name);
        EXPECT_EQ(kest::SpriteNameToType(row.name), row.type);
    }
    // 7 and -1 lie just outside the table's range of 0 to 6 and give an empty name.
    EXPECT_EQ(kest::SpriteTypeToName(7), "");
    EXPECT_EQ(kest::SpriteTypeToName(-1), "");
    // The lookup is case-sensitive, and a miss gives 0, which is also the type of sprite_base, so
    // a caller can't tell the two apart by the result.
    EXPECT_EQ(kest::SpriteNameToType("Sprite_Text"), 0);
    EXPECT_EQ(kest::SpriteNameToType(""), 0);
}

// Judges each draw by the blit recorded in CFakeWorld. The checks read blits[0], so the list is
// cleared before a further draw, or an older blit would be compared.
TEST_F(SpriteTest, ClipRectangleCutsDestinationAndSource)
{
    CSprite target(new CFakePixel("target", 1024, 768));
    CSprite* s = Make("s", 20, 10);
    s->MoveTo(90, 0);
    s->SetClipRect(CRect<int>(100, 0, 50, 50));

    ASSERT_TRUE(s->Draw(&target));
    ASSERT_EQ(CFakeWorld::Get().blits.size(), 1u);
    // The sprite spans x 90 to 110 and the clip starts at 100, so 10 columns remain and the source
    // starts 10 columns in.
    EXPECT_EQ(CFakeWorld::Get().blits[0].dst, CRect<int>(100, 0, 10, 10));
    EXPECT_EQ(CFakeWorld::Get().blits[0].src, CRect<int>(10, 0, 10, 10));

    // Outside the clip rectangle, or only touching it: nothing is drawn.
    for (int x : {200, 150, 80}) {
        CFakeWorld::Get().blits.clear();
        s->MoveTo(x, 0);
        EXPECT_FALSE(s->Draw(&target)) << x;
        EXPECT_TRUE(CFakeWorld::Get().blits.empty()) << x;
    }

    // Cut on the far side, and with an area: only the overlap is drawn.
    CFakeWorld::Get().blits.clear();
    // The sprite would reach 160 by 55 but the clip ends at 150 by 50, leaving 10 by 5; a cut on
    // the far side leaves the source origin at 0.
    s->MoveTo(140, 45);
    ASSERT_TRUE(s->Draw(&target));
    EXPECT_EQ(CFakeWorld::Get().blits[0].dst, CRect<int>(140, 45, 10, 5));
    EXPECT_EQ(CFakeWorld::Get().blits[0].src, CRect<int>(0, 0, 10, 5));

    CFakeWorld::Get().blits.clear();
    s->MoveTo(90, 0);
    // Three rectangles meet here: sprite 90 to 110, clip 100 to 150 and area 95 to 105 share x 100
    // to 105, and the area's height of 4 limits the rows.
    ASSERT_TRUE(s->Draw(&target, CRect<int>(95, 0, 10, 4)));
    EXPECT_EQ(CFakeWorld::Get().blits[0].dst, CRect<int>(100, 0, 5, 4));
    EXPECT_EQ(CFakeWorld::Get().blits[0].src, CRect<int>(10, 0, 5, 4));
    EXPECT_FALSE(s->Draw(&target, CRect<int>(0, 0, 95, 10)));  // area left of the clip

    // A target placed elsewhere shifts the destination.
    CFakeWorld::Get().blits.clear();
    CSprite shifted(new CFakePixel("shifted", 100, 100));
    shifted.MoveTo(50, 0);
    CSprite* plain = Make("plain", 4, 4);
    plain->MoveTo(60, 5);
    ASSERT_TRUE(plain->Draw(&shifted));
    // Destinations are relative to the target's own position: 60 - 50 = 10.
    EXPECT_EQ(CFakeWorld::Get().blits[0].dst, CRect<int>(10, 5, 4, 4));
    EXPECT_FALSE(plain->Draw(nullptr));
    delete plain;

    // Setting the same clip rectangle again is not a change.
    s->SetParent(Root());
    s->SetClipRect(s->GetClipRect());
    EXPECT_EQ(s->GetDirtyState(), 0);
    s->SetClipRect(CRect<int>(0, 0, 5, 5));
    EXPECT_NE(s->GetDirtyState(), 0);
    delete s;
}

TEST_F(SpriteTest, AlphaRotationAndSizeGoThroughTheMasterImage)
{
    CSprite* s = Make("s", 20, 10);
    // Borrowed from the sprite, so it must not be used after the delete at the end.
    CFakePixel* image = static_cast<CFakePixel*>(s->GetImage());

    // Values outside 0 to 255 are clamped before they reach the image: 300 becomes 255 and -5
    // becomes 0.
    for (const auto& row : std::vector<std::pair<int, int> >{{128, 128}, {300, 255}, {-5, 0}}) {
        s->SetAlpha(row.first);
        EXPECT_EQ(s->GetAlpha(), row.second);
        EXPECT_EQ(image->myAlpha, row.second);
    }

    s->SetRotation(10.0f);
    EXPECT_FLOAT_EQ(image->myDegrees, 10.0f);
    // About five float steps from 10, just beyond the four EXPECT_FLOAT_EQ forgives, so storing
    // this tiny change would fail the check.
    s->SetRotation(10.000005f);
    EXPECT_FLOAT_EQ(s->GetRotation(), 10.0f);
    // The angle is in radians and runs against the rotation: 10 degrees gives 350 degrees, about
    // 6.109.
    EXPECT_NEAR(s->GetAngle(), (360.0f - 10.0f) * 3.14159265f / 180.0f, 1e-5);

    s->SetSize(40, 30);
    EXPECT_FLOAT_EQ(s->GetScale().x, 2.0f);
    EXPECT_FLOAT_EQ(s->GetScale().y, 3.0f);
    EXPECT_FLOAT_EQ(image->myScaleX, 2.0f);
    // A negative width leaves the scale as it was.
    s->SetSize(-40, 30);
    EXPECT_FLOAT_EQ(s->GetScale().x, 2.0f);
    // Back to the image's own size: the scale returns to 1.
    s->SetSize(20, 10);
    EXPECT_FLOAT_EQ(s->GetScale().x, 1.0f);
    EXPECT_FLOAT_EQ(s->GetScale().y, 1.0f);

    s->SetUseCamera(false);
    EXPECT_FALSE(image->myUseCamera);

    // An empty sprite ignores all of it.
    CSprite empty(nullptr);
    EXPECT_TRUE(empty.IsEmpty());
    empty.SetAlpha(10);
    empty.SetRotation(45.0f);
    empty.SetAngle(1.0f);
    // The setters above must leave the defaults, and SetAngle must not create a centre point.
    EXPECT_EQ(empty.GetAlpha(), 255);
    EXPECT_EQ(empty.GetRotation(), 0.0f);
    EXPECT_EQ(empty.GetCenterPoint(), nullptr);
    EXPECT_FALSE(empty.Draw(s));
    delete s;
}

TEST_F(SpriteTest, CentrePositionAndAngleTurnInPlace)
{
    CSprite* s = Make("s", 10, 10);
    s->SetCenterPosition(100, 100);
    // One pixel less than 100 minus half the width, which would be 95.
    EXPECT_EQ(s->GetX(), 94);
    EXPECT_EQ(s->GetY(), 94);

    s->MoveTo(100, 100);
    // Setting an angle creates the centre point at half the size, relative to the sprite, and
    // leaves the position alone. A quarter turn reads back as rotation 360 - 90 = 270.
    s->SetAngle(3.14159265f / 2.0f);
    ASSERT_NE(s->GetCenterPoint(), nullptr);
    EXPECT_EQ(s->GetX(), 100);
    EXPECT_EQ(s->GetY(), 100);
    EXPECT_FLOAT_EQ(s->GetCenterPoint()->centerX, 5.0f);
    EXPECT_FLOAT_EQ(s->GetCenterPoint()->centerY, 5.0f);
    EXPECT_NEAR(s->GetRotation(), 270.0f, 1e-3);
    EXPECT_NEAR(s->GetAngle(), 3.14159265f / 2.0f, 1e-6);

    const float before = s->GetRotation();
    // About 0.003 degrees, small enough to be ignored, hence the exact comparison.
    s->SetAngle(s->GetAngle() + 0.00005f);
    EXPECT_EQ(s->GetRotation(), before);

    // Drawn with the centre: the blit gets the absolute centre.
    CSprite target(new CFakePixel("target", 1024, 768));
    EXPECT_TRUE(s->Draw(&target));
    EXPECT_EQ(s->GetCenterPosition(), CVector2<float>(105.0f, 105.0f));
    delete s;
}

TEST_F(SpriteTest, FarOffPositionsAreHeldToWhatAnIntKeeps)
{
    // As a body of a level with wild drawing data places its picture.
    CSprite* s = Make("s", 10, 10);
    // 3e9 does not fit a 32-bit int, and converting it unchecked would be undefined. The limit of
    // 1e9 leaves room to add a size without overflow.
    s->SetCenterPosition(CVector2<float>(3e9f, -3e9f));
    EXPECT_EQ(s->GetX(), 1000000000);
    EXPECT_EQ(s->GetY(), -1000000000);
    // The sprite now has a centre point, so the next placement and turn run with one. A NaN
    // coordinate becomes 0.
    s->SetAngle(1.0f);
    s->SetCenterPosition(CVector2<float>(-3e9f, std::nanf("")));
    EXPECT_EQ(s->GetX(), -1000000000);
    EXPECT_EQ(s->GetY(), 0);
    s->SetAngle(2.0f);
    delete s;
}

TEST_F(SpriteTest, SurfacesAreFreedOnceAndTheScreenNever)
{
    const std::size_t before = CFakeWorld::Get().live.size();
    {
        CSprite s(new CFakePixel("first", 8, 8));
        s.SetImage(new CFakePixel("second", 16, 4));
        EXPECT_EQ(s.GetRect().w, 16);
        EXPECT_EQ(s.GetRect().h, 4);
        // Switched on before the third image, so the background buffer must match that image's
        // width.
        s.SetKeepBackground(true);
        s.SetImage(new CFakePixel("third", 5, 5));
        ASSERT_NE(s.GetBackgroundBuffer(), nullptr);
        EXPECT_EQ(s.GetBackgroundBuffer()->GetWidth(), 5);
    }
    // Equal counts mean that replaced images and the last one were all freed.
    EXPECT_EQ(CFakeWorld::Get().live.size(), before);

    {
        // Wraps the screen surface, which must outlive the sprite's destructor.
        CSprite onScreen(myScreen);
        onScreen.SetAlpha(12);
    }
    EXPECT_TRUE(CFakeWorld::Get().live.count(myScreen));
}

TEST_F(SpriteTest, ListenersAreToldAndRemovedEverywhere)
{
    struct CCounter : kest::ISpriteListener
    {
        int told = 0;
        void OnSpriteDestroyed(CSprite*) override { ++told; }
    } a, b;
    CSprite* s = Make("s", 4, 4);
    s->AddListener(&a);
    s->AddListener(&b);
    // Added twice, yet one removal must leave only b; a leftover entry would be told on delete.
    s->AddListener(&a);
    s->RemoveListener(&a);
    ASSERT_EQ(s->GetListeners().size(), 1u);
    delete s;
    EXPECT_EQ(a.told, 0);
    EXPECT_EQ(b.told, 1);
}

// Walks through the states: 0 after a redraw, 1 for a changed look in place, 2 once the sprite has
// left its last drawn rectangle.
TEST_F(SpriteTest, DirtyStateFollowsChangesInALayer)
{
    kest::CSpriteLayer layer;
    CSprite* s = Make("s", 4, 4);
    EXPECT_EQ(s->GetDirtyState(), 0);
    s->SetAlpha(10);
    EXPECT_EQ(s->GetDirtyState(), 0);  // no parent: never dirty

    s->SetParent(&layer);
    s->SetKeepBackground(true);
    CSprite target(new CFakePixel("target", 1024, 768));
    layer.SetDrawTarget(&target);
    layer.Redraw(&target);  // saves the background: last drawn = rectangle
    EXPECT_EQ(s->GetDirtyState(), 0);
    s->SetAlpha(20);
    EXPECT_EQ(s->GetDirtyState(), 1);
    // Resets the state, so the 2 below comes from the move alone.
    layer.Redraw(&target);
    s->MoveTo(50, 50);
    EXPECT_EQ(s->GetDirtyState(), 2);
    delete s;
}

} // namespace
