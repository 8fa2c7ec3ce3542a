// The menu's shades composed into one sprite must show what the five shades
// show, drawn by the software Direct3D device over a colourful screen: the
// pause menu's real shade images at a table of alphas, their order on the
// screen, and what makes the stack leave the shades as they are.
#include "quillo_full/flow/overlays/menushades.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/softwared3d.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace kest;
using quillo::CMenuShadeStack;

kest_test::CTempHome* const theHome = kest_test::TempHome();

// Five blends round to whole levels five times, the composed shade once.
const int TOLERANCE = 3;

class MenuShadesTest : public kest_test::CSoftwareD3DTest
{
protected:
    void SetUp() override
    {
        kest_test::CSoftwareD3DTest::SetUp();
        if (HasFatalFailure()) return;
        ScreenSurface = &myScreen;
        Root()->SetImplementation(new CScreenLayerImmediateMode);

        // Behind the shades: colours that run across the screen, so that
        // every shade's mix shows.
        IPixel* paper = Gfx::NewBuffer(64, 48);
        CPixelBuffer* pixels = paper->GetPixelBuffer(true);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                pixels->At(x, y) = 0xff000000u | static_cast<std::uint32_t>(x * 4) << 16 |
                                   static_cast<std::uint32_t>(y * 5) << 8 | static_cast<std::uint32_t>(255 - x * 2);
        myPaper = new CSprite(paper);
        myPaper->SetSize(1024, 768);
        myPaper->SetUseCamera(false);
        myPaper->SetParent(Root());

        // As the game's menu makes them: the faders, then the title shade.
        for (const char* file : quillo::MENU_FADER_FILES) myShades.push_back(Shade(file, quillo::MENU_FADER_LAYER));
        myShades.push_back(Shade(quillo::MENU_OVERLAY_FILE, quillo::MENU_OVERLAY_LAYER));
        for (const CSpritePtr& shade : myShades) ASSERT_TRUE(shade.IsValid());
    }

    void TearDown() override
    {
        myShades.clear();
        myPaper = nullptr;
        ScreenSurface = nullptr;
        Root()->SetImplementation(nullptr);
        CStaticSingleton<CScreenLayer>::Delete();
        kest_test::CSoftwareD3DTest::TearDown();
    }

    static CScreenLayer* Root() { return CStaticSingleton<CScreenLayer>::GetSingletonPtr(); }
    static CSpritePtr Shade(const char* file, int layer)
    {
        return quillo::LoadMenuShade((std::string(KEST_SOURCE_DIR) + "/" + file).c_str(), layer);
    }

    void SetAlphas(const std::vector<int>& alphas)
    {
        for (std::size_t i = 0; i < myShades.size(); ++i) myShades[i]->SetAlpha(alphas[i]);
    }
    // A whole frame as the graphics task draws it: painted pixels uploaded
    // first.
    std::vector<std::uint32_t> Frame()
    {
        D3D_UpdateAllDrawingHelpers();
        Root()->RequestFullRedraw();
        Root()->Update();
        std::vector<std::uint32_t> frame = myDevice->GetBackBufferImage().texels;
        myScreen.Flip();
        return frame;
    }
    // The largest difference of one colour channel.
    static int Difference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
    {
        if (a.size() != b.size()) return 256;
        int most = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            for (int shift = 0; shift < 24; shift += 8)
                most = std::max(most, std::abs(static_cast<int>((a[i] >> shift) & 0xffu) -
                                               static_cast<int>((b[i] >> shift) & 0xffu)));
        return most;
    }

    CSpritePtr myPaper;
    std::vector<CSpritePtr> myShades;  // the four faders, then the title shade
};

TEST_F(MenuShadesTest, TheComposedShadeShowsWhatTheFiveShadesShow)
{
    const std::vector<std::uint32_t> paper = Frame();
    // Faders 02 to 05, then the title shade.
    const std::vector<std::vector<int> > table = {
        {0, 0, 0, 0, 1},     {0, 0, 0, 0, 175},    {96, 0, 0, 0, 0},     {0, 0, 0, 96, 0},
        {64, 64, 64, 64, 0}, {96, 96, 96, 96, 175}, {17, 80, 3, 55, 90}, {0, 42, 96, 0, 175},
    };
    std::vector<std::vector<std::uint32_t> > shown;
    for (const std::vector<int>& alphas : table)
    {
        SetAlphas(alphas);
        shown.push_back(Frame());
        EXPECT_GT(Difference(shown.back(), paper), 0) << shown.size();
    }

    {
        CMenuShadeStack stack(myShades);
        ASSERT_TRUE(stack.GetSprite().IsValid());
        EXPECT_EQ(stack.GetSprite()->GetLayer(), quillo::MENU_FADER_LAYER);
        for (const CSpritePtr& shade : myShades) EXPECT_EQ(shade->GetParent(), nullptr);
        for (std::size_t i = 0; i < table.size(); ++i)
        {
            SCOPED_TRACE(i);
            SetAlphas(table[i]);
            stack.Update();
            const std::vector<std::uint32_t> composed = Frame();
            EXPECT_LE(Difference(composed, shown[i]), TOLERANCE);
        }
        // All at 0: nothing drawn over the paper.
        SetAlphas({0, 0, 0, 0, 0});
        stack.Update();
        EXPECT_EQ(Difference(Frame(), paper), 0);
        // The alphas kept while closing are composed again.
        SetAlphas(table[5]);
        stack.Update();
        EXPECT_LE(Difference(Frame(), shown[5]), TOLERANCE);
    }
    // Gone: the shades show themselves again.
    for (const CSpritePtr& shade : myShades) EXPECT_EQ(shade->GetParent(), Root());
    EXPECT_EQ(Difference(Frame(), shown[5]), 0);
}

// Asked for a least change, the stack keeps the look shown until the shades
// moved that far: a small drift shows nothing new, the drift summed up
// shows what the shades show at its end.
TEST_F(MenuShadesTest, ALookIsShownOnceItMovedEnough)
{
    const std::vector<int> start = {40, 40, 40, 40, 175}, small = {41, 40, 41, 40, 175},
                           far = {90, 80, 40, 70, 175};
    SetAlphas(far);
    const std::vector<std::uint32_t> farShown = Frame();
    SetAlphas(start);
    const std::vector<std::uint32_t> startShown = Frame();
    CMenuShadeStack stack(myShades);
    ASSERT_TRUE(stack.GetSprite().IsValid());
    const std::vector<std::uint32_t> first = Frame();
    EXPECT_LE(Difference(first, startShown), TOLERANCE);

    SetAlphas(small);
    stack.Update(quillo::MENU_SHADE_LEAST_CHANGE);
    EXPECT_EQ(Difference(Frame(), first), 0);
    SetAlphas(far);
    stack.Update(quillo::MENU_SHADE_LEAST_CHANGE);
    EXPECT_LE(Difference(Frame(), farShown), TOLERANCE);
    // Without a least change every move shows.
    SetAlphas(small);
    stack.Update();
    EXPECT_GT(Difference(Frame(), farShown), TOLERANCE);
}

// Shades whose images are see-through themselves are composed texel by
// texel; two of them at half alpha, in their own colours.
TEST_F(MenuShadesTest, SeeThroughShadesAreComposedTexelByTexel)
{
    for (CSpritePtr& shade : myShades) shade->SetVisible(false);
    std::vector<CSpritePtr> shades;
    for (std::uint32_t texel : {0x80c02040u, 0x802080f0u})
    {
        IPixel* image = Gfx::NewBuffer(16, 12);
        CPixelBuffer* pixels = image->GetPixelBuffer(true);
        ASSERT_NE(pixels, nullptr);
        for (int y = 0; y < 12; ++y)
            for (int x = 0; x < 16; ++x) pixels->At(x, y) = texel + static_cast<std::uint32_t>(x * 8);
        CSprite* sprite = new CSprite(image);
        sprite->SetSize(1024, 768);
        sprite->SetUseCamera(false);
        sprite->SetLayer(quillo::MENU_FADER_LAYER);
        sprite->SetParent(Root());
        shades.push_back(CSpritePtr(sprite));
    }
    shades[0]->SetAlpha(200);
    shades[1]->SetAlpha(150);
    const std::vector<std::uint32_t> shown = Frame();
    CMenuShadeStack stack(shades);
    ASSERT_TRUE(stack.GetSprite().IsValid());
    stack.Update();
    EXPECT_LE(Difference(Frame(), shown), TOLERANCE);
}

// Shades that do not lie together on the screen, or that are placed
// differently, stay as they are.
TEST_F(MenuShadesTest, ShadesThatCannotBeComposedShowThemselves)
{
    {
        // Another sprite between the faders and the title shade: a late
        // one goes behind those of its layer.
        CSpritePtr between = Shade(quillo::MENU_FADER_FILES[0], quillo::MENU_FADER_LAYER);
        CMenuShadeStack stack(myShades);
        EXPECT_TRUE(stack.GetSprite().IsNull());
        for (const CSpritePtr& shade : myShades) EXPECT_EQ(shade->GetParent(), Root());
    }
    {
        // In front of them all: the shades are composed, it stays in front.
        CSpritePtr front = Shade(quillo::MENU_FADER_FILES[0], quillo::MENU_FADER_LAYER - 1);
        front->SetSize(64, 64);
        front->SetAlpha(255);
        SetAlphas({30, 60, 90, 20, 150});
        const std::vector<std::uint32_t> shown = Frame();
        CMenuShadeStack stack(myShades);
        ASSERT_TRUE(stack.GetSprite().IsValid());
        EXPECT_LE(Difference(Frame(), shown), TOLERANCE);
    }
    myShades[2]->MoveTo(1, 0);
    CMenuShadeStack stack(myShades);
    EXPECT_TRUE(stack.GetSprite().IsNull());
}

} // namespace
