/*
 * Checks the parts of the graphics core that need no renderer: the Gfx front, the null surface,
 * the current camera, pixel buffers and the arithmetic of dirty screen areas. The Gfx tests either
 * clear the current factory and read the captured log, or install a counting factory and read what
 * reached it. Factory and camera are program-wide state, so a test sets the one it needs first,
 * and a test that installs its own takes it out before ending. The buffer and area tests work on
 * local objects and share nothing.
 */
#include "kest/gfx/core/camera.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/partialscreen.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/core/pixelnull.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/utils/anycontainer/anycontainer.h"

#include <gtest/gtest.h>

using namespace kest;

namespace {

// Initialised at namespace scope, so TempHome() is called before main starts running tests.
kest_test::CTempHome* const theHome = kest_test::TempHome();

// Counts what reaches it; surfaces are null surfaces so nothing is deleted.
class CCountingFactory : public CGfxFactory
{
public:
    IPixel* NewBuffer(int, int, CColor<unsigned char> color) override
    {
        // Only this overload records a colour; LoadImage drops its own, so a later load leaves the
        // value standing.
        lastColor = color;
        ++calls;
        return GetNullPixel();
    }
    IPixel* NewBuffer(int, int) override { ++calls; return GetNullPixel(); }
    IPixel* LoadImage(const std::string& name, CColor<unsigned char>) override
    {
        lastName = name;
        ++calls;
        return GetNullPixel();
    }
    IPixel* NewSurface(IPixel*) override { ++calls; return GetNullPixel(); }
    void PreloadImage(const std::string& name) override { lastName = name; ++calls; }
    void UnloadImage(const std::string& name) override { lastName = name; ++calls; }
    void FreeImage(IPixel*) override { ++calls; }

    int calls = 0;
    std::string lastName;
    CColor<unsigned char> lastColor;
};

TEST(GfxFrontTest, WithoutFactoryEveryMakingCallWarnsAndGivesTheNullSurface)
{
    // Clears whatever factory is current, so the result does not depend on which tests ran before.
    Gfx::SetGfxFactory(nullptr);
    kest_test::CLogCapture log;

    IPixel* a = Gfx::NewBuffer(64, 64);
    IPixel* b = Gfx::NewBuffer(GetNullPixel());
    IPixel* c = Gfx::LoadImage("data/x.png", CColor<unsigned char>(255, 0, 255, 255));
    Gfx::PreloadImage("data/x.png");
    Gfx::UnloadImage("data/x.png");
    Gfx::FreeImage(a);

    for (IPixel* p : {a, b, c}) {
        EXPECT_EQ(p, GetNullPixel());
        EXPECT_TRUE(p->IsNull());
        EXPECT_FALSE(p->BlitTo(p));
    }
    // Two, because the sized form and the form taking a surface log the same text.
    EXPECT_EQ(log.Count("Gfx::NewBuffer() - no GFXFactory given, cannot create graphics surface."), 2);
    EXPECT_EQ(log.Count("Gfx::LoadImage() - no GFXFactory given, cannot create graphics surface."), 1);
    EXPECT_EQ(log.Count("Gfx::PreloadImage() - no GFXFactory given, cannot preload graphics surface."), 1);
    // The preloads went with the last graphics task: nothing to unload.
    EXPECT_EQ(log.Count("Gfx::UnloadImage()"), 0);
    // Giving back the null surface asks nothing of anybody.
    EXPECT_EQ(log.Count("Gfx::FreeImage()"), 0);
    for (const auto& line : log.lines) EXPECT_EQ(line.second, LOG_WARNING);

    log.Clear();
    // The form with a colour is the exception: it also gives the null surface, but logs nothing.
    EXPECT_TRUE(Gfx::NewBuffer(8, 8, CColor<unsigned char>(1, 2, 3, 4))->IsNull());
    EXPECT_TRUE(log.lines.empty());
}

// A surface that outlived its graphics task: given back without a factory,
// it is deleted all the same (dropping it would leak it).
TEST(GfxFrontTest, WithoutFactoryASurfaceGivenBackIsDeleted)
{
    struct CSurface : CPixelNull
    {
        // The counter lives in the test and is held by reference, because it is read after the
        // surface is gone.
        explicit CSurface(int& deleted) : deleted(deleted) {}
        ~CSurface() override { ++deleted; }
        // CPixelNull's other answers will do, but this one must be false, or FreeImage would take
        // the object for the null surface and leave it alone.
        bool IsNull() const override { return false; }
        int& deleted;
    };
    Gfx::SetGfxFactory(nullptr);
    kest_test::CLogCapture log;
    int deleted = 0;
    Gfx::FreeImage(new CSurface(deleted));
    Gfx::FreeImage(nullptr);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(log.lines.empty());
}

TEST(GfxFrontTest, CurrentFactoryGetsEveryCall)
{
    // Gfx owns the factory once it is set. The raw pointer is good only until ReleaseGfxFactory,
    // so the expectations on it come before that call.
    CCountingFactory* factory = new CCountingFactory;
    Gfx::SetGfxFactory(factory);
    kest_test::CLogCapture log;

    Gfx::NewBuffer(4, 4);
    Gfx::NewBuffer(4, 4, CColor<unsigned char>(1, 2, 3, 4));
    Gfx::NewBuffer(GetNullPixel());
    Gfx::LoadImage("a.png", CColor<unsigned char>());
    Gfx::PreloadImage("b.png");
    Gfx::UnloadImage("c.png");
    Gfx::FreeImage(GetNullPixel());
    // Three NewBuffer forms, load, preload, unload and free make seven. With a factory set, even
    // giving back the null surface is passed on.
    EXPECT_EQ(factory->calls, 7);
    // UnloadImage is the last call to record a name; FreeImage after it records none.
    EXPECT_EQ(factory->lastName, "c.png");
    EXPECT_EQ(factory->lastColor, CColor<unsigned char>(1, 2, 3, 4));
    EXPECT_TRUE(log.lines.empty());

    Gfx::ReleaseGfxFactory();  // deletes it
    EXPECT_EQ(Gfx::GetGfxFactory(), nullptr);
}

TEST(NullPixelTest, AnswersHarmlessly)
{
    IPixel* p = GetNullPixel();
    EXPECT_EQ(p, GetNullPixel());
    EXPECT_EQ(p->GetRendererType(), 0);
    EXPECT_TRUE(p->IsEmpty());
    EXPECT_EQ(p->GetPixel(1, 1), CColor<unsigned char>(255, 0, 255, 255));
    // Calls that would change or copy a surface return the one shared object, so chained calls
    // keep working and Clone gives nothing new to free.
    EXPECT_EQ(p->Resize(10, 10), p);
    EXPECT_EQ(p->Rotate(90), p);
    EXPECT_EQ(p->SetAlpha(3), p);
    EXPECT_EQ(p->Clone(), p);
    EXPECT_EQ(p->GetWidth(), 0);
    EXPECT_EQ(p->GetRect(), CRect<int>(0, 0, 0, 0));
    EXPECT_FALSE(p->IsSubRect());
    // The scale is 1 although the size is 0.
    EXPECT_EQ(p->GetScale().x, 1.0f);
    EXPECT_EQ(p->GetPixelData().GetSize(), 0);
    EXPECT_EQ(p->GetPixelBuffer(true), nullptr);
    EXPECT_EQ(p->GetBrushBlittingInterface(), nullptr);
    EXPECT_FALSE(p->BlitTo(p, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1), CVector2<float>(0, 0)));
    EXPECT_FALSE(p->SaveTo("x.png"));
    EXPECT_TRUE(p->GetColorValues().empty());
    // These last two calls return nothing to compare; the test only needs them to come back.
    p->SetAttribute(128, CAnyContainer(false));
    p->Flip();
}

TEST(CameraTest, WithoutCameraTheIdentityIsCurrent)
{
    SetCamera(nullptr);
    ICamera* camera = GetCamera();
    // GetCamera gives the null camera rather than a null pointer, so drawing code can call
    // Transform on it unchecked.
    ASSERT_NE(camera, nullptr);
    EXPECT_TRUE(camera->IsNull());
    EXPECT_EQ(camera, GetNullCamera());
    EXPECT_EQ(camera->TransformPoint(CVector2<int>(10, 20)), CVector2<int>(10, 20));
    EXPECT_EQ(camera->TransformPoint(CVector2<int>(-3, 0)), CVector2<int>(-3, 0));
}

TEST(CameraTest, TransformPointRoundsTheBoxCentre)
{
    // Moves by (0.25, -0.75): centre (10.25, 19.25) rounds to (10, 19).
    class CShift : public ICamera
    {
    public:
        bool IsNull() const override { return false; }
        void Transform(CRect<float>& r, float& a, const CRect<float>& in, float angle) override
        {
            r = CRect<float>(in.x + 0.25f, in.y - 0.75f, in.w, in.h);
            a = angle;
        }
    } shift;
    SetCamera(&shift);
    EXPECT_EQ(GetCamera(), &shift);
    EXPECT_EQ(GetCamera()->TransformPoint(CVector2<int>(10, 20)), CVector2<int>(10, 19));
    // The current camera is a plain pointer to a local object, so it must be reset before shift
    // goes out of scope.
    SetCamera(nullptr);
}

TEST(PixelBufferTest, ZeroedAndRefusesImpossibleSizes)
{
    CPixelBuffer buffer(3, 2);
    ASSERT_TRUE(buffer.IsValid());
    // Pitch counts pixels, not bytes.
    EXPECT_EQ(buffer.pitch, 3);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buffer.pixels[i], 0u);
    buffer.yOffset = 1;
    // At adds yOffset to the row: (1, 0) lands in row 1, at index 1 * 3 + 1 = 4.
    buffer.At(1, 0) = 7;
    EXPECT_EQ(buffer.pixels[4], 7u);

    // The first size is 2^30 pixels, at 4 bytes each 2^32 bytes, one more than 32 bits can count.
    // The second has a negative side.
    for (auto size : {std::make_pair(1 << 15, 1 << 15), std::make_pair(-1, 4)}) {
        CPixelBuffer refused(size.first, size.second);
        EXPECT_FALSE(refused.IsValid());
        EXPECT_EQ(refused.width, 0);
        EXPECT_EQ(refused.height, 0);
    }
}

TEST(PartialScreenTest, BoundsOfPointsReachAPixelBeyondEveryCorner)
{
    struct SCase
    {
        float xs[4];
        float ys[4];
        CRect<int> bounds;
    };
    // Edges round outwards, then move one pixel further. In the second case x runs from 10.5 to
    // 19.25: 10 - 1 = 9 on the left, 20 + 1 = 21 on the right, so the width is 12.
    const SCase cases[] = {
        {{10, 10, 20, 20}, {5, 15, 5, 15}, CRect<int>(9, 4, 12, 12)},
        {{10.5f, 10.5f, 19.25f, 19.25f}, {-3.5f, 2, -3.5f, 2}, CRect<int>(9, -5, 12, 8)},
        // A turned quad: its corners, not its rectangle, make the bounds.
        {{0, 7.07f, -7.07f, 0}, {-7.07f, 0, 0, 7.07f}, CRect<int>(-9, -9, 18, 18)},
    };
    for (const SCase& c : cases) EXPECT_EQ(BoundsOfPoints(c.xs, c.ys, 4), c.bounds);
    // With a count of 0 the arrays are not read, so null is accepted.
    EXPECT_EQ(BoundsOfPoints(nullptr, nullptr, 0), CRect<int>());
    // Far off any screen stays finite.
    const float far[2] = {-1.0e30f, 1.0e30f};
    const CRect<int> huge = BoundsOfPoints(far, far, 2);
    // Such values do not fit an int, and converting them unclamped is undefined. The width must
    // also not overflow into a negative number.
    EXPECT_GT(huge.w, 0);
    EXPECT_LE(huge.x, -100000000);
}

TEST(PartialScreenTest, DirtyRegionsMergeNearAreasCutToTheScreenAndKeepToTheirLimit)
{
    CDirtyRegion region(3);
    region.SetBounds(CRect<int>(0, 0, 1024, 768));
    region.Add(CRect<int>(10, 10, 0, 5));
    // Ends at -10 on both axes, so nothing is left after cutting to the bounds.
    region.Add(CRect<int>(-50, -50, 40, 40));
    EXPECT_TRUE(region.IsEmpty()) << "empty and off-screen areas add nothing";

    region.Add(CRect<int>(100, 100, 20, 20));
    region.Add(CRect<int>(125, 100, 20, 20));  // close by: one area
    ASSERT_EQ(region.GetRects().size(), 1u);
    // The union runs from 100 to 145 and takes in the 5 pixel gap between the two areas.
    EXPECT_EQ(region.GetRects()[0], CRect<int>(100, 100, 45, 20));

    region.Add(CRect<int>(900, 700, 200, 200));  // far away: its own area, cut
    region.Add(CRect<int>(900, 50, 50, 50));
    ASSERT_EQ(region.GetRects().size(), 3u);
    // Cut at the screen's edges: 1024 - 900 = 124 wide and 768 - 700 = 68 high.
    EXPECT_EQ(region.GetRects()[1], CRect<int>(900, 700, 124, 68));
    EXPECT_EQ(region.GetArea(), 45 * 20 + 124 * 68 + 50 * 50);

    // One more than the limit: the pair whose union wastes least merges.
    region.Add(CRect<int>(400, 380, 50, 50));
    // By that rule the areas at (100, 100) and (900, 50) join into 850 x 70: 59500 pixels, of
    // which 56100 are waste. The checks below do not depend on which pair it is.
    EXPECT_EQ(region.GetRects().size(), 3u);
    long long covered = 0;
    // Widened before multiplying, so the product cannot overflow an int.
    for (const CRect<int>& r : region.GetRects()) covered += static_cast<long long>(r.w) * r.h;
    EXPECT_EQ(covered, region.GetArea());
    const CRect<int> added(400, 380, 50, 50);
    // One single area must contain the whole added rectangle, whether it stayed alone or was
    // merged.
    bool held = false;
    for (const CRect<int>& r : region.GetRects())
        held = held || (r.x <= added.x && r.y <= added.y && r.x + r.w >= added.x + added.w &&
                        r.y + r.h >= added.y + added.h);
    EXPECT_TRUE(held) << "every area added stays covered";
    region.Clear();
    EXPECT_TRUE(region.IsEmpty());
}

} // namespace
