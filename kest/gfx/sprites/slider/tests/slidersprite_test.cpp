// Slider sprites: value clamping, the two layout modes, moving, layering and
// forwarding to the two sprites, and slider XML read through the sprite
// factory and written back.
#include "kest/gfx/sprites/slider/slidersprite.h"

#include "kest/gfx/sprites/spritefactory.h"
#include "kest/testing/files.h"
#include "kest/testing/spritefakes.h"
#include "kest/utils/xml/xmlserialize.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using kest::CRect;
using kest::CSliderSprite;
using kest::CSprite;
using kest::CSpritePtr;
using namespace kest_test;

CTempHome* const gHome = TempHome();

// Each test gets fake images of known size, a folder for its XML files and a list of sprite
// pointers that keeps what it made alive until TearDown.
class SliderTest : public CSpriteTest
{
protected:
    void SetUp() override
    {
        CSpriteTest::SetUp();
        Root();
        // Width and height of the image each file name stands for. The knob's odd width shows how
        // half a sprite is rounded.
        myFactory->images["track.png"] = {120, 12};
        myFactory->images["fill.png"] = {100, 8};
        myFactory->images["knob.png"] = {15, 15};
        myFolder = gHome->Path("sliders");
        std::filesystem::create_directories(myFolder);
    }

    // A slider on two image sprites held by the test too.
    CSliderSprite* Make(bool resize, int topWidth = 100)
    {
        CSliderSprite* slider = new CSliderSprite;
        myHeld.emplace_back(slider);
        slider->SetResizeMode(resize);
        slider->SetRects(CRect<int>(0, 0, 120, 12), CRect<int>(10, 20, 100, 8));
        // The base class must be named, since this fixture's own Make hides the one it inherits.
        slider->SetSprites(CSpriteTest::Make("track", 120, 12), CSpriteTest::Make("fill", topWidth, 8));
        return slider;
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = myFolder + "/" + name;
        WriteText(path, text);
        return path;
    }

    CSprite* Load(const std::string& path)
    {
        CSprite* sprite = kest::CStaticSingleton<kest::CSpriteFactory>::GetSingletonPtr()->LoadSprite(path);
        if (sprite) myHeld.emplace_back(sprite);
        return sprite;
    }

    void TearDown() override
    {
        // The sprites go before the base class takes down its fakes. Left to the member's
        // destructor, they would outlive the base TearDown.
        myHeld.clear();
        CSpriteTest::TearDown();
    }

    std::string myFolder;
    std::vector<kest::CSpritePtr> myHeld;
};

// The slider starts at value 1, so the top sprite first fills its whole rectangle. The table then
// covers values below and above the range, one that is cut (0.333 of 100 is 33) and NaN.
TEST_F(SliderTest, ValuesAreClampedAndOnlyAChangeLaysOutAgain)
{
    CSliderSprite* slider = Make(true);
    EXPECT_EQ(slider->GetValue(), 1.0f);
    EXPECT_EQ(slider->GetTopSprite()->GetRect(), CRect<int>(10, 20, 100, 8));
    const struct
    {
        float set;
        float value;
        int width;
    } cases[] = {{-0.5f, 0.0f, 0}, {2.0f, 1.0f, 100}, {0.5f, 0.5f, 50}, {0.333f, 0.333f, 33}, {NAN, 0.0f, 0}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.value) << c.set;
        EXPECT_EQ(slider->GetTopSprite()->GetRect(), CRect<int>(10, 20, c.width, 8)) << c.set;
    }
    // The same value again leaves a top sprite moved by hand alone.
    slider->SetValue(0.5f);
    // The table ended at value 0, so the call above was a real change. The next one repeats the
    // stored value and returns before the layout, which would have put back (10, 20, 50, 8).
    slider->GetTopSprite()->SetRect(CRect<int>(1, 1, 1, 1));
    slider->SetValue(0.5f);
    EXPECT_EQ(slider->GetTopSprite()->GetRect(), CRect<int>(1, 1, 1, 1));
}

// The top rectangle starts at 10 and is 100 wide, and half the 15 wide sprite is cut to 7. So
// value 0.5 gives 10 + 50 - 7 = 53, and the two ends give 3 and 103, with the sprite reaching past
// the rectangle.
TEST_F(SliderTest, InMoveModeTheTopSpritesMiddleSitsAtTheValue)
{
    CSliderSprite* slider = Make(false, 15);
    const struct
    {
        float value;
        int x;
    } cases[] = {{0.5f, 53}, {0.0f, 3}, {1.0f, 103}, {0.25f, 28}};
    for (const auto& c : cases) {
        slider->SetValue(c.value);
        EXPECT_EQ(slider->GetTopSprite()->GetX(), c.x) << c.value;
        EXPECT_EQ(slider->GetTopSprite()->GetY(), 20) << c.value;
        EXPECT_EQ(slider->GetTopSprite()->GetRect().w, 15) << c.value;  // moved, not sized
    }
}

// Runs each forwarded call on a slider with both sprites and then on one without a bottom sprite,
// where the calls must still reach the top one.
TEST_F(SliderTest, MovingLayeringAndForwardingReachBothSprites)
{
    CSliderSprite* slider = Make(true);
    // The top rectangle now sits 5 right and 2 down of the bottom one, an offset that MoveTo has
    // to keep.
    slider->SetRects(CRect<int>(0, 0, 120, 12), CRect<int>(5, 2, 100, 8));
    slider->MoveTo(100, 50);
    EXPECT_EQ(slider->GetBottomSprite()->GetRect(), CRect<int>(100, 50, 120, 12));
    EXPECT_EQ(slider->GetTopSprite()->GetRect(), CRect<int>(105, 52, 100, 8));
    EXPECT_EQ(slider->GetRect(), CRect<int>());  // the slider's own stays

    slider->SetLayer(20);
    EXPECT_EQ(slider->GetBottomSprite()->GetLayer(), 20);
    // One less than the bottom sprite's layer, which puts it in front.
    EXPECT_EQ(slider->GetTopSprite()->GetLayer(), 19);
    // 100 is the layer each sprite starts with, so the slider's own was not touched.
    EXPECT_EQ(slider->GetLayer(), 100);

    slider->SetAlpha(77);
    EXPECT_EQ(slider->GetAlpha(), 77);
    EXPECT_EQ(slider->GetBottomSprite()->GetAlpha(), 77);
    EXPECT_EQ(slider->GetTopSprite()->GetAlpha(), 77);
    slider->SetUseCamera(false);
    EXPECT_FALSE(slider->GetBottomSprite()->GetUseCamera());
    EXPECT_FALSE(slider->GetTopSprite()->GetUseCamera());
    slider->SetSize(5, 5);
    EXPECT_EQ(slider->GetBottomSprite()->GetRect(), CRect<int>(100, 50, 120, 12));

    // Without a bottom sprite nothing moves.
    CSliderSprite* bare = new CSliderSprite;
    myHeld.emplace_back(bare);
    bare->SetRects(CRect<int>(0, 0, 10, 10), CRect<int>(5, 2, 100, 8));
    bare->SetSprites(nullptr, CSpriteTest::Make("fill", 100, 8));
    bare->MoveTo(100, 50);
    // The step of a move is taken from the bottom rectangle, and that is skipped when there is no
    // bottom sprite.
    EXPECT_EQ(bare->GetTopRect(), CRect<int>(5, 2, 100, 8));
    bare->SetLayer(3);
    bare->SetAlpha(5);
    bare->PlayAnimation("mouse_over");
    EXPECT_EQ(bare->GetTopSprite()->GetLayer(), 2);
}

// Goes from XML text through the factory to a laid out slider, then through a written copy back to
// a second slider that has to match the first.
TEST_F(SliderTest, SliderXmlGivesItsSpritesAttachedToTheRootLayer)
{
    const std::string path = Write("slider.xml",
                                   "<Sprite type=\"sprite_slider\" resize_rect=\"0\">\n"
                                   "  <BottomRect x=\"10\" y=\"20\" w=\"120\" h=\"12\"/>\n"
                                   "  <TopRect x=\"12\" y=\"22\" w=\"100\" h=\"8\"/>\n"
                                   "  <TopSprite>knob.png</TopSprite>\n"
                                   "  <BottomSprite>track.png</BottomSprite>\n"
                                   "  <Value>0.5</Value>\n"
                                   "</Sprite>\n");
    CSprite* sprite = Load(path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetSpriteType(), kest::SPRITE_TYPE_SLIDER);
    EXPECT_EQ(sprite->GetName(), path);
    CSliderSprite* slider = dynamic_cast<CSliderSprite*>(sprite);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->GetResizeMode());
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
    ASSERT_NE(slider->GetTopSprite(), nullptr);
    ASSERT_NE(slider->GetBottomSprite(), nullptr);
    EXPECT_EQ(slider->GetTopSprite()->GetName(), "knob.png");
    EXPECT_EQ(slider->GetBottomSprite()->GetRect(), CRect<int>(10, 20, 120, 12));
    // The rectangle's x, plus half its width of 100, less half the knob's 15 cut to 7, which makes
    // 55.
    EXPECT_EQ(slider->GetTopSprite()->GetX(), 12 + 50 - 7);
    kest::CScreenLayer* root = Root();
    // The two sprites hang on the root layer themselves, while the slider that places them has no
    // parent.
    EXPECT_EQ(slider->GetTopSprite()->GetParent(), root);
    EXPECT_EQ(slider->GetBottomSprite()->GetParent(), root);
    EXPECT_EQ(slider->GetParent(), nullptr);

    // Written back (with its type) and read again.
    ASSERT_TRUE(kest::XmlValueToFile(*slider, myFolder + "/copy.xml", "Sprite"));
    // The cast succeeds only if the copy's type attribute led the factory to the slider maker
    // again.
    CSliderSprite* copy = dynamic_cast<CSliderSprite*>(Load(myFolder + "/copy.xml"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetResizeMode(), false);
    EXPECT_EQ(copy->GetBottomRect(), slider->GetBottomRect());
    EXPECT_EQ(copy->GetTopRect(), slider->GetTopRect());
    EXPECT_FLOAT_EQ(copy->GetValue(), 0.5f);
    EXPECT_EQ(copy->GetTopSprite()->GetName(), "knob.png");
    EXPECT_EQ(copy->GetBottomSprite()->GetName(), "track.png");
}

// The file leaves out resize_rect and TopSprite and gives a value above 1, so it shows what the
// constructor's defaults and the clamping make of it.
TEST_F(SliderTest, ReadValuesAreClampedAndMissingSpritesAreEmptyOnes)
{
    CSliderSprite* slider = dynamic_cast<CSliderSprite*>(
        Load(Write("over.xml", "<Sprite type=\"sprite_slider\"><TopRect x=\"0\" y=\"0\" w=\"100\" h=\"8\"/>"
                               "<BottomSprite>track.png</BottomSprite><Value>1.5</Value></Sprite>")));
    ASSERT_NE(slider, nullptr);
    EXPECT_FLOAT_EQ(slider->GetValue(), 1.0f);
    ASSERT_NE(slider->GetTopSprite(), nullptr);  // the factory's sprite for no name
    // The value 1.5 became 1, so in resize mode the top sprite gets the full width of 100. Without
    // the clamp it would be 150.
    EXPECT_EQ(slider->GetTopSprite()->GetRect().w, 100);
    EXPECT_TRUE(slider->GetResizeMode());
}

// The file names itself as both of its sprites. Each of the two loads is refused and logged, which
// gives the count of 2, while the outer slider is still made, with no sprites.
TEST_F(SliderTest, ASliderThatContainsItselfIsRefused)
{
    CLogCapture log;
    const std::string path = myFolder + "/loop.xml";
    Write("loop.xml", "<Sprite type=\"sprite_slider\"><TopSprite>" + path + "</TopSprite><BottomSprite>" + path +
                          "</BottomSprite></Sprite>");
    CSliderSprite* slider = dynamic_cast<CSliderSprite*>(Load(path));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->GetTopSprite(), nullptr);
    EXPECT_EQ(slider->GetBottomSprite(), nullptr);
    EXPECT_EQ(log.Count("CSpriteFactory::LoadXmlSprite() - sprite file loads itself"), 2);
}

} // namespace
