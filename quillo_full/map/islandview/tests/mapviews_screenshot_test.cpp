// The sea view and an island view drawn from the shipped data by both
// renderers and compared with reference pictures of ours: the sea with two
// open islands and a locked one, and island 1 with its boxes, the road from
// the level just played scribbled in and the hover picture of the next
// level. The OpenGL renderer draws into an SDL window under Xvfb (Mesa's
// software renderer); the Direct3D one is quillo_full's graphics task on the
// software device, presenting into its own window and drawing every step,
// so its partial frames are in the picture too. A pixel differs when a
// channel is off by more than the renderer's limit; a small share may (the
// edges of Mesa's lines and filtering; the software device is exact), so a
// broken layout still fails. With QUILLO_UPDATE_REFERENCES=1 the pictures
// are written as the new references.
#include "quillo_full/map/islandview/levelmapwidget.h"

#include "quillo_full/base/options/globaloptions.h"
#include "quillo_full/base/progress/levellist.h"
#include "quillo_full/map/ball/ballroller.h"
#include "quillo_full/map/islands/islanddata.h"
#include "quillo_full/map/levelmap/levelmap.h"
#include "quillo_full/map/mapdata/levelmapdata.h"
#include "quillo_full/map/resources/xmlresources.h"
#include "quillo_full/map/seaview/islandselector.h"

#include "kest/backends/d3d/renderer/renderglobalsd3d.h"
#include "kest/backends/d3d/tasks/taskgfxd3d.h"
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

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace quillo;

namespace {

kest_test::CTempHome* const theHome = kest_test::TempHome();

const int W = 1024, H = 768;
const unsigned STEP_MS = 17;
const char* const MAP_BACKGROUND_FILE = "data/gfx/ui/quillo_map_background.xml";

typedef std::vector<unsigned char> CFrame;

// A renderer the views draw through: its window, graphics factory and
// screen surface while it lives.
class IMapRenderer
{
public:
    virtual ~IMapRenderer() {}
    // False, and why, without a window.
    virtual bool Open(std::string& fault) = 0;
    // After the views' update of each simulated step.
    virtual void Step() = 0;
    // The finished frame as opaque RGBA rows, the top row first.
    virtual CFrame ReadFrame() = 0;
};

class COpenGLRenderer : public IMapRenderer
{
public:
    ~COpenGLRenderer() override
    {
        if (!myFactory) return;
        kest::CStaticSingleton<kest::CScreenLayer>::Delete();
        kest::ScreenSurface = nullptr;
        delete myScreen;
        kest::Gfx::SetGfxFactory(nullptr);
        delete myFactory;
    }
    bool Open(std::string& fault) override
    {
        if (!kest_test::OpenTestWindow(W, H, fault)) return false;
        kest::OpenGL_SetupWindowViewport(W, H);
        myFactory = new kest::CGfxFactoryOpenGL;
        kest::Gfx::SetGfxFactory(myFactory);
        myScreen = new kest::CPixelScreenOpenGL;
        kest::ScreenSurface = myScreen;
        kest::CStaticSingleton<kest::CScreenLayer>::GetSingletonPtr()->SetImplementation(
            new kest::CScreenLayerImmediateMode);
        return true;
    }
    // Drawn once, at the end.
    void Step() override {}
    CFrame ReadFrame() override
    {
        // What the graphics task does each frame: drawn strokes reach their textures.
        kest::OpenGL_FlushTextureBuffers();
        kest::CScreenLayer::GetSingletonPtr()->Update();
        kest::OpenGL_FlushSpriteBatch();
        glFinish();
        CFrame rows(static_cast<std::size_t>(W) * H * 4);
        glReadPixels(0, 0, W, H, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
        // Bottom-up rows, made top-down and opaque.
        CFrame image(rows.size());
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W * 4; ++x)
                image[static_cast<std::size_t>(y) * W * 4 + x] =
                    (x % 4 == 3) ? 255 : rows[static_cast<std::size_t>(H - 1 - y) * W * 4 + x];
        return image;
    }

private:
    kest::CGfxFactoryOpenGL* myFactory = nullptr;
    kest::CPixelScreenOpenGL* myScreen = nullptr;
};

// quillo_full's graphics task, set as its start-up script sets it.
class CD3DRenderer : public IMapRenderer
{
public:
    ~CD3DRenderer() override
    {
        if (!myTask) return;
        myTask->Stop();
        State()->useSpriteDevice = true;
    }
    bool Open(std::string& fault) override
    {
        // The device presents into SDL's software window surface.
        if (!kest_test::OpenTestWindow(W, H, fault, 0)) return false;
        myTask.reset(new kest::CTaskGfxD3D);
        if (!myTask->Init() || !myTask->GetDeviceRecord().device) {
            fault = "the Direct3D graphics task did not start";
            return false;
        }
        State()->useSpriteDevice = false;
        return true;
    }
    // A frame is due: the step is longer than the task's frame interval.
    void Step() override { myTask->Update(); }
    CFrame ReadFrame() override
    {
        // Strokes drawn in the last step reach their textures after that
        // frame was presented: one more frame shows them.
        kest_test::CFakeClock::Now() += STEP_MS;
        myTask->Update();
        const kest::d3d9sw::CImage& buffer = myTask->GetDeviceRecord().device->GetBackBufferImage();
        CFrame image;
        if (buffer.width != static_cast<unsigned>(W) || buffer.height != static_cast<unsigned>(H)) return image;
        image.reserve(static_cast<std::size_t>(W) * H * 4);
        for (const std::uint32_t texel : buffer.texels) {
            image.push_back(static_cast<unsigned char>(texel >> 16));
            image.push_back(static_cast<unsigned char>(texel >> 8));
            image.push_back(static_cast<unsigned char>(texel));
            image.push_back(255);
        }
        return image;
    }

private:
    static kest::CRenderStateD3D* State()
    {
        return kest::impl::CGlobalD3D::GetSingletonPtr()->GetD3DRenderState();
    }
    std::unique_ptr<kest::CTaskGfxD3D> myTask;
};

struct SRenderer
{
    const char* name;
    // Added to the reference pictures' names.
    const char* suffix;
    // A channel off by more than this makes a pixel differ.
    int channelLimit;
    // The share of differing pixels allowed.
    double share;
    std::function<IMapRenderer*()> make;
};

std::ostream& operator<<(std::ostream& out, const SRenderer& renderer) { return out << renderer.name; }

const SRenderer RENDERERS[] = {
    {"OpenGL", "", 48, 0.015, [] { return static_cast<IMapRenderer*>(new COpenGLRenderer); }},
    {"D3D", "_d3d", 16, 0.002, [] { return static_cast<IMapRenderer*>(new CD3DRenderer); }},
};

class MapViewsScreenshotTest : public ::testing::TestWithParam<SRenderer>
{
protected:
    void SetUp() override
    {
        // Before the renderer: the Direct3D task's frame timer runs on it.
        kest_test::CFakeClock::Install(1000);
        myRenderer.reset(GetParam().make());
        std::string fault;
        if (!myRenderer->Open(fault)) KEST_NO_WINDOW(fault);
        kest::SetRandomSeed(45);
        kest::SetRuntimeRandomSeed(45);
        mySaved = *CGlobalOptions::GetSingletonPtr()->myGameplay;
        CGlobalOptions::GetSingletonPtr()->myGameplay->drawingAnimationDuration = 0;
        myReady = true;
    }
    void TearDown() override
    {
        if (myReady) {
            *CGlobalOptions::GetSingletonPtr()->myGameplay = mySaved;
            CQuilloLevelList::Delete();
        }
        myRenderer.reset();
    }
    static void Stars(int stars)
    {
        CStarManager& manager = CQuilloLevelList::GetSingletonPtr()->myStarManager;
        manager = CStarManager();
        LevelListEntry level("data/levels/x.xml", "", true, 1);
        for (int i = 0; i < stars; ++i) manager.AddStar(level, i);
        manager.myLastStarCount = stars;
    }
    void Advance(unsigned ms, const std::function<void()>& update)
    {
        for (unsigned t = 0; t < ms; t += STEP_MS) {
            kest_test::CFakeClock::Now() += STEP_MS;
            update();
            myRenderer->Step();
        }
    }
    // The frame against the renderer's reference picture of that name.
    void ExpectLooksLike(const std::string& stem)
    {
        const std::string name = stem + GetParam().suffix + ".png";
        const double share = Compare(myRenderer->ReadFrame(), name);
        ASSERT_GE(share, 0) << "no reference picture; see " << theHome->Path(name);
        EXPECT_LT(share, GetParam().share) << "see " << theHome->Path(name);
    }

    std::unique_ptr<IMapRenderer> myRenderer;
    GameplayOptions mySaved;
    bool myReady = false;

private:
    // The share of pixels that differ, or -1 when the reference cannot be read.
    double Compare(const CFrame& image, const std::string& name) const
    {
        if (image.size() != static_cast<std::size_t>(W) * H * 4) return -1;
        const std::string reference = std::string(QUILLO_REFERENCE_DIR) + "/" + name;
        const char* update = std::getenv("QUILLO_UPDATE_REFERENCES");
        if (update && std::string(update) == "1") lodepng::encode(reference, image, W, H);
        lodepng::encode(theHome->Path(name), image, W, H);
        CFrame expected;
        unsigned w = 0, h = 0;
        if (lodepng::decode(expected, w, h, reference) != 0 || w != W || h != H) return -1;
        const int limit = GetParam().channelLimit;
        int differing = 0;
        for (std::size_t i = 0; i < image.size(); i += 4) {
            bool differs = false;
            for (int c = 0; c < 3; ++c) differs |= std::abs(image[i + c] - expected[i + c]) > limit;
            differing += differs;
        }
        return static_cast<double>(differing) / (W * H);
    }
};

} // namespace

TEST_P(MapViewsScreenshotTest, TheSeaShowsTwoOpenIslandsAndALockedOne)
{
    // Island 2 of the shipped map opens at 6 stars, island 3 at 13.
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
        ExpectLooksLike("sea_view");
    }
}

TEST_P(MapViewsScreenshotTest, AnIslandShowsItsBoxesTheRoadJustOpenedAndAHoverPicture)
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
        ExpectLooksLike("island_view");
    }
}

INSTANTIATE_TEST_SUITE_P(Renderers, MapViewsScreenshotTest, ::testing::ValuesIn(RENDERERS),
                         [](const ::testing::TestParamInfo<SRenderer>& info) { return std::string(info.param.name); });
