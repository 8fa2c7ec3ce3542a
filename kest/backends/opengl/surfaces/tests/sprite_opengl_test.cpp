// Sprites drawn by the root layer into a real OpenGL screen surface (SDL 1.2
// window under Xvfb, Mesa's software renderer), checked by reading the back
// buffer before the frame is presented. The images are written here.
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/partialframes.h"
#include "kest/testing/spritefakes.h"

#include "kest/testing/testwindow.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <cstdint>
#include <cstdlib>

using namespace kest;

namespace {

kest_test::CTempHome* const gHome = kest_test::TempHome();

typedef std::array<int, 3> Rgb;

// A w x h image of one colour, written as an RGBA PNG.
std::string WriteImage(const std::string& name, int w, int h, Rgb rgb, int alpha = 255)
{
    std::vector<unsigned char> bytes;
    for (int i = 0; i < w * h; ++i) {
        bytes.push_back(static_cast<unsigned char>(rgb[0]));
        bytes.push_back(static_cast<unsigned char>(rgb[1]));
        bytes.push_back(static_cast<unsigned char>(rgb[2]));
        bytes.push_back(static_cast<unsigned char>(alpha));
    }
    const std::string path = gHome->Path(name);
    EXPECT_EQ(lodepng::encode(path, bytes, static_cast<unsigned>(w), static_cast<unsigned>(h)), 0u);
    return path;
}

// Back-buffer pixel at internal (x, y), y down.
Rgb ReadScreen(int x, int y)
{
    unsigned char p[4] = {0, 0, 0, 0};
    OpenGL_FlushSpriteBatch();
    glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return Rgb{p[0], p[1], p[2]};
}

void ExpectNear(const Rgb& actual, const Rgb& expected, const std::string& where)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 2) << where << " channel " << i;
}

// What the graphics task's start does, in a window already open.
struct CRenderer
{
    CGfxFactoryOpenGL* factory;
    CPixelScreenOpenGL* screen;
    CScreenLayer* root;
};

CRenderer StartRenderer()
{
    OpenGL_SetupWindowViewport(1024, 768);
    CRenderer renderer;
    renderer.factory = new CGfxFactoryOpenGL;
    Gfx::SetGfxFactory(renderer.factory);
    renderer.screen = new CPixelScreenOpenGL;
    ScreenSurface = renderer.screen;
    renderer.root = CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    renderer.root->SetImplementation(new CScreenLayerImmediateMode);
    return renderer;
}

// The graphics task's stop; sprites still alive stay harmless.
void StopRenderer(CRenderer& renderer)
{
    ScreenSurface = nullptr;
    delete renderer.screen;
    renderer.root->SetImplementation(nullptr);
    CStaticSingleton<CScreenLayer>::Delete();
    Gfx::SetGfxFactory(nullptr);
    delete renderer.factory;
    COpenGLTextureManager::GetSingletonPtr()->SetMessages(false);
    COpenGLTextureManager::Delete();
    OpenGL_DeleteAllTextureNames();
    impl::CGlobalOpenGL::Delete();
    // SDL_Quit is left to the exit: it would unload the GL driver before the leak check, whose
    // own allocations could then no longer be told from ours.
}

TEST(SpriteOpenGLTest, OverlappingRotatedAndTranslucentSprites)
{
    std::string fault;
    if (!kest_test::OpenTestWindow(1024, 768, fault)) KEST_NO_WINDOW(fault);
    CRenderer renderer = StartRenderer();
    CPixelScreenOpenGL* screen = renderer.screen;
    CScreenLayer* root = renderer.root;

    CSpriteFactory* sprites = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    CSpritePtr red(sprites->LoadSprite(WriteImage("red.png", 64, 64, Rgb{255, 0, 0})));
    CSpritePtr green(sprites->LoadSprite(WriteImage("green.png", 64, 64, Rgb{0, 255, 0})));
    CSpritePtr bar(sprites->LoadSprite(WriteImage("bar.png", 100, 20, Rgb{0, 0, 255})));
    CSpritePtr under(sprites->LoadSprite(WriteImage("under.png", 64, 64, Rgb{255, 0, 0})));
    CSpritePtr veil(sprites->LoadSprite(WriteImage("veil.png", 64, 64, Rgb{255, 255, 255})));
    ASSERT_EQ(red->GetRect().w, 64);

    red->MoveTo(100, 100);
    green->MoveTo(132, 132);
    green->SetLayer(50);  // in front of red
    bar->MoveTo(400, 100);
    bar->SetRotation(90.0f);  // upright about its middle (450, 110)
    under->MoveTo(600, 100);
    veil->MoveTo(600, 100);
    veil->SetLayer(50);
    veil->SetAlpha(128);

    root->Update();
    ExpectNear(ReadScreen(110, 110), Rgb{255, 0, 0}, "red alone");
    ExpectNear(ReadScreen(150, 150), Rgb{0, 255, 0}, "green over red");
    ExpectNear(ReadScreen(190, 190), Rgb{0, 255, 0}, "green alone");
    ExpectNear(ReadScreen(450, 70), Rgb{0, 0, 255}, "rotated bar, upper end");
    ExpectNear(ReadScreen(450, 150), Rgb{0, 0, 255}, "rotated bar, lower end");
    ExpectNear(ReadScreen(405, 110), Rgb{0, 0, 0}, "where the bar lay unturned");
    ExpectNear(ReadScreen(630, 130), Rgb{255, 128, 128}, "half-transparent white over red");
    ExpectNear(ReadScreen(50, 50), Rgb{0, 0, 0}, "background");
    screen->Flip();

    // Red brought to the front; green hidden from the second frame on.
    red->SetLayer(10);
    root->Update();
    ExpectNear(ReadScreen(150, 150), Rgb{255, 0, 0}, "red over green");
    screen->Flip();
    green->SetVisible(false);
    root->Update();
    ExpectNear(ReadScreen(190, 190), Rgb{0, 0, 0}, "green hidden");
    screen->Flip();

    red = nullptr;
    green = nullptr;
    bar = nullptr;
    under = nullptr;
    veil = nullptr;
    StopRenderer(renderer);
}

// A window's first frames are swapped whole while its size settles; then
// the screen can draw partially (true).
bool SettleForPartialFrames(CPixelScreenOpenGL* screen)
{
    for (int i = 0; i < 4; ++i)
    {
        screen->BeginFrame();
        screen->Flip();
    }
    return screen->CanDrawPartially();
}

// The whole back buffer, bottom row first.
kest_test::CFrame ReadWholeScreen()
{
    kest_test::CFrame pixels(1024u * 768u * 4u);
    OpenGL_FlushSpriteBatch();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// A red 4 x 4 mark at internal (x, y) painted into the back buffer behind
// the layer's back.
void PaintMark(int x, int y)
{
    OpenGL_FlushSpriteBatch();
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, 767 - (y + 3), 4, 4);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

TEST(SpriteOpenGLTest, PartialFramesGiveTheFramesOfWholeRedrawsAndLeaveTheRestAlone)
{
    std::string fault;
    if (!kest_test::OpenTestWindow(1024, 768, fault)) KEST_NO_WINDOW(fault);
    CRenderer renderer = StartRenderer();
    CPixelScreenOpenGL* screen = renderer.screen;
    CScreenLayer* root = renderer.root;
    // Mesa has the extension; without it there would be nothing to compare.
    ASSERT_TRUE(SettleForPartialFrames(screen));

    const kest_test::CFrameScriptHooks hooks{ReadWholeScreen, [screen]() { screen->Flip(); }};
    const std::vector<kest_test::CFrame> partial = kest_test::RunFrameScript(gHome->GetPath(), true, hooks);
    const std::vector<kest_test::CFrame> whole = kest_test::RunFrameScript(gHome->GetPath(), false, hooks);
    kest_test::ExpectSameFrames(partial, whole, 1024);

    // A partial frame touches nothing outside what changed: a mark painted
    // behind the layer's back stays until a whole frame.
    CSpritePtr far(CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(
        WriteImage("far.png", 16, 16, Rgb{0, 0, 255})));
    far->MoveTo(100, 100);
    root->RequestFullRedraw();
    root->Update();
    screen->Flip();
    PaintMark(900, 700);
    ExpectNear(ReadScreen(901, 701), Rgb{255, 0, 0}, "the mark");
    far->MoveTo(200, 100);
    root->Update();
    ExpectNear(ReadScreen(901, 701), Rgb{255, 0, 0}, "the mark after a partial frame");
    ExpectNear(ReadScreen(205, 105), Rgb{0, 0, 255}, "the moved sprite");
    ExpectNear(ReadScreen(105, 105), Rgb{0, 0, 0}, "where it was");
    screen->Flip();
    root->RequestFullRedraw();
    root->Update();
    ExpectNear(ReadScreen(901, 701), Rgb{0, 0, 0}, "the mark after a whole frame");
    screen->Flip();

    // An area of a sprite told changed (a stroke's step on a canvas) is
    // drawn again in that frame and the next (its pixels may reach the
    // texture after the frame), and nothing else of the sprite.
    PaintMark(201, 101);
    PaintMark(211, 111);
    root->AddDirtyArea(far.Get(), CRect<int>(200, 100, 8, 8));
    root->Update();
    ExpectNear(ReadScreen(202, 102), Rgb{0, 0, 255}, "the told area");
    ExpectNear(ReadScreen(212, 112), Rgb{255, 0, 0}, "the rest of the sprite");
    screen->Flip();
    PaintMark(201, 101);
    root->Update();
    ExpectNear(ReadScreen(202, 102), Rgb{0, 0, 255}, "the told area in the next frame");
    screen->Flip();
    PaintMark(201, 101);
    root->Update();
    ExpectNear(ReadScreen(202, 102), Rgb{255, 0, 0}, "the told area two frames on");
    ExpectNear(ReadScreen(212, 112), Rgb{255, 0, 0}, "the rest of the sprite two frames on");
    screen->Flip();

    far = nullptr;
    StopRenderer(renderer);
}

// Whole frames over still children begin with the screen's copy of them
// (a frame buffer object): the frames are those the whole redraws give, and
// what the frames begin with is the copy, not the children drawn again.
TEST(SpriteOpenGLTest, WholeFramesBeginWithACopyOfTheStillChildrenBehindTheChangingOnes)
{
    std::string fault;
    if (!kest_test::OpenTestWindow(1024, 768, fault)) KEST_NO_WINDOW(fault);
    CRenderer renderer = StartRenderer();
    CPixelScreenOpenGL* screen = renderer.screen;
    CScreenLayer* root = renderer.root;
    // Mesa has the extension; without it there would be nothing to compare.
    ASSERT_TRUE(SettleForPartialFrames(screen));
    CSpriteFactory* sprites = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();
    const auto make = [&](const char* name, int w, int h, Rgb rgb, int layer) {
        CSpritePtr sprite(sprites->LoadSprite(WriteImage(name, w, h, rgb)));
        sprite->SetLayer(layer);
        sprite->SetUseCamera(false);
        return sprite;
    };
    CSpritePtr paper = make("paper.png", 64, 48, Rgb{128, 96, 64}, 300);
    paper->SetSize(1024, 768);
    CSpritePtr box = make("box.png", 200, 100, Rgb{32, 64, 192}, 200);
    box->MoveTo(100, 100);
    CSpritePtr ball = make("ball.png", 50, 50, Rgb{32, 192, 64}, 150);
    ball->MoveTo(400, 300);
    CSpritePtr shade = make("shade.png", 16, 12, Rgb{0, 0, 0}, 10);
    shade->SetSize(1024, 768);

    kest_test::CFrameScriptScene scene{{paper, box, ball, shade}};
    const kest_test::CFrameScriptHooks hooks{ReadWholeScreen, [screen]() { screen->Flip(); }};
    const std::vector<kest_test::CFrame> whole = kest_test::RunStillBackScript(scene, false, hooks);
    kest_test::ExpectEqualFrames(kest_test::RunStillBackScript(scene, true, hooks), whole);

    // Paint the paper behind every sprite's back: only a redraw on request
    // shows it.
    for (int step = 0; step < 3; ++step)
    {
        shade->SetAlpha(30 + step);
        root->Update();
        screen->Flip();
    }
    kest::CPixelBuffer* pixels = paper->GetImage()->GetPixelBuffer(true);
    ASSERT_NE(pixels, nullptr);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) pixels->At(x, y) = 0xffffffffu;
    OpenGL_UpdateAllDrawingHelpers();
    shade->SetAlpha(10);
    root->Update();
    EXPECT_LT(ReadScreen(900, 700)[0], 140) << "the old paper under the shade";
    screen->Flip();
    root->RequestFullRedraw();
    shade->SetAlpha(11);
    root->Update();
    EXPECT_GT(ReadScreen(900, 700)[0], 240) << "white under a faint shade";
    screen->Flip();

    scene.sprites.clear();
    paper = box = ball = shade = nullptr;
    StopRenderer(renderer);
}

// Every byte of two frames within the tolerance of the sprite pictures;
// names the first pixel that is off.
void ExpectFramesNear(const kest_test::CFrame& actual, const kest_test::CFrame& expected, const std::string& what)
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    std::size_t off = 0;
    std::size_t first = 0;
    for (std::size_t b = 0; b < actual.size(); ++b) {
        if (std::abs(actual[b] - expected[b]) <= 2) continue;
        if (off++ == 0) first = b / 4;
    }
    EXPECT_EQ(off, 0u) << what << ": first at (" << first % 1024 << ", " << 767 - first / 1024 << ")";
}

// Small images of many files share an atlas page and draw in one batch; a
// large one keeps a texture of its own. The frame is the one drawn with a
// texture for every image: also after one image is drawn into (it leaves
// the page), after a lost context brings the images back, and released
// images give their places to the next.
TEST(SpriteOpenGLTest, AtlasPagesGiveTheFramesOfOwnTextures)
{
    std::string fault;
    if (!kest_test::OpenTestWindow(1024, 768, fault)) KEST_NO_WINDOW(fault);
    CRenderer renderer = StartRenderer();
    CPixelScreenOpenGL* screen = renderer.screen;
    CScreenLayer* root = renderer.root;
    CSpriteFactory* factory = CStaticSingleton<CSpriteFactory>::GetSingletonPtr();

    struct CImage
    {
        const char* name;
        int w, h;
        std::uint32_t rgb;
    } const images[] = {
        {"a.png", 64, 64, 0xff8020}, {"b.png", 64, 64, 0x20ff80},  {"c.png", 17, 9, 0x8020ff},
        {"d.png", 1, 1, 0xffffff},   {"e.png", 256, 200, 0xff20ff}, {"g.png", 64, 64, 0xc0c040},
        {"h.png", 33, 120, 0x2080ff}, {"big.png", 300, 40, 0x40c0c0},  // too large for a page
    };
    std::vector<std::string> files;
    for (const CImage& image : images)
        files.push_back(kest_test::WriteScriptImage(gHome->GetPath(), image.name, image.w, image.h, image.rgb));

    // Turned, faded and scaled, so that filtering reaches every edge.
    auto build = [&]() {
        std::vector<CSpritePtr> sprites;
        for (std::size_t i = 0; i < files.size(); ++i) {
            CSpritePtr sprite(factory->LoadSprite(files[i]));
            const int k = static_cast<int>(i);
            sprite->MoveTo(30 + (k % 4) * 250, 40 + (k / 4) * 330);
            sprite->SetRotation(static_cast<float>(k * 23));
            sprite->SetAlpha(255 - k * 17);
            sprite->SetScale(1.0f + 0.35f * static_cast<float>(k % 3), 1.0f + 0.2f * static_cast<float>(k % 2));
            sprites.push_back(sprite);
        }
        return sprites;
    };
    auto frame = [&]() {
        root->RequestFullRedraw();
        root->Update();
        kest_test::CFrame pixels = ReadWholeScreen();
        screen->Flip();
        return pixels;
    };
    auto texture = [](const CSpritePtr& sprite) {
        return static_cast<CPixelOpenGL*>(sprite->GetImage())->GetTexture();
    };
    const COpenGLSpriteBatch& batch = OpenGL_GetSpriteBatch();

    OpenGL_SetAtlasEnabled(false);
    std::vector<CSpritePtr> sprites = build();
    const kest_test::CFrame own = frame();
    EXPECT_EQ(batch.GetLastStats().drawCalls, static_cast<int>(files.size()));
    for (const CSpritePtr& sprite : sprites) EXPECT_FALSE(texture(sprite)->place.IsPlaced());
    sprites.clear();
    EXPECT_TRUE(COpenGLTextureManager::GetSingletonPtr()->GetEntries().empty());

    OpenGL_SetAtlasEnabled(true);
    sprites = build();
    const unsigned int page = OpenGL_GetAtlasPageName(0);
    ASSERT_NE(page, 0u);
    for (std::size_t i = 0; i + 1 < sprites.size(); ++i) EXPECT_EQ(texture(sprites[i])->name, page) << i;
    EXPECT_FALSE(texture(sprites.back())->place.IsPlaced());
    ExpectFramesNear(frame(), own, "in a page");
    EXPECT_EQ(batch.GetLastStats().drawCalls, 2);

    // Drawn into: a texture of its own with the same pixels.
    ASSERT_NE(sprites[1]->GetImage()->GetPixelBuffer(false), nullptr);
    EXPECT_FALSE(texture(sprites[1])->place.IsPlaced());
    EXPECT_NE(texture(sprites[1])->name, page);
    ExpectFramesNear(frame(), own, "one image drawn into");

    OpenGL_ReleaseAllTextures();
    EXPECT_EQ(OpenGL_GetAtlasPacker().GetPageCount(), 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    ASSERT_NE(SDL_SetVideoMode(1024, 768, 32, SDL_OPENGL), nullptr);
    OpenGL_SetupWindowViewport(1024, 768);
    OpenGL_RecreateAllTextures();
    EXPECT_TRUE(texture(sprites[0])->place.IsPlaced());
    EXPECT_FALSE(texture(sprites[1])->place.IsPlaced());
    ExpectFramesNear(frame(), own, "after a lost context");

    // A released image frees its place for the next one of its size.
    const CAtlasPlace freed = texture(sprites[0])->place;
    const int places = OpenGL_GetAtlasPacker().CountPlaces(freed.page);
    sprites[0] = nullptr;
    EXPECT_EQ(OpenGL_GetAtlasPacker().CountPlaces(freed.page), places - 1);
    sprites[0] = CSpritePtr(factory->LoadSprite(
        kest_test::WriteScriptImage(gHome->GetPath(), "next.png", 64, 64, 0x123456)));
    EXPECT_EQ(texture(sprites[0])->place.page, freed.page);
    EXPECT_EQ(texture(sprites[0])->place.x, freed.x);
    EXPECT_EQ(texture(sprites[0])->place.y, freed.y);

    // The last image gone, its page is deleted.
    const unsigned int lastPage = OpenGL_GetAtlasPageName(freed.page);
    sprites.clear();
    EXPECT_EQ(OpenGL_GetAtlasPacker().CountPlaces(freed.page), 0);
    EXPECT_EQ(OpenGL_GetAtlasPageName(freed.page), 0u);
    EXPECT_EQ(glIsTexture(lastPage), GL_FALSE);
    StopRenderer(renderer);
}

} // namespace
