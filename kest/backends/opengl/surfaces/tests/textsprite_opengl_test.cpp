// Text sprites drawn by the root layer into a real OpenGL screen surface (SDL
// 1.2 window under Xvfb, Mesa's software renderer), read back before the
// frame is presented: one read from XML with our tinted .ogf test font and a
// localised text, one in the built-in font.
#include "kest/gfx/font/font.h"
#include "kest/gfx/font/fontloader.h"
#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/gfx/sprites/text/textsprite.h"
#include "kest/utils/localization/localization.h"

#include "kest/testing/testwindow.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace kest;

namespace {

typedef std::array<int, 3> Rgb;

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

class TextSpriteOpenGLTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/kest_textsprite_gl_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        myRoot = pattern;
        setenv("HOME", myRoot.c_str(), 1);
        setenv("XDG_DATA_HOME", myRoot.c_str(), 1);
        // The test fonts name their sheets relative to their data folder.
        ASSERT_EQ(chdir(KEST_FONT_TEST_DATA), 0);
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(myRoot, ignored);
    }

    std::string myRoot;
};

TEST_F(TextSpriteOpenGLTest, XmlAndBuiltInFontTextOnScreen)
{
    std::string fault;
    if (!kest_test::OpenTestWindow(1024, 768, fault)) KEST_NO_WINDOW(fault);
    OpenGL_SetupWindowViewport(1024, 768);
    CGfxFactoryOpenGL* factory = new CGfxFactoryOpenGL;
    Gfx::SetGfxFactory(factory);
    CPixelScreenOpenGL* screen = new CPixelScreenOpenGL;
    ScreenSurface = screen;
    CScreenLayer* root = CStaticSingleton<CScreenLayer>::GetSingletonPtr();
    root->SetImplementation(new CScreenLayerImmediateMode);

    // Our test font with a red tint, and a text that is a localisation key.
    std::string ogf;
    {
        std::ifstream in("fonts/test_font.ogf");
        std::getline(in, ogf);
    }
    const std::string::size_type tint = ogf.find(";888;");
    ASSERT_NE(tint, std::string::npos);
    ogf.replace(tint, 5, ";255,0,0;");
    const std::string ogfPath = myRoot + "/red.ogf";
    std::ofstream(ogfPath.c_str()) << ogf << "\n";
    const std::string xmlPath = myRoot + "/greeting.xml";
    std::ofstream(xmlPath.c_str()) << "<Sprite type=\"sprite_text\">\n"
                                      "  <ImageRect x=\"200\" y=\"100\" w=\"300\" h=\"40\"/>\n"
                                      "  <FontRect x=\"0\" y=\"0\" w=\"300\" h=\"40\"/>\n"
                                      "  <Text>GREETING</Text>\n"
                                      "  <FontFile>" << ogfPath << "</FontFile>\n"
                                      "  <FontAlignment>left</FontAlignment>\n"
                                      "</Sprite>\n";
    CLocalization::GetSingletonPtr()->AddText("GREETING", "HH");
    CSpritePtr greeting(CStaticSingleton<CSpriteFactory>::GetSingletonPtr()->LoadSprite(xmlPath));
    ASSERT_NE(greeting.Get(), nullptr);
    ASSERT_EQ(greeting->GetSpriteType(), SPRITE_TYPE_TEXT);
    EXPECT_EQ(greeting->GetText(), "HH");

    // The built-in font, written into its sheet by the brush stamper.
    CFont* system = new CFont;
    CSystemFontLoader loader(system, "");
    EXPECT_TRUE(loader.IsLoaded());
    CSpritePtr counter(new CTextSprite(system, 200, 20));
    counter->SetParent(root);
    counter->MoveTo(200, 200);
    counter->SetText("H");
    OpenGL_UpdateAllDrawingHelpers();  // what the graphics task does before drawing

    root->Update();
    // "H" of the test font: columns 0 and 4 from row 2 down, the bar on row 5;
    // the second H 6 pixels on.
    ExpectNear(ReadScreen(200, 102), Rgb{255, 0, 0}, "first H, left stem");
    ExpectNear(ReadScreen(204, 108), Rgb{255, 0, 0}, "first H, right stem");
    ExpectNear(ReadScreen(202, 105), Rgb{255, 0, 0}, "first H, bar");
    ExpectNear(ReadScreen(202, 103), Rgb{0, 0, 0}, "inside the first H");
    ExpectNear(ReadScreen(206, 102), Rgb{255, 0, 0}, "second H");
    ExpectNear(ReadScreen(200, 112), Rgb{0, 0, 0}, "below the text");
    // The built-in "H": art from column 1, row 2 of its cell.
    ExpectNear(ReadScreen(201, 202), Rgb{255, 255, 255}, "built-in H, left stem");
    ExpectNear(ReadScreen(203, 205), Rgb{255, 255, 255}, "built-in H, bar");
    ExpectNear(ReadScreen(203, 203), Rgb{0, 0, 0}, "inside the built-in H");
    screen->Flip();

    // A changed text shows at the next frame.
    counter->SetText("-");
    root->Update();
    ExpectNear(ReadScreen(201, 202), Rgb{0, 0, 0}, "the H is gone");
    ExpectNear(ReadScreen(203, 206), Rgb{255, 255, 255}, "the minus");
    screen->Flip();

    greeting = nullptr;
    counter = nullptr;
    ScreenSurface = nullptr;
    delete screen;
    root->SetImplementation(nullptr);
    CStaticSingleton<CScreenLayer>::Delete();
    Gfx::SetGfxFactory(nullptr);
    delete factory;
    COpenGLTextureManager::GetSingletonPtr()->SetMessages(false);
    COpenGLTextureManager::Delete();
    OpenGL_DeleteAllTextureNames();
    impl::CGlobalOpenGL::Delete();
}

} // namespace
