/*
 * Checks the window arithmetic, the debug line queue and the default renderer globals. The
 * coordinate tests mostly feed ComputeViewport4x3 into SetViewport and then read the mapping, so
 * they cover the two steps together. Log captures count the aspect warning, which is the visible
 * sign of which path SetExternalCoordinates took.
 */
#include "kest/gfx/renderer/renderglobals.h"

#include "kest/gfx/core/pixel.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"

#include <gtest/gtest.h>

using namespace kest;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

TEST(ScreenSurfaceTest, HoldsTheNullSurfaceBeforeAnyGraphicsTask)
{
    EXPECT_EQ(ScreenSurface, GetNullPixel());
}

TEST(ViewportTest, LargestCentred4x3Viewport)
{
    // 641 x 480 is just wider than 4:3 (1923 > 1920): the width drops to 640 and the one spare
    // pixel, halved in integers, leaves x at 0. 640 x 600 is the tall case, with 120 spare rows
    // giving y = 60.
    struct Case
    {
        int w, h;
        CViewport expected;
    } cases[] = {
        {640, 480, {0, 0, 640, 480}},     {800, 600, {0, 0, 800, 600}},
        {1024, 768, {0, 0, 1024, 768}},   {1920, 1080, {240, 0, 1440, 1080}},
        {1280, 720, {160, 0, 960, 720}},  {640, 600, {0, 60, 640, 480}},
        {641, 480, {0, 0, 640, 480}},     {0, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        CViewport v = ComputeViewport4x3(c.w, c.h);
        EXPECT_EQ(v.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_EQ(v.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_EQ(v.w, c.expected.w) << c.w << "x" << c.h;
        EXPECT_EQ(v.h, c.expected.h) << c.w << "x" << c.h;
    }
}

TEST(ScreenCoordinatesTest, FourByThreeWindowsGiveNoAspectWarning)
{
    kest_test::CLogCapture log;
    for (int w : {640, 800, 1024, 1600}) {
        CScreenCoordinates coordinates;
        // These widths are all divisible by 4, so w * 3 / 4 is exact and the viewport fills the
        // window.
        coordinates.SetViewport(ComputeViewport4x3(w, w * 3 / 4));
        EXPECT_EQ(coordinates.externalWidth, w);
        EXPECT_EQ(coordinates.adjustedInternalWidth, 1024);
    }
    EXPECT_EQ(log.Count("Weird aspect"), 0);
}

TEST(ScreenCoordinatesTest, WideExternalSizeAdjustsTheInternalWidth)
{
    kest_test::CLogCapture log;
    CScreenCoordinates coordinates;
    coordinates.SetExternalCoordinates(1280, 720);
    // 768 * 1280 / 720 is 1365.33, and the cast drops the fraction.
    EXPECT_EQ(coordinates.adjustedInternalWidth, 1365);
    EXPECT_EQ(log.Count("Weird aspect ration, the probably doesn't run properly"), 1);
    EXPECT_EQ(log.Count("SetExternalCoordinates() - new_internal_width: 1365"), 1);
}

TEST(ScreenCoordinatesTest, WindowPositionsMapToTheInternalScreen)
{
    CScreenCoordinates small;
    small.SetViewport(ComputeViewport4x3(640, 480));
    EXPECT_EQ(small.MapPosition(320, 240), CVector2<int>(512, 384));
    // The scale is 1024 / 640 = 1.6, so 639 gives 1022.4 and 479 gives 766.4, both truncated. The
    // last window pixel therefore doesn't reach 1023, 767.
    EXPECT_EQ(small.MapPosition(639, 479), CVector2<int>(1022, 766));
    EXPECT_EQ(small.MapRelative(10, -5), CVector2<int>(16, -8));

    // Bars left and right: the viewport's corner is the internal origin.
    CScreenCoordinates wide;
    wide.SetViewport(ComputeViewport4x3(1920, 1080));
    EXPECT_EQ(wide.viewportOffsetX, 240);
    EXPECT_EQ(wide.MapPosition(240, 0), CVector2<int>(0, 0));
    EXPECT_EQ(wide.MapPosition(960, 540), CVector2<int>(512, 384));
    EXPECT_EQ(wide.MapRelative(0, 0), CVector2<int>(0, 0));
    // Motion across the whole viewport equals the whole internal screen; the offset of 240 must
    // not enter here.
    EXPECT_EQ(wide.MapRelative(1440, 1080), CVector2<int>(1024, 768));

    CScreenCoordinates same;
    same.SetViewport(ComputeViewport4x3(1024, 768));
    // Equal sizes and zero offsets take the early return, which hands the position back without
    // any float arithmetic.
    EXPECT_EQ(same.MapPosition(7, 9), CVector2<int>(7, 9));
}

TEST(DebugLinesTest, LinesQueuedAfterADrawReplaceTheDrawnOnes)
{
    CDebugLines lines;
    EXPECT_TRUE(lines.IsEmpty());
    CDebugLines::CEntry entry;
    entry.points = {CVector2<int>(0, 0), CVector2<int>(10, 0)};
    lines.AddPolyline(entry);
    lines.AddPolyline(entry);
    EXPECT_EQ(lines.GetEntries().size(), 2u);

    lines.SetDrawn(true);  // as Draw leaves it
    lines.AddPolyline(entry);
    // The two drawn entries go and just the new one is left; Clear also resets the drawn flag, so
    // a further line would be appended.
    EXPECT_EQ(lines.GetEntries().size(), 1u);
    EXPECT_FALSE(lines.IsDrawn());
}

TEST(RendererGlobalsTest, OpenGLGlobalsAreTheDefault)
{
    impl::CGlobalRenderer* globals = impl::GetRendererGlobals();
    ASSERT_NE(globals, nullptr);
    // Nothing here has called SetRendererGlobals, so the fallback to the singleton is what is
    // tested.
    EXPECT_EQ(globals, impl::CGlobalOpenGL::GetSingletonPtr());
    EXPECT_FALSE(globals->GetRenderState()->fullscreen);
    EXPECT_EQ(globals->GetScreenCoordinates()->internalWidth, 1024);
    EXPECT_EQ(globals->GetScreenCoordinates()->externalHeight, 480);
    EXPECT_TRUE(globals->GetDebugLines()->IsEmpty());
    impl::CGlobalOpenGL::Delete();
}

} // namespace
