// The sea view and an island view drawn from the shipped data by the
// OpenGL renderer (an SDL window under Xvfb: Mesa's software renderer) and
// compared with reference pictures of ours: the sea with two open islands
// and a locked one, and island 1 with its boxes, the road from the level
// just played scribbled in and the hover picture of the next level. A
// pixel differs when a channel is off by more than 48; up to 1.5% may (the
// renderer's edges), so a broken layout still fails. With
// QUILLO_UPDATE_REFERENCES=1 the pictures are written as the new references.
#include "quillo_full/map/islandview/levelmapwidget.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/islandselector.h"

#include "kest/backends/opengl/surfaces/gfxfactoryopengl.h"
#include "kest/backends/opengl/surfaces/opengltexture.h"
#include "kest/backends/opengl/surfaces/pixelopengl.h"
#include "kest/backends/opengl/surfaces/spritebatch.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/testing/fakeclock.h"
#include "kest/testing/temphome.h"
#include "kest/testing/testwindow.h"
#include "kest/utils/random/random.h"

#include <GL/gl.h>
#include <SDL.h>
#include <gtest/gtest.h>
#include <lodepng.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

const int W = 1024, H = 768;
const char* const MAP_BACKGROUND_FILE = "data/gfx/ui/quillo_map_background.xml";

std::vector<unsigned char> ReadFrame()
{
    // What the graphics task does each frame: drawn strokes reach their textures.
    kest::OpenGL_FlushTextureBuffers();
    kest::CScreenLayer::GetSingletonPtr()->Update();
    kest::OpenGL_FlushSpriteBatch();
    glFinish();
    std::vector<unsigned char> rows(static_cast<std::size_t>(W) * H * 4);
    glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    // Bottom-up rows, made top-down and opaque.
    std::vector<unsigned char> image(rows.size());
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W * 4; ++x)
            image[static_cast<std::size_t>(y) * W * 4 + x] =
                (x % 4 == 3) ? 255 : rows[static_cast<std::size_t>(H - 1 - y) * W * 4 + x];
    return image;
}

// The share of pixels that differ, or -1 when the reference cannot be read.
double Compare(const std::vector<unsigned char>& image, const std::string& name)
{
    const std::string reference = std::string(QUILLO_REFERENCE_DIR) + "/" + name;
    const char* update = std::getenv("QUILLO_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") lodepng::encode(reference, image, W, H);
    lodepng::encode(theHome->Path(name), image, W, H);
    std::vector<unsigned char> expected;
    unsigned w = 0, h = 0;
    if (lodepng::decode(expected, w, h, reference) != 0 || w != W || h != H) return -1;
    int differing = 0;
    for (std::size_t i = 0; i < image.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs |= std::abs(image[i + c] - expected[i + c]) > 48;
        differing += differs;
    }
    return static_cast<double>(differing) / (W * H);
}

class MapViewsScreenshotTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string fault;
        if (!kest_test::OpenTestWindow(W, H, fault)) KEST_NO_WINDOW(fault);
        kest::OpenGL_SetupWindowViewport(W, H);
        myFactory = new kest::CGfxFactoryOpenGL;
        kest::Gfx::SetGfxFactory(myFactory);
        myScreen = new kest::CPixelScreenOpenGL;
        kest::ScreenSurface = myScreen;
        kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr()->SetImplementation(
            new kest::CScreenLayerImmediateMode);
        kest_test::CFakeClock::Install(1000);
        kest::SetRandomSeed(45);
        kest::SetRuntimeRandomSeed(45);
        mySaved = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        CGlobalOptions::GetSingletonPtr()->myGameplay->drawingAnimationDuration = 0;
        myReady = true;
    }
    void TearDown() override
    {
        if (!myReady) return;
        *CGlobalOptions::GetSingletonPtr()->myGameplay = mySaved;
        CQuilloLevelList::Delete();
        kest::CStaticSingleton<kest::CScreenLayer>::Delete();
        kest::ScreenSurface = nullptr;
        delete myScreen;
        kest::Gfx::SetGfxFactory(nullptr);
        delete myFactory;
    }
    static void Stars(int stars)
    {
        CStarManager& manager = CQuilloLevelList::GetSingletonPtr()->myStarManager;
        manager = CStarManager();
        LevelListEntry level("data/levels/x.xml", "", true, 1);
        for (int i = 0; i < stars; ++i) manager.AddStar(level, i);
        manager.myLastStarCount = stars;
    }
    static void Advance(unsigned ms, const std::function<void()>& update)
    {
        for (unsigned t = 0; t < ms; t += 17) {
            kest_test::CFakeClock::Now() += 17;
            update();
        }
    }

    kest::CGfxFactoryOpenGL* myFactory = nullptr;
    kest::CPixelScreenOpenGL* myScreen = nullptr;
    GameplayOptions mySaved;
    bool myReady = false;
};

} // namespace

TEST_F(MapViewsScreenshotTest, TheSeaShowsTwoOpenIslandsAndALockedOne)
{
    // Island 2 of the shipped map opens at 7 stars, island 3 at 15.
    Stars(7);
    CQuilloLevelMap facade;
    // The map view's background behind both views.
    const kest::CSpritePtr background(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(MAP_BACKGROUND_FILE));
    ASSERT_TRUE(background.Get());
    {
        CIslandSelector sea;
        sea.SetCaches(facade.GetXmlCache(), facade.GetDrawingCache());
        sea.LoadIslandData(ISLAND_DATA_FILE, false);
        sea.Open(200);
        Advance(400, [&] { sea.Update(); });
        const double share = Compare(ReadFrame(), "sea_view.png");
        ASSERT_GE(share, 0) << "no reference picture; see " << theHome->Path("sea_view.png");
        EXPECT_LT(share, 0.015) << "see " << theHome->Path("sea_view.png");
    }
}

TEST_F(MapViewsScreenshotTest, AnIslandShowsItsBoxesTheRoadJustOpenedAndAHoverPicture)
{
    Stars(2);
    CQuilloLevelMap facade;
    // The map view's background behind both views.
    const kest::CSpritePtr background(kest::CSpriteFactory::GetSingletonPtr()->LoadSprite(MAP_BACKGROUND_FILE));
    ASSERT_TRUE(background.Get());
    CLevelMapData map;
    ASSERT_TRUE(kest::XmlFileToValue(map, MAP_DATA_FILE, "MapData"));
    map.myEntries[1].completed = true;   // first_roll played
    {
        kest::CSmartPtr<CBallRoller> ball(new CBallRoller);
        ball->Init(map.myEntries, map.myConnections, 1);
        CLevelMapWidget island;
        island.SetDrawingCache(facade.GetDrawingCache());
        island.SetBall(ball);
        island.BuildLevelBoxes(map.myEntries, map.myConnections);
        island.SwitchIsland(1, false);
        island.SetConnections(map.myConnections, "data/levels/first_roll.xml");
        // The pointer rests on two_heights.
        island.GetBoxes().MouseMove(CVector2<float>(760, 530));
        Advance(700, [&] {
            island.Update();
            island.GetBoxes().UpdateEffects();
        });
        ASSERT_TRUE(island.GetPathSprite().Get());
        const double share = Compare(ReadFrame(), "island_view.png");
        ASSERT_GE(share, 0) << "no reference picture; see " << theHome->Path("island_view.png");
        EXPECT_LT(share, 0.015) << "see " << theHome->Path("island_view.png");
    }
}
