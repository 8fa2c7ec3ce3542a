// The Direct3D textures and surfaces on a software device of 1024 x 768 held
// in the renderer globals, as the graphics task holds it: loading, clearing,
// drawing helpers across a device reset, blits to the screen and between
// textures, pixel reads and the debug lines' lifetime.
#include "kest/gfx/core/brushblitting.h"
#include "kest/gfx/core/gfxfactory.h"
#include "kest/backends/d3d/surfaces/d3dtexture.h"
#include "kest/backends/d3d/surfaces/gfxfactoryd3d.h"
#include "kest/backends/d3d/surfaces/pixeld3d.h"
#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/partialframes.h"
#include "kest/testing/softwared3d.h"
#include "kest/testing/temphome.h"
#include "kest/utils/anycontainer/anycontainer.h"

#include <gtest/gtest.h>

#include <lodepng.h>

#include <cstring>
#include <string>

namespace {

using namespace kest;
using namespace kest::d3d9sw;

kest_test::CTempHome* const theHome = kest_test::TempHome();

const std::string DATA = KEST_GFX_TEST_DATA;

class D3DSurfaceTest : public kest_test::CSoftwareD3DTest
{
protected:
    static std::uint32_t Texel(IPixel* surface, int x, int y)
    {
        return static_cast<CPixelD3D*>(surface)->GetTexture()->texture->GetImage().Row(static_cast<unsigned>(y))[x];
    }
    static void Fill(IPixel* surface, std::uint32_t value)
    {
        IDirect3DTexture9* texture = static_cast<CPixelD3D*>(surface)->GetTexture()->texture;
        for (std::uint32_t& texel : texture->GetImage().texels) texel = value;
    }
    // The back buffer's bytes, for the frame scripts.
    kest_test::CFrame ReadBackBuffer() const
    {
        const CImage& image = myDevice->GetBackBufferImage();
        kest_test::CFrame bytes(image.texels.size() * 4u);
        std::memcpy(bytes.data(), image.texels.data(), bytes.size());
        return bytes;
    }
    // A reset as the graphics task does it.
    void ResetDevice()
    {
        D3D_ReleaseAllTextures();
        mySprite->Release();
        D3DPRESENT_PARAMETERS parameters;
        parameters.BackBufferWidth = 1024;
        parameters.BackBufferHeight = 768;
        ASSERT_EQ(myDevice->Reset(&parameters), D3D_OK);
        ASSERT_EQ(D3DXCreateSprite(myDevice, &mySprite), D3D_OK);
        myScreen.SetDevice(myDevice, mySprite);
        D3D_RecreateAllTextures();
    }
};

TEST_F(D3DSurfaceTest, ClearBufferClipsItsRectangleToTheTextureOnEverySide)
{
    struct SCase
    {
        CRect<int> rect;
        int left, top, right, bottom;  // the cleared texels, right and bottom excluded
    } cases[] = {
        {CRect<int>(60, 60, 10, 10), 60, 60, 64, 64},
        {CRect<int>(-5, -3, 10, 10), 0, 0, 5, 7},  // starts outside: clipped, not locked outside
        {CRect<int>(64, 0, 5, 5), 0, 0, 0, 0},     // wholly right of the texture
        {CRect<int>(10, 10, -4, 5), 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        IPixel* surface = Gfx::NewBuffer(64, 64);
        Fill(surface, 0xffffffffu);
        kest_test::CLogCapture log;
        EXPECT_EQ(D3D_ClearBuffer(static_cast<CPixelD3D*>(surface)->GetTexture(), c.rect), D3D_OK);
        EXPECT_FALSE(log.Has("LockRect failed"));
        int cleared = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
            {
                const bool inside = x >= c.left && x < c.right && y >= c.top && y < c.bottom;
                ASSERT_EQ(Texel(surface, x, y), inside ? 0u : 0xffffffffu) << x << "," << y;
                cleared += inside;
            }
        EXPECT_EQ(cleared, (c.right - c.left) * (c.bottom - c.top));
        Gfx::FreeImage(surface);
    }
}

TEST_F(D3DSurfaceTest, AFileLoadedWithoutDeviceGetsItsTextureAtTheNextReset)
{
    State()->device = nullptr;
    kest_test::CLogCapture log;
    IPixel* surface = Gfx::LoadImage(DATA + "/rgba_4x3.png", CColor<unsigned char>());
    ASSERT_FALSE(surface->IsNull());
    EXPECT_TRUE(surface->IsEmpty());
    EXPECT_EQ(surface->GetWidth(), 4);
    EXPECT_TRUE(log.Has("Couldn't load image (" + DATA + "/rgba_4x3.png), because Direct3D device wasn't initialized.",
                        kest::LOG_ERROR));
    State()->device = myDevice;
    ResetDevice();
    EXPECT_FALSE(surface->IsEmpty());
    // Shared: a second surface on the file counts one more user.
    IPixel* second = Gfx::LoadImage(DATA + "/rgba_4x3.png", CColor<unsigned char>());
    EXPECT_EQ(static_cast<CPixelD3D*>(second)->GetTexture(), static_cast<CPixelD3D*>(surface)->GetTexture());
    Gfx::FreeImage(second);
    Gfx::FreeImage(surface);
    EXPECT_TRUE(CD3DTextureManager::GetSingletonPtr()->GetEntries().empty());

    // With the report switch off a missing file gives the null surface quietly.
    log.Clear();
    D3D_SetReportErrors(false);
    EXPECT_TRUE(Gfx::LoadImage("missing.png", CColor<unsigned char>())->IsNull());
    D3D_SetReportErrors(true);
    EXPECT_TRUE(log.lines.empty());
    EXPECT_TRUE(Gfx::LoadImage("missing.png", CColor<unsigned char>())->IsNull());
    EXPECT_TRUE(log.Has("because D3DXGetImageInfoFromFile failed."));
}

// The image information comes from the file's header: a texture load
// decodes its file once, and so does its re-creation after a reset.
TEST_F(D3DSurfaceTest, ATextureLoadAndAResetDecodeTheFileOnceEach)
{
    for (const char* name : {"/rgba_4x3.png", "/rgb_4x3.png", "/palette_2x2.png"})
    {
        SCOPED_TRACE(name);
        const unsigned before = GetImageDecodeCount();
        IPixel* surface = Gfx::LoadImage(DATA + name, CColor<unsigned char>());
        ASSERT_FALSE(surface->IsEmpty());
        EXPECT_EQ(GetImageDecodeCount() - before, 1u);
        ResetDevice();
        EXPECT_FALSE(surface->IsEmpty());
        EXPECT_EQ(GetImageDecodeCount() - before, 2u);
        Gfx::FreeImage(surface);
    }
}

// A buffer asked for its pixels before anything drew through them gets
// them from its texels.
TEST_F(D3DSurfaceTest, APixelBufferMadeOnFirstUseHoldsTheTexels)
{
    IPixel* surface = Gfx::NewBuffer(4, 4);
    Fill(surface, 0xff336699u);
    CPixelBuffer* pixels = surface->GetPixelBuffer(false);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->At(0, 0), 0xff336699u);
    EXPECT_EQ(pixels->At(3, 3), 0xff336699u);
    Gfx::FreeImage(surface);
}

TEST_F(D3DSurfaceTest, AfterAResetADrawnBufferShowsItsPixelsAgainAndAnUndrawnOneIsClear)
{
    IPixel* drawn = Gfx::NewBuffer(8, 8);
    IPixel* blank = Gfx::NewBuffer(8, 8);
    Fill(blank, 0xff123456u);
    ASSERT_NE(D3D_CreateDrawingHelper(static_cast<CPixelD3D*>(drawn)->GetTexture()), nullptr);
    CPixelBuffer* pixels = drawn->GetPixelBuffer(true);
    ASSERT_NE(pixels, nullptr);
    pixels->At(3, 4) = 0xff00ff00u;
    D3D_SetUploadBeforeDrawing(false);
    D3D_UpdateAllDrawingHelpers();
    EXPECT_EQ(Texel(drawn, 3, 4), 0xff00ff00u);

    ResetDevice();
    // The whole buffer is due again, before the next frame is drawn.
    EXPECT_TRUE(D3D_GetUploadBeforeDrawing());
    D3D_UpdateAllDrawingHelpers();
    EXPECT_EQ(Texel(drawn, 3, 4), 0xff00ff00u);
    EXPECT_EQ(Texel(drawn, 0, 0), 0u);
    EXPECT_EQ(Texel(blank, 3, 4), 0u);
    EXPECT_EQ(D3D_GetDrawingHelperCount(), 1);
    Gfx::FreeImage(drawn);
    Gfx::FreeImage(blank);
    EXPECT_EQ(D3D_GetDrawingHelperCount(), 0);
}

TEST_F(D3DSurfaceTest, BlitsToTheScreenDrawTurnedTintedQuadsAndClearOncePerFrame)
{
    IPixel* red = Gfx::NewBuffer(20, 10);
    Fill(red, 0xffff0000u);
    EXPECT_TRUE(red->BlitTo(&myScreen, CRect<int>(0, 0, 20, 10), CRect<int>(100, 50, 20, 10)));
    EXPECT_EQ(Screen(100, 50), 0xffff0000u);
    EXPECT_EQ(Screen(119, 59), 0xffff0000u);
    EXPECT_EQ(Screen(120, 59), 0xff000000u);
    EXPECT_EQ(Screen(99, 50), 0xff000000u);

    // Half alpha, tinted: green channel 0, blended over the red one.
    IPixel* white = Gfx::NewBuffer(20, 10);
    Fill(white, 0xffffffffu);
    white->SetAlpha(128);
    white->SetAttribute(PIXEL_ATTRIBUTE_TINT, CAnyContainer(CColor<unsigned char>(0, 0, 255, 255)));
    EXPECT_TRUE(white->BlitTo(&myScreen, CRect<int>(0, 0, 20, 10), CRect<int>(110, 50, 20, 10)));
    EXPECT_EQ(Screen(105, 55), 0xffff0000u);  // the second blit did not clear the frame
    const std::uint32_t mixed = Screen(115, 55);
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xff), 127, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xff), 128, 2);

    // Turned by 90 degrees about its middle (110, 55): now 10 wide, 20 high.
    myScreen.Flip();
    red->Rotate(90.0f);
    EXPECT_TRUE(red->BlitTo(&myScreen, CRect<int>(0, 0, 20, 10), CRect<int>(100, 50, 20, 10)));
    EXPECT_EQ(Screen(110, 46), 0xffff0000u);
    EXPECT_EQ(Screen(110, 63), 0xffff0000u);
    EXPECT_EQ(Screen(102, 55), 0xff000000u);

    // With the sprite device on nothing is drawn, and yet the frame begins.
    myScreen.Flip();
    State()->useSpriteDevice = true;
    EXPECT_TRUE(red->BlitTo(&myScreen, CRect<int>(0, 0, 20, 10), CRect<int>(300, 300, 20, 10)));
    EXPECT_TRUE(myScreen.IsFrameBegun());
    EXPECT_EQ(Screen(305, 305), 0xff000000u);
    const unsigned frames = myDevice->GetFrameCount();
    myScreen.Flip();
    myScreen.Flip();  // nothing drawn since the last present: nothing presented
    EXPECT_EQ(myDevice->GetFrameCount(), frames + 1);
    Gfx::FreeImage(red);
    Gfx::FreeImage(white);
}

TEST_F(D3DSurfaceTest, PartialFramesGiveTheFramesOfWholeRedrawsAndPresentOnlyWhatChanged)
{
    ScreenSurface = &myScreen;
    CScreenLayer* root = CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    root->SetImplementation(new CScreenLayerImmediateMode);
    ASSERT_TRUE(myScreen.CanDrawPartially());
    const auto read = [this]() { return ReadBackBuffer(); };
    const kest_test::CFrameScriptHooks hooks{read, [this]() { myScreen.Flip(); }};
    const std::vector<kest_test::CFrame> partial = kest_test::RunFrameScript(theHome->GetPath(), true, hooks);
    const std::vector<kest_test::CFrame> whole = kest_test::RunFrameScript(theHome->GetPath(), false, hooks);
    kest_test::ExpectSameFrames(partial, whole, 1024);

    // A mark put into the back buffer behind the layer's back stays through
    // a partial frame and goes with a whole one; the scissor is off between.
    IPixel* blue = Gfx::NewBuffer(16, 16);
    Fill(blue, 0xff0000ffu);
    CSprite* sprite = new CSprite(blue);
    CSpritePtr held(sprite);
    sprite->SetParent(root);
    sprite->MoveTo(100, 100);
    root->RequestFullRedraw();
    root->Update();
    myScreen.Flip();
    std::uint32_t& mark = const_cast<CImage&>(myDevice->GetBackBufferImage()).Row(700)[900];
    mark = 0xffff0000u;
    sprite->MoveTo(200, 100);
    root->Update();
    EXPECT_EQ(myDevice->GetRenderState(RS_SCISSOR_TEST), 0u);
    EXPECT_EQ(Screen(900, 700), 0xffff0000u);
    EXPECT_EQ(Screen(205, 105), 0xff0000ffu);
    EXPECT_EQ(Screen(105, 105), 0xff000000u);
    myScreen.Flip();
    root->RequestFullRedraw();
    root->Update();
    EXPECT_EQ(Screen(900, 700), 0xff000000u);
    myScreen.Flip();

    held = nullptr;
    ScreenSurface = nullptr;
    root->SetImplementation(nullptr);
    CStaticSingleton<CScreenLayer>::Delete();
}

TEST_F(D3DSurfaceTest, ALostDeviceMakesScreenBlitsFailWithALine)
{
    IPixel* red = Gfx::NewBuffer(4, 4);
    myDevice->ForceDeviceState(D3DERR_DEVICELOST);
    kest_test::CLogCapture log;
    EXPECT_FALSE(red->BlitTo(&myScreen));
    EXPECT_TRUE(log.Has("TestCooperativeLevel() failed - " + std::to_string(D3DERR_DEVICELOST)));
    myDevice->ForceDeviceState(D3D_OK);
    Gfx::FreeImage(red);
}

TEST_F(D3DSurfaceTest, TextureToTextureBlitsCopyOnTheDeviceAndBetweenHelpers)
{
    IPixel* source = Gfx::NewBuffer(4, 4);
    IPixel* target = Gfx::NewBuffer(8, 8);
    Fill(source, 0xff0000ffu);
    // The source has no helper: texels are copied, the target's helper
    // keeps its own pixels.
    ASSERT_NE(D3D_CreateDrawingHelper(static_cast<CPixelD3D*>(target)->GetTexture()), nullptr);
    EXPECT_TRUE(source->BlitTo(target, CRect<int>(0, 0, 4, 4), CRect<int>(2, 2, 4, 4)));
    EXPECT_EQ(Texel(target, 2, 2), 0xff0000ffu);
    EXPECT_EQ(Texel(target, 5, 5), 0xff0000ffu);
    EXPECT_EQ(Texel(target, 6, 6), 0u);
    EXPECT_EQ(target->GetPixelBuffer(false)->At(2, 2), 0u);
    // Stretched: 4 x 4 onto the whole 8 x 8.
    EXPECT_TRUE(source->BlitTo(target, CRect<int>(0, 0, 4, 4), CRect<int>(0, 0, 8, 8)));
    EXPECT_EQ(Texel(target, 7, 7), 0xff0000ffu);
    // With a source helper its pixels reach the target's helper too.
    ASSERT_NE(D3D_CreateDrawingHelper(static_cast<CPixelD3D*>(source)->GetTexture()), nullptr);
    source->GetPixelBuffer(false)->At(1, 1) = 0xffabcdefu;
    EXPECT_TRUE(source->BlitTo(target, CRect<int>(0, 0, 4, 4), CRect<int>(4, 4, 4, 4)));
    EXPECT_EQ(target->GetPixelBuffer(false)->At(5, 5), 0xffabcdefu);
    // ... and its texture at once, though they never reached the source's.
    EXPECT_EQ(Texel(target, 5, 5), 0xffabcdefu);
    EXPECT_EQ(Texel(source, 1, 1), 0xff0000ffu);
    // A target without texture object is refused.
    IPixel* empty = Gfx::NewBuffer(nullptr);
    kest_test::CLogCapture log;
    EXPECT_FALSE(source->BlitTo(empty));
    EXPECT_TRUE(log.Has("CPixelD3D::BlitTo() failed because destination didn't have a texture set."));
    Gfx::FreeImage(empty);
    Gfx::FreeImage(source);
    Gfx::FreeImage(target);
}

// Takes the source colour with the mask's coverage as alpha.
class CCoverageMixer : public IColorMixer
{
public:
    CColor<unsigned char> Mix(const CColor<unsigned char>& source, const CColor<unsigned char>&,
                              unsigned char) override
    {
        return source;
    }
};

TEST_F(D3DSurfaceTest, BrushStampsGoIntoTheHelperClippedAndReachTheTextureAtTheUpload)
{
    IPixel* surface = Gfx::NewBuffer(8, 8);
    CAlphaMap mask(3, 3);
    for (int i = 0; i < 9; ++i) mask.values[static_cast<std::size_t>(i)] = 10 + i;
    CCoverageMixer mixer;
    // Its top left cell at (1 - 2, 1 - 2): only the mask's lower right 2 x 2
    // lands.
    surface->GetBrushBlittingInterface()->Blit(surface, &mask, 1, 1, CColor<unsigned char>(1, 2, 3, 255), &mixer,
                                              255);
    CD3DTexture* texture = static_cast<CPixelD3D*>(surface)->GetTexture();
    ASSERT_NE(texture->helper, nullptr);
    const CPixelBuffer& pixels = texture->helper->pixels;
    EXPECT_EQ(pixels.At(0, 0), 0x0e010203u);  // coverage 14, red in bits 16-23 as the texels
    EXPECT_EQ(pixels.At(1, 1), 0x12010203u);
    EXPECT_EQ(pixels.At(2, 0), 0u);
    EXPECT_TRUE(texture->helper->dirty);
    EXPECT_EQ(CRect<int>(texture->helper->dirtyX, texture->helper->dirtyY, texture->helper->dirtyW,
                         texture->helper->dirtyH),
              CRect<int>(0, 0, 2, 2));
    // Not in the texture before the upload, unchanged there after it.
    EXPECT_EQ(Texel(surface, 0, 0), 0u);
    D3D_UpdateAllDrawingHelpers();
    EXPECT_EQ(Texel(surface, 0, 0), 0x0e010203u);
    EXPECT_FALSE(texture->helper->dirty);
    // A clean with a helper clears the helper and marks the area.
    surface->Clean(CRect<int>(0, 0, 1, 1));
    EXPECT_EQ(pixels.At(0, 0), 0u);
    D3D_UpdateAllDrawingHelpers();
    EXPECT_EQ(Texel(surface, 0, 0), 0u);
    EXPECT_EQ(Texel(surface, 1, 1), 0x12010203u);
    Gfx::FreeImage(surface);
}

// A stroke is cut out of the canvas into a new buffer when the pen lifts;
// what the pen drew in that frame is in the canvas's helper, not yet in its
// texture.
TEST_F(D3DSurfaceTest, ABufferCutOutOfOneDrawnIntoThisFrameShowsTheNewDrawing)
{
    IPixel* canvas = Gfx::NewBuffer(16, 16);
    CAlphaMap mask(1, 1);
    mask.values[0] = 255;
    CCoverageMixer mixer;
    IBrushBlittingInterface* brush = canvas->GetBrushBlittingInterface();
    brush->Blit(canvas, &mask, 3, 3, CColor<unsigned char>(1, 2, 3, 255), &mixer, 255);
    D3D_UpdateAllDrawingHelpers();
    brush->Blit(canvas, &mask, 9, 9, CColor<unsigned char>(1, 2, 3, 255), &mixer, 255);
    IPixel* stroke = Gfx::NewBuffer(12, 12);
    // A one-pixel mask lands up and left of its point: at (2, 2) and (8, 8).
    ASSERT_TRUE(canvas->BlitTo(stroke, CRect<int>(1, 1, 12, 12), CRect<int>(0, 0, 12, 12)));
    EXPECT_EQ(Texel(stroke, 1, 1), 0xff010203u);
    EXPECT_EQ(Texel(stroke, 7, 7), 0xff010203u);
    EXPECT_EQ(Texel(stroke, 4, 4), 0u);
    Gfx::FreeImage(stroke);
    Gfx::FreeImage(canvas);
}

TEST_F(D3DSurfaceTest, PixelsReadWriteAndSaveInTheTexturesOwnOrder)
{
    IPixel* surface = Gfx::NewBuffer(4, 3);
    kest_test::CLogCapture log;
    surface->PutPixel(1, 1, CColor<unsigned char>(0x11, 0x22, 0x33, 0x44));
    surface->PutPixel(3, 1, CColor<unsigned char>(1, 2, 3, 4));  // last column: never written
    surface->PutPixel(0, 2, CColor<unsigned char>(1, 2, 3, 4));  // last row
    // One line in the whole run, whatever the surface.
    EXPECT_EQ(log.Count("CPixelD3D::PutPixel() : not implemented!"), 1);
    EXPECT_EQ(Texel(surface, 1, 1), 0x44332211u);
    EXPECT_EQ(Texel(surface, 3, 1), 0u);
    EXPECT_EQ(Texel(surface, 0, 2), 0u);

    const IPixel::PixelData data = surface->GetPixelData();
    ASSERT_EQ(data.GetWidth(), 4);
    EXPECT_EQ(data.At(1, 1), CColor<unsigned char>(0x11, 0x22, 0x33, 0x44));

    const std::string file = theHome->Path("saved.png");
    ASSERT_TRUE(surface->SaveTo(file));
    EXPECT_FALSE(surface->SaveTo(theHome->Path("saved.bmp")));
    std::vector<unsigned char> png;
    unsigned w = 0, h = 0;
    ASSERT_EQ(lodepng::decode(png, w, h, file), 0u);
    // Channels 2, 1, 0, 3 of the colour: for the texel 0x44332211 red 0x33.
    const std::size_t at = (1 * 4 + 1) * 4;
    EXPECT_EQ(png[at], 0x33);
    EXPECT_EQ(png[at + 1], 0x22);
    EXPECT_EQ(png[at + 2], 0x11);
    EXPECT_EQ(png[at + 3], 0x44);
    Gfx::FreeImage(surface);
}

TEST_F(D3DSurfaceTest, DebugLinesStayFor32FramesUnlessReplaced)
{
    CDebugLines* lines = impl::CGlobalD3D::GetSingletonPtr()->GetDebugLines();
    CDebugLines::CEntry entry;
    entry.points = {CVector2<int>(10, 10), CVector2<int>(40, 10)};
    entry.color = CColor<unsigned char>(255, 255, 255, 255);
    lines->AddPolyline(entry);
    IPixel* dot = Gfx::NewBuffer(1, 1);
    int drawn = 0;
    for (int frame = 0; frame < 40; ++frame)
    {
        dot->BlitTo(&myScreen, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1));
        myScreen.Flip();
        if (Screen(20, 10) == 0xffffffffu) ++drawn;
    }
    EXPECT_EQ(drawn, 32);
    EXPECT_TRUE(lines->IsEmpty());
    Gfx::FreeImage(dot);
}

// Whole frames over still children begin with the screen's copy of them:
// the frames are those the whole redraws give, and the copy goes once one
// of its children changes, goes or the picture is redrawn on request.
TEST_F(D3DSurfaceTest, WholeFramesBeginWithACopyOfTheStillChildrenBehindTheChangingOnes)
{
    ScreenSurface = &myScreen;
    CScreenLayer* root = CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    root->SetImplementation(new CScreenLayerImmediateMode);
    ASSERT_TRUE(myScreen.CanDrawPartially());
    const auto make = [](int w, int h, std::uint32_t texel, int layer) {
        IPixel* image = Gfx::NewBuffer(w, h);
        Fill(image, texel);
        CSprite* sprite = new CSprite(image);
        sprite->SetLayer(layer);
        sprite->SetUseCamera(false);
        sprite->SetParent(CStaticSingleton<CScreenLayer>::GetSingletonPtr());
        return CSpritePtr(sprite);
    };
    CSpritePtr paper = make(64, 48, 0xff806040u, 300);
    paper->SetSize(1024, 768);
    CSpritePtr box = make(200, 100, 0xff2040c0u, 200);
    box->MoveTo(100, 100);
    CSpritePtr ball = make(50, 50, 0xff20c040u, 150);
    ball->MoveTo(400, 300);
    // In front, over the whole screen, fading a step each frame.
    CSpritePtr shade = make(16, 12, 0xff000000u, 10);
    shade->SetSize(1024, 768);

    kest_test::CFrameScriptScene scene{{paper, box, ball, shade}};
    const auto read = [this]() { return ReadBackBuffer(); };
    const kest_test::CFrameScriptHooks hooks{read, [this]() { myScreen.Flip(); }};
    const std::vector<kest_test::CFrame> whole = kest_test::RunStillBackScript(scene, false, hooks);
    kest_test::ExpectEqualFrames(kest_test::RunStillBackScript(scene, true, hooks), whole);

    // The copy is what the frames begin with: paint the paper's texels
    // behind every sprite's back and only a redraw on request shows it.
    for (int step = 0; step < 3; ++step) {
        shade->SetAlpha(30 + step);
        root->Update();
        myScreen.Flip();
    }
    Fill(paper->GetImage(), 0xffffffffu);
    shade->SetAlpha(10);
    root->Update();
    const std::uint32_t before = Screen(900, 700);
    myScreen.Flip();
    EXPECT_LT(before & 0xffu, 0x40u);  // the old paper's blue under the shade
    root->RequestFullRedraw();
    shade->SetAlpha(11);
    root->Update();
    EXPECT_GT(Screen(900, 700) & 0xffu, 0xf0u);  // white under a faint shade
    myScreen.Flip();

    scene.sprites.clear();
    paper = box = ball = shade = nullptr;
    ScreenSurface = nullptr;
    root->SetImplementation(nullptr);
    CStaticSingleton<CScreenLayer>::Delete();
}

} // namespace
