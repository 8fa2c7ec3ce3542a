// Sprite layers and the root screen layer: drawing order, redraw
// bookkeeping, and the lifetimes of layers, strategies and screen surfaces.
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/gfx/core/camera.h"
#include "kest/testing/spritefakes.h"

#include <gtest/gtest.h>

#include <functional>

using kest::CRect;
using kest::CScreenLayer;
using kest::CSprite;
using kest::CSpriteLayer;
using namespace kest_test;

namespace {

CTempHome* const gHome = TempHome();

typedef std::vector<std::string> Names_t;

// Shifts everything right by dx.
struct CShiftCamera : public kest::ICamera
{
    float dx = 3.0f;
    bool IsNull() const override { return false; }
    void Transform(CRect<float>& result, float& resultAngle, const CRect<float>& rect, float angle) override
    {
        result = rect;
        result.x += dx;
        resultAngle = angle;
    }
};

class SpriteLayerTest : public CSpriteTest
{
protected:
    Names_t DrawnThisFrame(CScreenLayer* root)
    {
        CFakeWorld::Get().blits.clear();
        root->Update();
        return CFakeWorld::Get().BlitSources("screen");
    }
};

TEST_F(SpriteLayerTest, RootDrawsChildrenBackToFrontAfterAChange)
{
    CScreenLayer* root = Root();
    EXPECT_TRUE(DrawnThisFrame(root).empty());  // nothing changed yet

    CSprite* a = Make("a", 10, 10, 100);
    CSprite* b = Make("b", 10, 10, 50);
    CSprite* c = Make("c", 10, 10, 100);
    for (CSprite* s : {a, b, c}) s->SetParent(root);
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"b", "c", "a"}));
    EXPECT_EQ(DrawnThisFrame(root), (Names_t{"a", "c", "b"}));
    // A still screen draws nothing until the next change.
    EXPECT_TRUE(DrawnThisFrame(root).empty());

    c->SetLayer(10);
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"c", "b", "a"}));

    // Hidden and shown again: back in order, in front of its equals.
    CSprite* d = Make("d", 10, 10, 50);
    d->SetParent(root);
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"c", "d", "b", "a"}));
    b->SetVisible(false);
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"c", "d", "a"}));
    EXPECT_EQ(Names(root->GetHiddenChildren()), (Names_t{"b"}));
    EXPECT_EQ(DrawnThisFrame(root), (Names_t{"a", "d", "c"}));
    b->SetVisible(true);
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"c", "b", "d", "a"}));
    EXPECT_EQ(b->GetParent(), root);
    EXPECT_EQ(b->GetHiddenParent(), nullptr);

    // Leaving through a null parent, or being destroyed, takes it off the list.
    d->SetParent(nullptr);
    delete a;
    EXPECT_EQ(Names(root->GetChildren()), (Names_t{"c", "b"}));

    // The screen sprite follows a resized screen surface.
    myScreen->SetRect(CRect<int>(0, 0, 800, 600));
    root->Update();
    auto* strategy = static_cast<kest::CScreenLayerImmediateMode*>(root->GetImplementation());
    EXPECT_EQ(strategy->GetScreenSprite()->GetRect(), CRect<int>(0, 0, 800, 600));

    delete b;
    delete c;
    delete d;
    EXPECT_TRUE(root->IsEmpty());
    EXPECT_TRUE(DrawnThisFrame(root).empty());
}

// Each change, made twice over frames, redraws the still screen once after
// each time: the dirty flags are reset when drawn, so no second change is lost.
TEST_F(SpriteLayerTest, EveryKindOfChangeRedrawsAStillScreenOnce)
{
    CScreenLayer* root = Root();
    CSprite* s = Make("s", 10, 10, 100);
    CSprite* other = Make("other", 10, 10, 50);
    s->SetParent(root);
    other->SetParent(root);
    DrawnThisFrame(root);

    struct CCase
    {
        const char* what;
        std::function<void(int)> change;  // the argument differs per round
    };
    const CCase cases[] = {
        {"move", [&](int i) { s->MoveTo(i, 2 * i); }},
        {"alpha", [&](int i) { s->SetAlpha(200 - i); }},
        {"rotation", [&](int i) { s->SetRotation(10.0f * i); }},
        {"layer", [&](int i) { s->SetLayer(100 + i); }},
        {"image rectangle", [&](int i) { s->SetImageRect(CRect<int>(i, 0, 5, 5)); }},
        {"colour values", [&](int i) { s->SetColorValues({1.0f, 0.5f, 0.1f * i, 1.0f}); }},
        {"camera flag", [&](int i) { s->SetUseCamera(i % 2 == 0); }},
        {"hide and show", [&](int) {
             s->SetVisible(false);
             s->SetVisible(true);
         }},
        {"full redraw request", [&](int) { root->RequestFullRedraw(); }},
    };
    for (const CCase& c : cases) {
        for (int round = 1; round <= 2; ++round) {
            c.change(round);
            EXPECT_EQ(DrawnThisFrame(root).size(), 2u) << c.what << ", round " << round;
            EXPECT_TRUE(DrawnThisFrame(root).empty()) << c.what << ", round " << round;
        }
    }

    // Unchanged values are no change.
    s->MoveTo(s->GetRect().x, s->GetRect().y);
    s->SetAlpha(s->GetAlpha());
    EXPECT_TRUE(DrawnThisFrame(root).empty());

    // A moving camera moves every sprite that uses it: a change too.
    CShiftCamera camera;
    kest::SetCamera(&camera);
    EXPECT_EQ(DrawnThisFrame(root).size(), 2u);
    EXPECT_TRUE(DrawnThisFrame(root).empty());
    camera.dx = 7.0f;
    EXPECT_EQ(DrawnThisFrame(root).size(), 2u);
    EXPECT_TRUE(DrawnThisFrame(root).empty());
    kest::SetCamera(nullptr);
    EXPECT_EQ(DrawnThisFrame(root).size(), 2u);

    delete s;
    delete other;
}

TEST_F(SpriteLayerTest, LayerRedrawsOnlyWhatChanged)
{
    CSprite target(new CFakePixel("target", 1024, 768));
    CSpriteLayer layer;
    layer.SetDrawTarget(&target);
    CSprite* back = Make("back", 10, 10, 100);
    CSprite* front = Make("front", 10, 10, 50);
    for (CSprite* s : {back, front}) {
        s->SetKeepBackground(true);
        s->SetParent(&layer);
    }
    // Everything that reaches the target from a change up to the redraw.
    auto drawn = [&](const std::function<void()>& change) {
        CFakeWorld::Get().blits.clear();
        change();
        EXPECT_TRUE(layer.Redraw(&target));
        return CFakeWorld::Get().BlitSources("target");
    };
    EXPECT_EQ(drawn([] {}), (Names_t{"back", "front"}));

    // A change behind: the sprite in front is erased (its background put
    // back) and both are redrawn, back first.
    EXPECT_EQ(drawn([&] { back->SetAlpha(100); }), (Names_t{"buffer", "buffer", "back", "front"}));

    // A change in front redraws only that sprite.
    EXPECT_EQ(drawn([&] { front->MoveTo(3, 3); }), (Names_t{"buffer", "front"}));

    // Nothing due: no drawing, still true.
    EXPECT_TRUE(drawn([] {}).empty());

    // A layer without visible children draws nothing and says so.
    CSpriteLayer empty;
    EXPECT_FALSE(empty.Redraw(&target));
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetSpriteType(), kest::SPRITE_TYPE_LAYER);

    delete back;
    delete front;
}

TEST_F(SpriteLayerTest, RootDeletedAndRecreatedWithSpritesAlive)
{
    CScreenLayer* root = Root();
    CSprite* early = Make("early", 10, 10);
    early->SetParent(root);
    // A graphics restart: the old strategy's children still name the root.
    root->SetImplementation(new kest::CScreenLayerImmediateMode);
    CSprite* shown = Make("shown", 10, 10);
    CSprite* hidden = Make("hidden", 10, 10);
    CSpriteLayer* layer = new CSpriteLayer;
    for (CSprite* s : {shown, hidden, static_cast<CSprite*>(layer)}) s->SetParent(root);
    hidden->SetVisible(false);
    CSprite* inner = Make("inner", 4, 4);
    inner->SetParent(layer);

    kest::CStaticSingleton<CScreenLayer>::Delete();
    for (CSprite* s : {early, shown, hidden, static_cast<CSprite*>(layer)}) {
        EXPECT_EQ(s->GetParent(), nullptr) << s->GetName();
        EXPECT_EQ(s->GetHiddenParent(), nullptr) << s->GetName();
        // Each of these would reach the root if it were still named.
        s->SetLayer(7);
        s->MoveTo(1, 2);
        s->SetAlpha(99);
        s->SetVisible(false);
        s->SetVisible(true);
    }
    EXPECT_EQ(inner->GetParent(), layer);

    CScreenLayer* again = Root();
    shown->SetParent(again);
    EXPECT_EQ(Names(again->GetChildren()), (Names_t{"shown"}));
    EXPECT_EQ(DrawnThisFrame(again), (Names_t{"shown"}));

    delete early;
    delete hidden;
    delete layer;  // its child forgets it
    EXPECT_EQ(inner->GetParent(), nullptr);
    delete inner;
    kest::CStaticSingleton<CScreenLayer>::Delete();
    shown->SetLayer(3);
    delete shown;
}

TEST_F(SpriteLayerTest, RestartWithANewScreenSurfaceFreesNothingTwice)
{
    CScreenLayer* root = Root();
    CSprite* s = Make("s", 10, 10);
    s->SetParent(root);
    root->Update();

    // Stop: the task clears ScreenSurface and deletes its surface.
    kest::ScreenSurface = nullptr;
    delete myScreen;
    myScreen = nullptr;

    // Start: a new surface, a new strategy; the old one must not free the
    // deleted surface.
    myScreen = new CFakePixel("screen", 640, 480);
    kest::ScreenSurface = myScreen;
    root->SetImplementation(new kest::CScreenLayerImmediateMode);
    EXPECT_EQ(CFakeWorld::Get().badFrees, 0);
    EXPECT_TRUE(root->GetChildren().empty());

    s->SetParent(root);
    EXPECT_EQ(DrawnThisFrame(root), (Names_t{"s"}));

    // Between a stop and the next start there is nothing to draw into.
    kest::ScreenSurface = nullptr;
    EXPECT_TRUE(DrawnThisFrame(root).empty());
    kest::ScreenSurface = myScreen;
    EXPECT_EQ(DrawnThisFrame(root), (Names_t{"s"}));
    delete s;

    // The root's own null strategy: sprites attached then are not drawn.
    root->SetImplementation(nullptr);
    CSprite* late = Make("late", 4, 4);
    late->SetParent(root);
    EXPECT_EQ(late->GetParent(), root);
    EXPECT_TRUE(DrawnThisFrame(root).empty());
    delete late;
}

TEST_F(SpriteLayerTest, LayersCannotContainThemselvesAndHiddenEntriesDoNotOutliveSprites)
{
    CLogCapture log;
    CScreenLayer* root = Root();
    root->SetParent(root);
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_TRUE(root->GetChildren().empty());

    CSpriteLayer* outer = new CSpriteLayer;
    CSpriteLayer* inner = new CSpriteLayer;
    inner->SetParent(outer);
    outer->SetParent(inner);  // would close a circle
    EXPECT_EQ(outer->GetParent(), nullptr);
    EXPECT_EQ(log.Count("CSprite::SetParent() - a layer cannot be placed inside itself"), 2);

    // A sprite destroyed while hidden leaves the hidden list.
    CSprite* s = Make("s", 4, 4);
    s->SetParent(inner);
    s->SetVisible(false);
    EXPECT_EQ(inner->GetHiddenChildren().size(), 1u);
    delete s;
    EXPECT_TRUE(inner->GetHiddenChildren().empty());

    // A layer destroyed before its hidden child: the child forgets it.
    CSprite* t = Make("t", 4, 4);
    t->SetParent(inner);
    t->SetVisible(false);
    delete outer;
    EXPECT_EQ(inner->GetParent(), nullptr);
    delete inner;
    EXPECT_EQ(t->GetHiddenParent(), nullptr);
    t->SetVisible(true);
    EXPECT_EQ(t->GetParent(), nullptr);

    // Joining a layer ends a stay in another's hidden list.
    CSpriteLayer other;
    t->SetParent(&other);
    t->SetVisible(false);
    t->SetParent(root);
    EXPECT_TRUE(other.GetHiddenChildren().empty());
    EXPECT_EQ(t->GetHiddenParent(), nullptr);
    delete t;
}

} // namespace
