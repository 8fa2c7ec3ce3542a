/*
 * Runs the fader on a hand-stepped clock and checks brightness, overlay and cursor at chosen
 * moments. Advance moves the clock and runs the fake threads in turn, and the results are read
 * through the public query functions and the cursor itself. The image test at the end starts no
 * fade and puts in a factory that keeps a list of names.
 */
#include "quillo_full/look/fader/screenfader.h"

#include "kest/gfx/sprites/spritelayer.h"
#include "kest/input/mouse.h"
#include "kest/tasks/fakethread.h"
#include "kest/testing/bufferpixel.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/temphome.h"
#include "kest/utils/log/log.h"
#include "quillo_full/look/cursor/mousecursor.h"
#include "quillo_full/base/options/globaloptions.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using quillo::CMouseCursor;

kest_test::CTempHome* const theHome = kest_test::TempHome()->AtTearDown(&kest::CLog::Delete);

class ScreenFaderTest : public ::testing::Test
{
protected:
    ScreenFaderTest() : myScope(&myFactory) {}

    void SetUp() override
    {
        kest_test::CFakeClock::Install(5000);
        {
            kest_test::CWorkingFolder away(theHome->GetPath());
            quillo::CGlobalOptions::GetSingletonPtr()->myGameplay->customCursorsInUse = true;
        }
        CMouseCursor::GetSingletonPtr()->PushCursor(quillo::CURSOR_DRAW_ICON);
    }
    void TearDown() override
    {
        // 5000 ms outlast the longest fade here, 1000 + 250, so the fader is gone before the
        // cursor that its destructor still uses.
        Advance(5000);
        EXPECT_FALSE(quillo::IsFaderRunning());
        CMouseCursor::ShutDown();
        kest::CMouse::Delete();
        kest::CScreenLayer::Delete();
        quillo::CGlobalOptions::Delete();
    }

    // The clock moves on and the fader takes its steps, 4 ms at a time.
    static void Advance(unsigned ms)
    {
        // Time moves in whole steps of 4, so Advance(30) adds 32 ms.
        for (unsigned t = 0; t < ms; t += 4)
        {
            kest_test::CFakeClock::Now() += 4;
            kest::RunFakeThreads(0);
        }
    }
    static bool CursorHidden() { return CMouseCursor::GetSingletonPtr()->IsHidden(); }
    // The value -1 tells a missing overlay from one with alpha 0.
    static int OverlayAlpha()
    {
        kest::CSprite* overlay = quillo::GetFadeOverlay();
        return overlay ? overlay->GetAlpha() : -1;
    }

    kest_test::CBufferFactory myFactory;
    kest_test::CFactoryScope myScope;
};

TEST_F(ScreenFaderTest, ToBlackStaysBlackThenFromBlackBringsTheSceneBack)
{
    quillo::FadeToBlack(1000);
    EXPECT_TRUE(quillo::IsFaderRunning());
    EXPECT_EQ(OverlayAlpha(), 0);
    Advance(500);
    EXPECT_NEAR(quillo::GetFadeBrightness(), 0.5f, 0.02f);
    // Half way the alpha is (1 - 0.5) * 280 = 140; the tolerance allows for a step not yet taken.
    EXPECT_NEAR(OverlayAlpha(), 140, 6);
    EXPECT_FALSE(CursorHidden());
    // Hidden once the brightness falls below 0.35, at 0.65 of the fade.
    Advance(160);
    EXPECT_TRUE(CursorHidden());
    // 1100 ms after the start the fade is over, but the fader lives until 1250, so the overlay is
    // still there.
    Advance(440);
    ASSERT_TRUE(quillo::GetFadeOverlay());
    EXPECT_EQ(OverlayAlpha(), 255);
    const kest::CSprite* overlay = quillo::GetFadeOverlay();
    EXPECT_EQ(overlay->GetX(), -1);
    EXPECT_EQ(overlay->GetLayer(), -55);
    EXPECT_FALSE(overlay->GetUseCamera());
    EXPECT_EQ(overlay->GetName(), "data/gfx/title_fader_00.png");

    quillo::FadeFromBlack(500);
    EXPECT_EQ(OverlayAlpha(), 255);
    // 160 of 500 ms is a brightness of 0.32, still below 0.35; at 192 ms it is 0.38 and the cursor
    // returns.
    Advance(160);
    EXPECT_TRUE(CursorHidden());
    Advance(30);
    EXPECT_FALSE(CursorHidden());
    Advance(100);
    // Past half way the second frame shows.
    EXPECT_EQ(quillo::GetFadeOverlay()->GetName(), "data/gfx/title_fader_01.png");
    EXPECT_LT(OverlayAlpha(), 140);
    Advance(230);
    EXPECT_FALSE(quillo::GetFadeOverlay());
}

TEST_F(ScreenFaderTest, AnUnansweredFadeToBlackEndsWithItsFader)
{
    // The fade ends inside the call, before Update gets to loading a frame, and the idle state
    // then reports a brightness of 1.
    quillo::FadeToBlack(0);
    // Black at once, with no overlay drawn.
    EXPECT_TRUE(CursorHidden());
    EXPECT_FALSE(quillo::GetFadeOverlay());
    EXPECT_FLOAT_EQ(quillo::GetFadeBrightness(), 1.0f);
    Advance(300);
    EXPECT_FALSE(quillo::IsFaderRunning());

    // The lifetime is 200 + 250 = 450 ms: at 300 the black holds, at 500 the fader has gone and
    // the overlay with it.
    quillo::FadeToBlack(200);
    Advance(300);
    EXPECT_EQ(OverlayAlpha(), 255);
    Advance(200);
    EXPECT_FALSE(quillo::IsFaderRunning());
    EXPECT_FALSE(quillo::GetFadeOverlay());
}

TEST_F(ScreenFaderTest, FadesStartFromTheirOwnBeginning)
{
    quillo::FadeFromBlack(400);
    EXPECT_EQ(OverlayAlpha(), 255);
    Advance(200);
    // The brightness had reached 0.5, but the new fade begins at 1, so the alpha drops to 0.
    quillo::FadeToBlack(400);
    EXPECT_EQ(OverlayAlpha(), 0);
    Advance(100);
    // This call comes at 300 ms, so the lifetime ends at 300 + 400 + 250 = 950: still running at
    // 900, gone at 1000.
    quillo::FadeToBlack(400);
    EXPECT_FLOAT_EQ(quillo::GetFadeBrightness(), 1.0f);
    // The fader lives 250 ms past its last start.
    Advance(600);
    EXPECT_TRUE(quillo::IsFaderRunning());
    Advance(100);
    EXPECT_FALSE(quillo::IsFaderRunning());
}

TEST(FadeImagesTest, UnloadingKeepsTheBrushImages)
{
    struct CCountingFactory : kest_test::CBufferFactory
    {
        void PreloadImage(const std::string& name) override { loaded.push_back(name); }
        void UnloadImage(const std::string& name) override
        {
            loaded.erase(std::find(loaded.begin(), loaded.end(), name));
        }
        std::vector<std::string> loaded;
    } factory;
    kest_test::CFactoryScope scope(&factory);
    quillo::PreloadFadeImages();
    // Eight fader frames, numbered from 0, and six brush images, numbered from 1.
    ASSERT_EQ(factory.loaded.size(), 14u);
    EXPECT_EQ(factory.loaded.front(), "data/gfx/title_fader_00.png");
    EXPECT_EQ(factory.loaded[7], "data/gfx/title_fader_07.png");
    quillo::UnloadFadeImages();
    EXPECT_EQ(factory.loaded, (std::vector<std::string>{"data/gfx/quillo_brush_01.png", "data/gfx/quillo_brush_02.png",
                                                        "data/gfx/quillo_brush_03.png", "data/gfx/quillo_brush_04.png",
                                                        "data/gfx/quillo_brush_05.png", "data/gfx/quillo_brush_06.png"}));
}

} // namespace
