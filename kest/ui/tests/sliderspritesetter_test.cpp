// The slider widgets reach a slider sprite's value through the setter that
// kest_ui_registrar gives the ui.
#include "kest/gfx/sprites/slider/slidersprite.h"
#include "kest/testing/spritefakes.h"
#include "kest/ui/widget.h"

#include <gtest/gtest.h>

namespace {

using kest::CRect;
using kest::CSliderSprite;
using kest::CSpritePtr;
using namespace kest_test;

class SliderSetterTest : public CSpriteTest
{
};

// Other sprites are left alone.
TEST_F(SliderSetterTest, SliderWidgetsSetTheValueOfTheirSliderSprite)
{
    Root();
    CSliderSprite* slider = new CSliderSprite;
    const CSpritePtr held(slider);
    slider->SetResizeMode(true);
    slider->SetRects(CRect<int>(0, 0, 120, 12), CRect<int>(10, 20, 100, 8));
    slider->SetSprites(CSpriteTest::Make("track", 120, 12), CSpriteTest::Make("fill", 100, 8));

    kest::ui::CSpriteHandler handler;
    handler.SetSliderValue(held, 0.25f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
    EXPECT_EQ(slider->GetTopSprite()->GetRect().w, 25);
    const CSpritePtr plain(CSpriteTest::Make("plain", 4, 4));
    handler.SetSliderValue(plain, 0.5f);
    handler.SetSliderValue(CSpritePtr(), 0.5f);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.25f);
}

} // namespace
