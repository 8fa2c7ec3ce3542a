// OpenGL surfaces and textures in a real SDL 1.2 OpenGL window (Xvfb with
// Mesa's software renderer). The window is 1024 x 768, so internal and
// window pixels are the same; pixels are read from the back buffer before
// any swap.
#include "kest/gfx/core/camera.h"
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/testing/logcapture.h"
#include "kest/testing/temphome.h"
#include "kest/testing/testwindow.h"
#include "kest/utils/anycontainer/anycontainer.h"

#include <cstdio>
#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <cstdlib>
#include <filesystem>

using namespace kest;

// Mesa's software renderer leaves two small blocks whose allocation stack
// ends inside the sanitizer runtime (the driver has no frame pointers); they
// are not ours.
extern "C" const char* __lsan_default_suppressions()
{
    // LeakSanitizer looks this hook up by its name, so the signature and C linkage must stay; a
    // build without the sanitizer never calls it. The pattern matches a leak with any frame of its
    // allocation stack in that library, so keep it this narrow.
    return "leak:libubsan.so\n";
}

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

typedef CColor<unsigned char> Color;
typedef std::array<int, 3> Rgb;

// Objects of one source file are initialised from top to bottom, so DataDir must stay above the
// three names built from it.
const std::string DataDir = KEST_GFX_TEST_DATA;
const std::string RgbaFile = DataDir + "/rgba_4x3.png";
const std::string RgbFile = DataDir + "/rgb_4x3.png";
const std::string PaletteFile = DataDir + "/palette_2x2.png";

// The colours the image generator writes, row by row.
const Color FilePixels[3][4] = {
    {Color(255, 0, 0, 255), Color(0, 255, 0, 255), Color(0, 0, 255, 255), Color(255, 255, 255, 128)},
    {Color(10, 20, 30, 255), Color(40, 50, 60, 255), Color(0, 0, 0, 0), Color(200, 100, 50, 255)},
    {Color(1, 2, 3, 255), Color(250, 240, 230, 255), Color(128, 128, 128, 255), Color(7, 77, 177, 255)},
};

// Filled by OpenTestWindow when it fails in SetUpTestSuite and shown later by SetUp, which is the
// reason it lives outside the fixture's single tests.
std::string theWindowFault;

// Replaces the window's video mode, as the rebuild test needs. SDL applies GL attributes when the
// mode is set, so double buffering has to be asked for first; the viewport and projection belong
// to the context and are set up again afterwards. False means SDL gave no mode and the viewport
// was not touched.
bool SetVideoMode(int w, int h)
{
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    if (!SDL_SetVideoMode(w, h, 32, SDL_OPENGL)) return false;
    OpenGL_SetupWindowViewport(w, h);
    return true;
}

// Replaces the destination by the source colour.
class CReplaceMixer : public IColorMixer
{
public:
    // The pixel below and the third argument are both ignored, so what a stamp leaves behind can
    // be predicted from the brush colour and the mask alone.
    Color Mix(const Color& source, const Color&, unsigned char) override { return source; }
};

class OpenGLTest : public ::testing::Test
{
protected:
    // One window and one factory serve the whole suite. When the window cannot be opened
    // theFactory stays null, and SetUp, TearDown and TearDownTestSuite all take that as the sign
    // that there is no OpenGL to work with.
    static void SetUpTestSuite()
    {
        if (!kest_test::OpenTestWindow(1024, 768, theWindowFault)) return;
        OpenGL_SetupWindowViewport(1024, 768);
        theFactory = new CGfxFactoryOpenGL;
        Gfx::SetGfxFactory(theFactory);
    }

    static void TearDownTestSuite()
    {
        if (!theFactory) return;
        // The factory is unhooked before it is deleted, so Gfx never holds a dangling pointer.
        // What still owns OpenGL objects goes next and SDL_Quit comes last, because texture names
        // can be deleted only while the context exists.
        Gfx::SetGfxFactory(nullptr);
        delete theFactory;
        theFactory = nullptr;
        COpenGLTextureManager::GetSingletonPtr()->SetMessages(false);
        COpenGLTextureManager::Delete();
        OpenGL_DeleteAllTextureNames();
        impl::CGlobalOpenGL::Delete();
        SDL_Quit();
    }

    void SetUp() override
    {
        // GoogleTest runs TearDown even after SetUp has given up. That is why TearDown asks for
        // theFactory before it touches the texture manager, and why myScreen starts as null, which
        // may be deleted.
        if (!theFactory) KEST_NO_WINDOW(theWindowFault);
        // A new screen for each test keeps the begun-frame state from leaking into the next one.
        // The sprite batch is a static that outlives the screen, so a test that blits to the
        // screen should end with Flip or a flush, or its quads stay queued for the next test.
        myScreen = new CPixelScreenOpenGL;
    }

    void TearDown() override
    {
        delete myScreen;
        // Every test frees what it made: the manager must be empty again.
        if (theFactory) {
            // File textures alone are registered here. A blank buffer that a test forgets to free
            // does not show up in this check.
            EXPECT_TRUE(COpenGLTextureManager::GetSingletonPtr()->GetEntries().empty());
        }
    }

    // Null comes back for a null pointer and for a surface of another kind, since dynamic_cast
    // answers null for both. The texture is borrowed: it lives as long as some surface holds its
    // reference, so don't use the result after FreeImage.
    static COpenGLTexture* TextureOf(IPixel* surface)
    {
        CPixelOpenGL* openGL = dynamic_cast<CPixelOpenGL*>(surface);
        return openGL ? openGL->GetTexture() : nullptr;
    }

    // Back-buffer pixel at internal (x, y), y down.
    static Rgb ReadScreen(int x, int y)
    {
        unsigned char p[4] = {0, 0, 0, 0};
        // Blits only queue quads, so without the flush the read would see the back buffer as it
        // was before them. A flush that draws something also replaces the batch's last figures;
        // one that finds the queue empty leaves them alone.
        OpenGL_FlushSpriteBatch();
        // OpenGL counts rows from the bottom: internal y 100 is row 767 - 100 = 667. The read is
        // of the back buffer, whose content is undefined after a swap, so tests read before Flip.
        glReadPixels(x, 767 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Rgb{p[0], p[1], p[2]};
    }

    // The texture object's bytes, RGBA row by row.
    static std::vector<unsigned char> ReadTexture(COpenGLTexture* texture)
    {
        // The texture must have a name of its own. glGetTexImage writes the whole image behind the
        // name, so for a texture placed in an atlas page it would write the page past the end of
        // this buffer. The 0xee filling makes a read that wrote nothing fail the tests that expect
        // zeros.
        std::vector<unsigned char> bytes(static_cast<size_t>(texture->width) * texture->height * 4, 0xee);
        // This leaves the texture bound. The sprite batch is not confused by that, as each flush
        // binds the texture of its first run whatever was bound before.
        glBindTexture(GL_TEXTURE_2D, texture->name);
        // A row is width * 4 bytes, so an alignment of 4 never adds padding and the rows stay
        // tightly packed.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }

    // Integer division cuts the fraction off: (7, 77, 177) at alpha 128 gives 3, 38 and 88, where
    // the exact last value is 88.8. The renderer may round up instead, which ExpectNear allows
    // for.
    static Rgb Blended(const Color& c)
    {
        // Source alpha over the black clear.
        return Rgb{c.r * c.a / 255, c.g * c.a / 255, c.b * c.a / 255};
    }

    static void ExpectNear(const Rgb& actual, const Rgb& expected, const std::string& where)
    {
        // A difference of 1 in a channel passes, for the rounding of the blend; checks on stored
        // texels compare exactly instead.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1) << where << " channel " << i;
    }

    static CGfxFactoryOpenGL* theFactory;
    CPixelScreenOpenGL* myScreen = nullptr;
};

CGfxFactoryOpenGL* OpenGLTest::theFactory = nullptr;

TEST_F(OpenGLTest, LoadedImageIsDrawnAndTheFrameClearedOnce)
{
    IPixel* image = Gfx::LoadImage(RgbaFile, Color(255, 0, 255, 255));
    ASSERT_FALSE(image->IsNull());
    // Pins the number behind PIXEL_RENDERER_OPENGL, so reordering those constants is noticed.
    EXPECT_EQ(image->GetRendererType(), 3);
    EXPECT_EQ(image->GetWidth(), 4);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetFileName(), RgbaFile);
    // Without this the destination would first go through whatever camera is set; the expected
    // positions here are plain screen positions.
    image->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));

    EXPECT_FALSE(myScreen->IsFrameBegun());
    EXPECT_TRUE(image->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(100, 100, 4, 3)));
    // The blit itself began the frame, and with that cleared the back buffer. A clear by the
    // second blit would wipe the image at x 100, which is why both places are read only after both
    // blits.
    EXPECT_TRUE(myScreen->IsFrameBegun());
    // The second blit of the frame draws over the first, without a clear.
    EXPECT_TRUE(image->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(200, 100, 4, 3)));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            ExpectNear(ReadScreen(100 + x, 100 + y), Blended(FilePixels[y][x]), "first");
            ExpectNear(ReadScreen(200 + x, 100 + y), Blended(FilePixels[y][x]), "second");
        }
    }
    ExpectNear(ReadScreen(99, 100), Rgb{0, 0, 0}, "outside");

    // A source rectangle: the lower right 2 x 2 pixels, scaled by 2.
    image->SetRect(CRect<int>(2, 1, 2, 2));
    EXPECT_TRUE(image->IsSubRect());
    image->SetScale(2.0f, 2.0f);
    // The destination stays 2 x 2 and the scale of 2 grows it from its top left corner, so the
    // quad covers 300 to 303 across and 100 to 103 down. Pixel 303 is the last inside and 304 the
    // first outside.
    EXPECT_TRUE(image->BlitTo(myScreen, CRect<int>(0, 0, 2, 2), CRect<int>(300, 100, 2, 2)));
    // Linear filtering: the corner pixel is the corner texel alone.
    ExpectNear(ReadScreen(303, 103), Blended(FilePixels[2][3]), "scaled");
    ExpectNear(ReadScreen(304, 103), Rgb{0, 0, 0}, "past the scaled quad");
    ExpectNear(ReadScreen(303, 104), Rgb{0, 0, 0}, "past the scaled quad");

    myScreen->Flip();
    EXPECT_FALSE(myScreen->IsFrameBegun());
    Gfx::FreeImage(image);
}

// Blits are queued and drawn in one call per run of one texture; each quad
// keeps its own tint and alpha, and an upload in between draws what came
// before it with the texture as it was.
TEST_F(OpenGLTest, BlitsAreBatchedByTextureAndFlushedBeforeUploads)
{
    IPixel* file = Gfx::LoadImage(RgbaFile, Color());
    IPixel* canvas = Gfx::NewBuffer(2, 2);
    for (IPixel* p : {file, canvas}) p->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    CAlphaMap mask(2, 2);
    for (int i = 0; i < 4; ++i) mask.Set(i % 2, i / 2, 255);
    CReplaceMixer mixer;
    canvas->GetBrushBlittingInterface()->Blit(canvas, &mask, 1, 1, Color(0, 0, 200, 255), &mixer, 255);
    // A stamp changes the canvas's buffer in main memory and marks it dirty; this call uploads it
    // to the texture. Without it the canvas would be drawn without the stroke.
    OpenGL_UpdateAllDrawingHelpers();

    const CRect<int> pixel(0, 0, 1, 1);
    COpenGLSpriteBatch& batch = OpenGL_GetSpriteBatch();
    EXPECT_TRUE(file->BlitTo(myScreen, pixel, CRect<int>(10, 10, 1, 1)));
    file->SetAlpha(128);
    EXPECT_TRUE(file->BlitTo(myScreen, pixel, CRect<int>(11, 10, 1, 1)));
    EXPECT_TRUE(canvas->BlitTo(myScreen, pixel, CRect<int>(12, 10, 1, 1)));
    file->SetAlpha(255);
    file->SetAttribute(PIXEL_ATTRIBUTE_TINT, CAnyContainer(Color(0, 255, 255, 255)));
    EXPECT_TRUE(file->BlitTo(myScreen, pixel, CRect<int>(13, 10, 1, 1)));
    // Still 4 queued: changing alpha or tint between blits draws nothing, because each quad
    // carries its colour in its vertices.
    EXPECT_EQ(batch.GetQueuedQuads(), 4u);

    // A new stroke on the canvas: the upload first draws the queue.
    canvas->GetBrushBlittingInterface()->Blit(canvas, &mask, 1, 1, Color(0, 150, 0, 255), &mixer, 255);
    // The canvas quad queued for x 12 still refers to this texture by name. If the upload did not
    // flush first, that quad would be drawn with the new green stroke instead of the blue one.
    OpenGL_UpdateAllDrawingHelpers();
    EXPECT_TRUE(batch.IsEmpty());
    EXPECT_EQ(batch.GetLastStats().quads, 4);
    // A quad joins only the run just before it. The order file, file, canvas, file therefore makes
    // 3 runs: the two file quads share one despite their different alpha, and the last file quad
    // starts a new one because the canvas came between.
    EXPECT_EQ(batch.GetLastStats().drawCalls, 3);
    EXPECT_EQ(batch.GetLastStats().textureBinds, 3);
    EXPECT_TRUE(canvas->BlitTo(myScreen, pixel, CRect<int>(14, 10, 1, 1)));

    ExpectNear(ReadScreen(10, 10), Rgb{255, 0, 0}, "file");
    ExpectNear(ReadScreen(11, 10), Rgb{128, 0, 0}, "file at half alpha");
    // Brush colours show as they were given.
    ExpectNear(ReadScreen(12, 10), Rgb{0, 0, 200}, "canvas before the new stroke");
    // The file's texel is pure red and the tint has no red, so the product is 0 in every channel.
    ExpectNear(ReadScreen(13, 10), Rgb{0, 0, 0}, "file tinted without red");
    ExpectNear(ReadScreen(14, 10), Rgb{0, 150, 0}, "canvas after the new stroke");
    // The first ReadScreen above drew the one quad queued after the upload. The later ones found
    // an empty queue, where Flush returns before it stores figures, so this still describes that
    // single draw.
    EXPECT_EQ(batch.GetLastStats().drawCalls, 1);

    // Presenting draws what is left; a frame without blits queues nothing.
    EXPECT_TRUE(file->BlitTo(myScreen, pixel, CRect<int>(15, 10, 1, 1)));
    myScreen->Flip();
    EXPECT_TRUE(batch.IsEmpty());
    myScreen->Flip();
    for (IPixel* p : {file, canvas}) Gfx::FreeImage(p);
}

TEST_F(OpenGLTest, CameraMovesOnlySurfacesThatUseIt)
{
    class CShift : public ICamera
    {
    public:
        bool IsNull() const override { return false; }
        void Transform(CRect<float>& r, float& a, const CRect<float>& in, float angle) override
        {
            r = CRect<float>(in.x + 50, in.y, in.w, in.h);
            a = angle;
        }
    } shift;
    // The camera is applied when a blit is queued, not when it is drawn, so it can be removed
    // before the pixels are read. It must be removed before the test ends, since shift is a local
    // object.
    SetCamera(&shift);
    IPixel* image = Gfx::LoadImage(RgbaFile, Color());
    EXPECT_TRUE(image->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(100, 300, 4, 3)));
    image->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    image->Rotate(180);  // turned about the quad's middle
    EXPECT_TRUE(image->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(100, 400, 4, 3)));
    SetCamera(nullptr);

    ExpectNear(ReadScreen(150, 300), Blended(FilePixels[0][0]), "through the camera");
    ExpectNear(ReadScreen(100, 300), Rgb{0, 0, 0}, "not at the world position");
    // Half a turn about the middle of a 4 x 3 quad sends pixel (x, y) to (3 - x, 2 - y). Texel (0,
    // 0) thus lands at (103, 402) and texel (3, 2) at (100, 400).
    ExpectNear(ReadScreen(103, 402), Blended(FilePixels[0][0]), "rotated, camera ignored");
    ExpectNear(ReadScreen(100, 400), Blended(FilePixels[2][3]), "rotated, camera ignored");
    myScreen->Flip();
    Gfx::FreeImage(image);
}

TEST_F(OpenGLTest, ImagesWithoutAlphaLoadOpaque)
{
    IPixel* rgb = Gfx::LoadImage(RgbFile, Color());
    ASSERT_FALSE(rgb->IsNull());
    rgb->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    EXPECT_TRUE(rgb->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(10, 10, 4, 3)));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color& c = FilePixels[y][x];
            ExpectNear(ReadScreen(10 + x, 10 + y), Rgb{c.r, c.g, c.b}, "rgb on screen");
        }
    }
    myScreen->Flip();

    const IPixel::PixelData data = rgb->GetPixelData();
    ASSERT_EQ(data.GetWidth(), 4);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color& c = FilePixels[y][x];
            // These are the stored pixels with no blending in between, so they must match exactly,
            // with an alpha of 255 filled in for a file that has none.
            EXPECT_EQ(data.At(x, y), Color(c.r, c.g, c.b, 255)) << x << "," << y;
        }
    }
    Gfx::FreeImage(rgb);

    // Reads the pixels straight from the file without making a surface, so there is nothing to
    // free; the palette's indices must come out as full colours.
    const IPixel::PixelData palette = OpenGL_LoadImageData(PaletteFile);
    ASSERT_EQ(palette.GetWidth(), 2);
    EXPECT_EQ(palette.At(0, 0), Color(255, 0, 0, 255));
    EXPECT_EQ(palette.At(1, 0), Color(0, 0, 255, 255));
    EXPECT_EQ(palette.At(0, 1), Color(20, 200, 90, 255));
}

// A file whose every pixel is opaque draws without blending (the same
// pixels at less cost); faded, or next to translucent quads in one batch,
// everything still blends as before.
TEST_F(OpenGLTest, OpaqueImagesDrawUnblendedAndFadedOnesStillBlend)
{
    IPixel* rgb = Gfx::LoadImage(RgbFile, Color());
    IPixel* rgba = Gfx::LoadImage(RgbaFile, Color());
    ASSERT_FALSE(rgb->IsNull());
    ASSERT_FALSE(rgba->IsNull());
    EXPECT_TRUE(TextureOf(rgb)->opaque);
    EXPECT_FALSE(TextureOf(rgba)->opaque);
    for (IPixel* p : {rgb, rgba}) p->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    const CRect<int> all(0, 0, 4, 3);
    // The five blits alternate between blended and unblended, so Flush has to switch the blend
    // state at every step. A switch that is missed shows either as a translucent texel drawn solid
    // or as the faded copy at full strength.
    EXPECT_TRUE(rgba->BlitTo(myScreen, all, CRect<int>(10, 10, 4, 3)));
    EXPECT_TRUE(rgb->BlitTo(myScreen, all, CRect<int>(20, 10, 4, 3)));
    // The texture's own flag stays set; the surface's alpha is what rules out the unblended path
    // here. Taking that path anyway would ignore the alpha and show the full colour.
    rgb->SetAlpha(128);
    EXPECT_TRUE(rgb->BlitTo(myScreen, all, CRect<int>(30, 10, 4, 3)));
    rgb->SetAlpha(255);
    EXPECT_TRUE(rgb->BlitTo(myScreen, all, CRect<int>(40, 10, 4, 3)));
    EXPECT_TRUE(rgba->BlitTo(myScreen, all, CRect<int>(50, 10, 4, 3)));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color& c = FilePixels[y][x];
            ExpectNear(ReadScreen(10 + x, 10 + y), Blended(c), "translucent first");
            ExpectNear(ReadScreen(20 + x, 10 + y), Rgb{c.r, c.g, c.b}, "opaque");
            ExpectNear(ReadScreen(30 + x, 10 + y), Blended(Color(c.r, c.g, c.b, 128)), "opaque faded");
            ExpectNear(ReadScreen(40 + x, 10 + y), Rgb{c.r, c.g, c.b}, "opaque again");
            ExpectNear(ReadScreen(50 + x, 10 + y), Blended(c), "translucent after");
        }
    }
    myScreen->Flip();
    // Drawn into, the texture is no longer known to be opaque.
    ASSERT_NE(OpenGL_CreateDrawingHelper(TextureOf(rgb)), nullptr);
    EXPECT_FALSE(TextureOf(rgb)->opaque);
    for (IPixel* p : {rgb, rgba}) Gfx::FreeImage(p);
}

// A picture that is mostly transparent (an overlay of a few lines over the
// screen) draws only the blocks that can show, and measures only them: the
// same pixels as the whole quad, turned and scaled, for less work.
TEST_F(OpenGLTest, MostlyTransparentImagesDrawOnlyTheBlocksThatShow)
{
    // 5 x 3 blocks of 32 texels; the filter reaches a texel beyond a block.
    const int w = 160, h = 96;
    std::vector<unsigned char> rgba(static_cast<size_t>(w) * h * 4, 0);
    const auto set = [&](int x, int y, const Color& c) {
        unsigned char* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
    };
    set(70, 40, Color(200, 30, 40, 255));   // block (2, 1) alone
    set(32, 95, Color(20, 200, 40, 180));   // block (1, 2), on the edge of (0, 2)
    for (int x = 128; x < w; ++x) set(x, 0, Color(250, 250, 10, 255));  // (4, 0), reaching (3, 0)
    const std::string file = theHome->GetPath() + "/marks.png";
    ASSERT_EQ(lodepng::encode(file, rgba, w, h), 0u);
    IPixel* image = Gfx::LoadImage(file, Color());
    ASSERT_FALSE(image->IsNull());
    COpenGLTexture* texture = TextureOf(image);
    EXPECT_EQ(texture->cellColumns, 5);
    // Three rows of five blocks. Texel (70, 40) marks block (2, 1) alone. Texel (32, 95) is in
    // block (1, 2) on its left edge, so (0, 2) is marked as well. The line from x 128 marks (4, 0)
    // and, for the same reason, (3, 0).
    EXPECT_EQ(texture->shownCells, (std::vector<unsigned char>{0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0}));
    image->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    // The uneven scale and angle put the block borders between pixels, where a gap or an overlap
    // between neighbouring parts would appear.
    image->SetScale(1.37f, 1.21f);
    image->Rotate(13.0f);

    const CRect<int> all(0, 0, w, h);
    const CRect<int> at(300, 200, w, h);
    COpenGLSpriteBatch& batch = OpenGL_GetSpriteBatch();
    // Drawn twice over one another: a part drawn twice would show.
    const auto draw = [&](std::vector<unsigned char>& pixels, CRect<int>& bounds) {
        myScreen->SetMeasuring(true);
        // Throws away bounds gathered earlier, so that the next call returns those of this one
        // blit.
        myScreen->TakeDrawnBounds();
        // While measuring, the blit reports its bounds and queues no quad. The quad counts checked
        // later, 6 and 2, come from the two blits after it alone.
        EXPECT_TRUE(image->BlitTo(myScreen, all, at));
        bounds = myScreen->TakeDrawnBounds();
        myScreen->SetMeasuring(false);
        EXPECT_TRUE(image->BlitTo(myScreen, all, at));
        EXPECT_TRUE(image->BlitTo(myScreen, all, at));
        OpenGL_FlushSpriteBatch();
        pixels.assign(static_cast<size_t>(1024) * 768 * 4, 0);
        glReadPixels(0, 0, 1024, 768, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        // Ends the frame, so the second run of this lambda begins with a clear and the two
        // pictures can be compared byte by byte.
        myScreen->Flip();
    };
    std::vector<unsigned char> parts, whole;
    CRect<int> partBounds, wholeBounds;
    draw(parts, partBounds);
    // Three runs of blocks, each quad twice.
    EXPECT_EQ(batch.GetLastStats().quads, 6);
    // As the whole quad draws it.
    OpenGL_ForgetShownCells(texture);
    // An empty list means that nothing is known about the blocks, so the whole quad is drawn. It
    // is not the same as a list of zeros, which says that no block can show.
    EXPECT_TRUE(texture->shownCells.empty());
    draw(whole, wholeBounds);
    EXPECT_EQ(batch.GetLastStats().quads, 2);
    int differ = 0, marked = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (whole[i] != parts[i]) ++differ;
        // Counts colour bytes that are not black, leaving alpha out. Without the lower limit on
        // this count, two empty pictures would pass as equal.
        if (i % 4 != 3 && whole[i] != 0) ++marked;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(marked, 40);
    EXPECT_LT(partBounds.w * partBounds.h, wholeBounds.w * wholeBounds.h);
    // Uniting with the larger rectangle changes nothing, so the bounds of the parts lie inside
    // those of the whole quad.
    EXPECT_EQ(UniteRects(partBounds, wholeBounds), wholeBounds);
    Gfx::FreeImage(image);

    // Nothing of it can show: no quad, yet the frame is begun (cleared and
    // presented as before).
    const std::vector<unsigned char> clear(static_cast<size_t>(64) * 32 * 4, 0);
    const std::string blank = theHome->GetPath() + "/blank.png";
    ASSERT_EQ(lodepng::encode(blank, clear, 64, 32), 0u);
    IPixel* nothing = Gfx::LoadImage(blank, Color());
    ASSERT_FALSE(nothing->IsNull());
    // 64 x 32 texels are two blocks, both known to be blank.
    EXPECT_EQ(TextureOf(nothing)->shownCells, (std::vector<unsigned char>{0, 0}));
    nothing->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    EXPECT_TRUE(nothing->BlitTo(myScreen, CRect<int>(0, 0, 64, 32), CRect<int>(10, 10, 64, 32)));
    EXPECT_TRUE(myScreen->IsFrameBegun());
    EXPECT_EQ(batch.GetQueuedQuads(), 0u);
    myScreen->Flip();
    Gfx::FreeImage(nothing);
}

TEST_F(OpenGLTest, FileTexturesAreSharedAndFreedWithTheLastSurface)
{
    COpenGLTextureManager* manager = COpenGLTextureManager::GetSingletonPtr();
    IPixel* a = Gfx::LoadImage(RgbaFile, Color());
    IPixel* b = Gfx::LoadImage(RgbaFile, Color());
    ASSERT_NE(TextureOf(a), nullptr);
    EXPECT_EQ(TextureOf(a), TextureOf(b));
    EXPECT_EQ(manager->GetEntries().at(RgbaFile).count, 2u);
    // Taken while both surfaces live. They share one texture, so after both are freed the list
    // must be shorter by exactly 1. IsEmpty is asked before the list because that texture may have
    // been the last one.
    const size_t live = COpenGLTexture::GetList().size();

    Gfx::FreeImage(a);
    EXPECT_EQ(manager->GetEntries().at(RgbaFile).count, 1u);
    EXPECT_FALSE(b->IsEmpty());
    Gfx::FreeImage(b);
    EXPECT_TRUE(manager->GetEntries().empty());
    EXPECT_EQ(COpenGLTexture::IsEmpty() ? 0u : COpenGLTexture::GetList().size(), live - 1);

    // Preloaded: held by the keep flag alone until unloaded.
    Gfx::PreloadImage(RgbFile);
    // Preloading takes no reference. The entry survives at count 0 by its keep flag, also after
    // the surface below comes and goes, until UnloadImage drops it.
    EXPECT_EQ(manager->GetEntries().at(RgbFile).count, 0u);
    IPixel* c = Gfx::LoadImage(RgbFile, Color());
    EXPECT_EQ(manager->GetEntries().at(RgbFile).count, 1u);
    Gfx::FreeImage(c);
    EXPECT_TRUE(manager->GetEntries().at(RgbFile).keep);
    Gfx::UnloadImage(RgbFile);
    EXPECT_TRUE(manager->GetEntries().empty());

    kest_test::CLogCapture log;
    EXPECT_TRUE(Gfx::LoadImage("", Color())->IsNull());
    EXPECT_TRUE(Gfx::LoadImage(DataDir + "/missing.png", Color())->IsNull());
    EXPECT_EQ(log.Count("COULDN'T LOAD IMAGE: " + DataDir + "/missing.png"), 1);
    Gfx::PreloadImage(DataDir + "/missing.png");  // silently
    // One line in total after three failures: the missing file reported by LoadImage. The empty
    // name and the failed preload add none.
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(manager->GetEntries().empty());

    // A blank buffer is private: not registered, freed with its surface.
    IPixel* blank = Gfx::NewBuffer(16, 16);
    EXPECT_FALSE(blank->IsEmpty());
    EXPECT_TRUE(manager->GetEntries().empty());
    Gfx::FreeImage(blank);
}

TEST_F(OpenGLTest, ShutDownReportsSurfacesStillAlive)
{
    IPixel* kept = Gfx::LoadImage(RgbaFile, Color());
    kest_test::CLogCapture log;
    // Shutting down empties the register but must not destroy a texture that a surface still
    // holds, since that surface is freed later and releases it then.
    OpenGL_ShutDownTextureManager();
    EXPECT_EQ(log.Count("CTextureManager unreleased garbage!"), 1);
    EXPECT_EQ(log.Count(RgbaFile + "\t1, 0"), 1);

    // The texture is no longer registered: freeing the surface frees it.
    const size_t live = COpenGLTexture::GetList().size();
    Gfx::FreeImage(kept);
    EXPECT_EQ(COpenGLTexture::IsEmpty() ? 0u : COpenGLTexture::GetList().size(), live - 1);

    log.Clear();
    OpenGL_ShutDownTextureManager();
    EXPECT_EQ(log.Count("CTextureManager died gracefully"), 1);
}

TEST_F(OpenGLTest, TextureCopyIsClippedToBothTextures)
{
    IPixel* source = Gfx::NewBuffer(8, 8);
    IPixel* target = Gfx::NewBuffer(6, 6);
    kest_test::CLogCapture log;

    // Without a drawing helper on the source nothing is copied: the
    // target's buffer, made on first use, stays clean.
    EXPECT_TRUE(source->BlitTo(target, CRect<int>(0, 0, 8, 8), CRect<int>(0, 0, 6, 6)));
    CPixelBuffer* clean = target->GetPixelBuffer(false);
    ASSERT_NE(clean, nullptr);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(clean->At(x, y), 0u) << x << "," << y;

    // Switched off first so that the next check proves that making a drawing helper switches it on
    // again.
    OpenGL_SetUploadBeforeDrawing(false);
    ASSERT_NE(OpenGL_CreateDrawingHelper(TextureOf(source)), nullptr);
    EXPECT_TRUE(OpenGL_GetUploadBeforeDrawing());
    CPixelBuffer* from = source->GetPixelBuffer(false);
    ASSERT_NE(from, nullptr);
    // Each pixel encodes its own position, x in bits 16-23 and y in bits 8-15, so a wrong copy
    // shows where its pixel came from.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) from->At(x, y) = 0xff000000u | (unsigned(x) << 16) | (unsigned(y) << 8) | 0x40;

    // Reaches above the target's top and past its right edge.
    EXPECT_TRUE(source->BlitTo(target, CRect<int>(2, 2, 4, 4), CRect<int>(4, -1, 4, 4)));
    CPixelBuffer* to = target->GetPixelBuffer(false);
    ASSERT_NE(to, nullptr);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The 4 x 4 block aimed at (4, -1) loses its top row and its two right columns. Source
            // rows 3 to 5 land on rows 0 to 2 and source columns 2 and 3 on columns 4 and 5, hence
            // from (x - 2, y + 3).
            const bool copied = x >= 4 && y <= 2;
            EXPECT_EQ(to->At(x, y), copied ? from->At(x - 2, y + 3) : 0u) << x << "," << y;
        }
    }
    // Uploaded at once, bits 16-23 as red.
    const std::vector<unsigned char> bytes = ReadTexture(TextureOf(target));
    // Byte offset of target pixel (4, 0), which came from source pixel (2, 3). No update call
    // stands between the blit and this read, so the blit itself must have uploaded the copy.
    const size_t k = (0 * 6 + 4) * 4;
    EXPECT_EQ(bytes[k + 0], 2);     // x of the source pixel (bits 16-23)
    EXPECT_EQ(bytes[k + 1], 3);     // y (bits 8-15)
    EXPECT_EQ(bytes[k + 2], 0x40);  // bits 0-7
    EXPECT_EQ(bytes[k + 3], 0xff);
    EXPECT_EQ(bytes[0], 0);

    EXPECT_FALSE(source->BlitTo(GetNullPixel()));
    EXPECT_FALSE(source->BlitTo(nullptr));
    EXPECT_EQ(log.Count("CPixelOpenGL::BlitTo() - failed because we tried to blit to a null surface."), 2);
    IPixel* empty = Gfx::NewBuffer(GetNullPixel());
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_FALSE(empty->BlitTo(target));
    EXPECT_FALSE(source->BlitTo(empty));
    EXPECT_EQ(log.Count("destination didn't have a texture set."), 1);

    // Clean: relative to the source rectangle and clipped to it.
    target->SetRect(CRect<int>(4, 0, 2, 6));
    // Relative to the surface's rectangle the area starts at (4 + 1, 0 + 1) = (5, 1) and is cut to
    // column 5, rows 1 to 5. Its neighbours (4, 1) and (5, 0) must keep their pixels.
    target->Clean(CRect<int>(1, 1, 5, 5));
    EXPECT_NE(to->At(4, 1), 0u);
    EXPECT_EQ(to->At(5, 1), 0u);
    EXPECT_EQ(to->At(5, 2), 0u);
    EXPECT_NE(to->At(5, 0), 0u);
    Gfx::FreeImage(empty);
    Gfx::FreeImage(source);
    Gfx::FreeImage(target);
}

TEST_F(OpenGLTest, StampsAreClippedToTheSurface)
{
    IPixel* canvas = Gfx::NewBuffer(8, 8);
    CAlphaMap mask(4, 4);
    for (int& v : mask.values) v = 200;
    mask.Set(3, 3, 0);  // a zero cell leaves the pixel alone
    CReplaceMixer mixer;
    IBrushBlittingInterface* stamper = canvas->GetBrushBlittingInterface();
    ASSERT_NE(stamper, nullptr);

    // Centred at (0, 0): only the lower right quarter of the mask lands.
    stamper->Blit(canvas, &mask, 0, 0, Color(10, 20, 30, 255), &mixer, 255);
    // The surface had no helper before; the first stamp made it.
    COpenGLDrawingHelper* helper = TextureOf(canvas)->helper;
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->dirtyX, 0);
    EXPECT_EQ(helper->dirtyY, 0);
    // A mask 4 wide reaches from 2 before its centre to 1 after it, here -2 to 1, of which columns
    // 0 and 1 are on the canvas.
    EXPECT_EQ(helper->dirtyW, 2);
    EXPECT_EQ(helper->dirtyH, 2);
    // As surfaces hold pixels: red in bits 16-23.
    const std::uint32_t stamped = (10u << 16) | (20u << 8) | 30u | (200u << 24);
    // The stored alpha is the mask's 200, not the brush colour's 255.
    EXPECT_EQ(helper->pixels.At(0, 0), stamped);
    EXPECT_EQ(helper->pixels.At(1, 0), stamped);
    EXPECT_EQ(helper->pixels.At(1, 1), 0u);  // mask cell (3, 3)
    EXPECT_EQ(helper->pixels.At(2, 0), 0u);
    EXPECT_EQ(helper->pixels.At(0, 2), 0u);

    // At the lower right corner: cut at the right and bottom edges.
    stamper->Blit(canvas, &mask, 7, 7, Color(1, 1, 1, 255), &mixer, 255);
    EXPECT_EQ(helper->pixels.At(5, 5), 1u | (1u << 8) | (1u << 16) | (200u << 24));
    EXPECT_EQ(helper->pixels.At(4, 5), 0u);
    // The dirty area is one rectangle around all changes. Uniting 2 x 2 at (0, 0) with 3 x 3 at
    // (5, 5) gives the full 8 x 8.
    EXPECT_EQ(helper->dirtyW, 8);
    EXPECT_EQ(helper->dirtyH, 8);

    // Null arguments do nothing.
    stamper->Blit(GetNullPixel(), &mask, 4, 4, Color(), &mixer, 255);
    stamper->Blit(canvas, nullptr, 4, 4, Color(), &mixer, 255);
    stamper->Blit(canvas, &mask, 4, 4, Color(), nullptr, 255);
    // Each of the three calls would have covered this pixel, as a mask centred at (4, 4) spans 2
    // to 5.
    EXPECT_EQ(helper->pixels.At(4, 4), 0u);

    OpenGL_UpdateAllDrawingHelpers();
    EXPECT_FALSE(helper->dirty);
    const std::vector<unsigned char> bytes = ReadTexture(TextureOf(canvas));
    EXPECT_EQ(bytes[0], 10);  // red stays red
    EXPECT_EQ(bytes[2], 30);
    EXPECT_EQ(bytes[3], 200);
    Gfx::FreeImage(canvas);
}

TEST_F(OpenGLTest, SavedPngHoldsThePixelsAsBlueGreenRedAlpha)
{
    const std::string folder = theHome->GetPath();
    IPixel* canvas = Gfx::NewBuffer(3, 2);
    OpenGL_CreateDrawingHelper(TextureOf(canvas));
    CPixelBuffer* pixels = canvas->GetPixelBuffer(true);
    ASSERT_NE(pixels, nullptr);
    // Red rises from 0 while blue falls from 200, so the two never agree and an exchange of the
    // channels cannot pass unnoticed.
    for (int i = 0; i < 6; ++i) pixels->pixels[i] = Color(10 * i, 1 + i, 200 - i, 255 - i).Get32();

    // The extension is compared with its case, and a name shorter than the extension must be
    // refused too.
    EXPECT_FALSE(canvas->SaveTo(folder + "/upper.PNG"));
    EXPECT_FALSE(canvas->SaveTo("pn"));
    ASSERT_TRUE(canvas->SaveTo(folder + "/canvas.png"));

    std::vector<unsigned char> png;
    ASSERT_EQ(lodepng::load_file(png, folder + "/canvas.png"), 0u);
    lodepng::State state;
    std::vector<unsigned char> decoded;
    unsigned w = 0, h = 0;
    ASSERT_EQ(lodepng::decode(decoded, w, h, state, png), 0u);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    EXPECT_EQ(state.info_png.color.colortype, LCT_RGBA);
    ASSERT_EQ(state.info_png.text_num, 1u);
    EXPECT_STREQ(state.info_png.text_keys[0], "Comment");
    EXPECT_STREQ(state.info_png.text_strings[0], "Created with LodePNG");
    for (int i = 0; i < 6; ++i) {
        const Color c(10 * i, 1 + i, 200 - i, 255 - i);
        EXPECT_EQ(decoded[i * 4 + 0], c.b) << i;
        EXPECT_EQ(decoded[i * 4 + 1], c.g) << i;
        EXPECT_EQ(decoded[i * 4 + 2], c.r) << i;
        EXPECT_EQ(decoded[i * 4 + 3], c.a) << i;
    }

    // A file surface saves its image; a write that fails says so.
    IPixel* image = Gfx::LoadImage(RgbaFile, Color());
    ASSERT_TRUE(image->SaveTo(folder + "/image.png"));
    // lodepng::decode appends to the vector. Without the clear, the checks below would read the
    // canvas decoded before.
    decoded.clear();
    ASSERT_EQ(lodepng::decode(decoded, w, h, folder + "/image.png"), 0u);
    EXPECT_EQ(decoded[0], FilePixels[0][0].b);
    EXPECT_EQ(decoded[2], FilePixels[0][0].r);
    EXPECT_EQ(decoded[3 * 4 + 3], FilePixels[0][3].a);
    kest_test::CLogCapture log;
    EXPECT_FALSE(image->SaveTo(folder + "/no/such/folder/x.png"));
    EXPECT_EQ(log.Count("CPixelOpenGL::SaveTo()"), 1);
    Gfx::FreeImage(image);
    Gfx::FreeImage(canvas);
}

TEST_F(OpenGLTest, TexturesAreRebuiltAfterANewVideoMode)
{
    const std::string gone = theHome->GetPath() + "/gone.png";
    std::filesystem::copy_file(RgbaFile, gone, std::filesystem::copy_options::overwrite_existing);

    IPixel* file = Gfx::LoadImage(RgbaFile, Color());
    IPixel* lost = Gfx::LoadImage(gone, Color());
    IPixel* drawn = Gfx::NewBuffer(4, 4);
    IPixel* plain = Gfx::NewBuffer(4, 4);
    CAlphaMap mask(1, 1);
    mask.Set(0, 0, 255);
    CReplaceMixer mixer;
    // A 1 x 1 mask centred at (1, 1) lands on (0, 0).
    drawn->GetBrushBlittingInterface()->Blit(drawn, &mask, 1, 1, Color(0, 0, 255, 255), &mixer, 255);
    OpenGL_UpdateAllDrawingHelpers();
    // Deleted only after the texture was loaded from it, so the first load works and the reload
    // fails. The test uses a copy of the image to leave the shared data file in place.
    std::filesystem::remove(gone);

    // The order matters: textures are released while the old context exists, the mode is changed,
    // and then they are made again in the new one. The surfaces stay alive throughout and are
    // empty in between.
    OpenGL_ReleaseAllTextures();
    for (IPixel* p : {file, lost, drawn, plain}) EXPECT_TRUE(p->IsEmpty());
    ASSERT_TRUE(SetVideoMode(1024, 768));
    kest_test::CLogCapture log;
    OpenGL_RecreateAllTextures();

    EXPECT_FALSE(file->IsEmpty());
    EXPECT_FALSE(drawn->IsEmpty());
    EXPECT_FALSE(plain->IsEmpty());
    EXPECT_TRUE(lost->IsEmpty());
    EXPECT_EQ(log.Count("OpenGL_RecreateAllTextures() - Failed at reloading a texture - " + gone), 1);
    EXPECT_FALSE(lost->BlitTo(myScreen));

    // The stroke comes back with the next upload; the plain buffer is empty.
    EXPECT_TRUE(TextureOf(drawn)->helper->dirty);
    OpenGL_FlushTextureBuffers();
    const std::vector<unsigned char> strokes = ReadTexture(TextureOf(drawn));
    EXPECT_EQ(strokes[0], 0);  // the blue stroke stays blue
    EXPECT_EQ(strokes[2], 255);
    EXPECT_EQ(strokes[3], 255);
    EXPECT_EQ(strokes[4], 0);
    for (unsigned char byte : ReadTexture(TextureOf(plain))) EXPECT_EQ(byte, 0);

    file->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    EXPECT_TRUE(file->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(500, 500, 4, 3)));
    ExpectNear(ReadScreen(501, 500), Blended(FilePixels[0][1]), "reloaded file");
    myScreen->Flip();

    for (IPixel* p : {file, lost, drawn, plain}) Gfx::FreeImage(p);
}

// Small image files share an atlas page; one that is cleaned moves to a
// texture of its own with its other pixels, and its neighbours keep theirs.
TEST_F(OpenGLTest, ImageCleanedInAnAtlasPageLeavesItAndSparesItsNeighbours)
{
    IPixel* cleaned = Gfx::LoadImage(RgbaFile, Color());
    IPixel* neighbour = Gfx::LoadImage(RgbFile, Color());
    ASSERT_TRUE(TextureOf(cleaned)->place.IsPlaced());
    ASSERT_TRUE(TextureOf(neighbour)->place.IsPlaced());
    EXPECT_EQ(TextureOf(cleaned)->name, TextureOf(neighbour)->name);

    cleaned->Clean(CRect<int>(0, 0, 2, 3));
    EXPECT_FALSE(TextureOf(cleaned)->place.IsPlaced());
    EXPECT_NE(TextureOf(cleaned)->name, TextureOf(neighbour)->name);
    // Possible only now that the image has left the page: its name stands for a 4 x 3 texture,
    // which is the size ReadTexture allocates.
    const std::vector<unsigned char> bytes = ReadTexture(TextureOf(cleaned));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const unsigned char* p = &bytes[static_cast<size_t>(y * 4 + x) * 4];
            const Color expected = x < 2 ? Color(0, 0, 0, 0) : FilePixels[y][x];
            EXPECT_EQ(Color(p[0], p[1], p[2], p[3]), expected) << x << "," << y;
        }
    }

    for (IPixel* p : {cleaned, neighbour}) p->SetAttribute(PIXEL_ATTRIBUTE_USE_CAMERA, CAnyContainer(false));
    EXPECT_TRUE(cleaned->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(10, 10, 4, 3)));
    EXPECT_TRUE(neighbour->BlitTo(myScreen, CRect<int>(0, 0, 4, 3), CRect<int>(20, 10, 4, 3)));
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
            const Color& c = FilePixels[y][x];
            ExpectNear(ReadScreen(10 + x, 10 + y), x < 2 ? Rgb{0, 0, 0} : Blended(c), "cleaned");
            ExpectNear(ReadScreen(20 + x, 10 + y), Rgb{c.r, c.g, c.b}, "neighbour");
        }
    }
    myScreen->Flip();
    for (IPixel* p : {cleaned, neighbour}) Gfx::FreeImage(p);
}

TEST_F(OpenGLTest, UploadLargerThanTheStagingAreaIsSplit)
{
    const int side = 2100;  // 4 410 000 pixels, more than one staging area
    // Fails at once if the staging area is ever enlarged beyond this picture, as the test would
    // then no longer split anything.
    ASSERT_GT(side * side, OpenGLStagingPixels);
    IPixel* big = Gfx::NewBuffer(side, side);
    COpenGLDrawingHelper* helper = OpenGL_CreateDrawingHelper(TextureOf(big));
    ASSERT_NE(helper, nullptr);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            helper->pixels.At(x, y) = 0x80000000u | (unsigned(x & 0xff) << 16) | (unsigned(y & 0xff) << 8) |
                                      unsigned((x + y) & 0xff);
    // Writing into the helper's pixels directly marks nothing, and Update sends only what is
    // dirty, so the area has to be declared by hand.
    helper->AddDirtyRect(0, 0, side, side);
    helper->Update(TextureOf(big));
    EXPECT_FALSE(helper->dirty);

    const std::vector<unsigned char> bytes = ReadTexture(TextureOf(big));
    // Mismatches are counted, not asserted one by one, so a broken upload reports one number and
    // not millions of failures.
    int wrong = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const unsigned char* p = &bytes[(static_cast<size_t>(y) * side + x) * 4];
            if (p[0] != (x & 0xff) || p[1] != (y & 0xff) || p[2] != ((x + y) & 0xff) || p[3] != 0x80) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0);
    Gfx::FreeImage(big);
}

TEST_F(OpenGLTest, UnsupportedOperationsLogAndAnswerNeutrally)
{
    kest_test::CLogCapture log;
    IPixel* a = Gfx::NewBuffer(2, 2);
    IPixel* b = Gfx::NewBuffer(2, 2);
    a->PutPixel(0, 0, Color());
    b->PutPixel(0, 0, Color());
    a->PutPixel(1, 1, Color());
    // Three calls on two surfaces give one line. The count also relies on no earlier test in this
    // program calling PutPixel, so a new test that does would break it.
    EXPECT_EQ(log.Count("CPixelOpenGL::PutPixel() : not implemented!"), 1);  // once in the whole run
    EXPECT_EQ(a->GetPixel(0, 0), Color(0, 0, 0, 0));
    EXPECT_EQ(a->GetPixel(0, 0), Color(0, 0, 0, 0));
    EXPECT_EQ(log.Count("CPixelOpenGL::GetPixel() : not implemented!"), 2);
    // Clone hands back the same surface, so there is no second one to free.
    EXPECT_EQ(a->Clone(), a);

    EXPECT_FALSE(myScreen->IsEmpty());
    EXPECT_TRUE(myScreen->BlitTo(a));
    EXPECT_TRUE(myScreen->BlitTo(a, CRect<int>(0, 0, 1, 1), CRect<int>(0, 0, 1, 1), CVector2<float>(0, 0)));
    EXPECT_EQ(log.Count("CPixelScreenOpenGL::BlitTo() : not implemented!"), 2);
    EXPECT_EQ(myScreen->Rotate(5), myScreen);
    EXPECT_FALSE(myScreen->SaveTo("x.png"));
    EXPECT_EQ(log.Count("CPixelScreenOpenGL::SaveTo() : not implemented!"), 1);

    // Surface state as the factory hands it out.
    a->Rotate(90);
    CPixelOpenGL* surface = dynamic_cast<CPixelOpenGL*>(a);
    // The angle is kept in radians and counted the other way round: 90 degrees become 360 - 90 =
    // 270.
    EXPECT_FLOAT_EQ(surface->GetAngle(), 270 * 0.017453292f);
    // Only the low 8 bits count: 0x180 is 384, which becomes 128. Clamping would have given 255.
    a->SetAlpha(0x180);
    EXPECT_FLOAT_EQ(a->GetColorValues()[3], 128 / 255.0f);
    a->SetColorValues({0.5f, 0.5f, 0.5f});
    // SetColorValues leaves the colour as it was; the tint attribute is what changes it. That
    // takes 51 / 255 = 0.2 for blue and ignores the tint's own alpha of 7, so the alpha set before
    // remains.
    EXPECT_FLOAT_EQ(a->GetColorValues()[0], 1.0f);
    a->SetAttribute(PIXEL_ATTRIBUTE_TINT, CAnyContainer(Color(255, 0, 51, 7)));
    EXPECT_FLOAT_EQ(a->GetColorValues()[2], 0.2f);
    EXPECT_FLOAT_EQ(a->GetColorValues()[3], 128 / 255.0f);
    EXPECT_EQ(a->Resize(4, 1), a);
    // Resize changes the scale and not the texture: 4 / 2 = 2 across and 1 / 2 = 0.5 down.
    EXPECT_FLOAT_EQ(a->GetScale().x, 2.0f);
    EXPECT_FLOAT_EQ(a->GetScale().y, 0.5f);
    Gfx::FreeImage(a);
    Gfx::FreeImage(b);

    // Presenting without a drawn frame does nothing; with one it draws the
    // queued debug lines.
    CDebugLines* lines = impl::CGlobalOpenGL::GetSingletonPtr()->GetDebugLines();
    CDebugLines::CEntry entry;
    entry.points = {CVector2<int>(10, 10), CVector2<int>(100, 10)};
    entry.color = Color(128, 128, 128, 255);
    lines->AddPolyline(entry);
    myScreen->Flip();
    EXPECT_FALSE(lines->IsDrawn());
    // Stands in for a blit: it begins the frame, which is what makes the next Flip present and
    // draw the lines.
    myScreen->BeginFrame();
    myScreen->Flip();
    EXPECT_TRUE(lines->IsDrawn());
    // The lines belong to the global OpenGL object, not to this test's screen, and would otherwise
    // remain for whatever runs next.
    lines->Clear();
}

} // namespace
