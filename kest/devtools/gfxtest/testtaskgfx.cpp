/*
 * Fills the screen with a computed colour pattern and turns one sprite in front of it, to check a
 * renderer by eye. Starting draws the pattern into the screen surface's pixels or, where that
 * fails, into a sprite of its own, then loads the test sprite; each update turns that one a step.
 * Stop deletes both sprites and also runs at the beginning of a start and from the destructor.
 */
#include "kest/devtools/gfxtest/testtaskgfx.h"

#include "kest/gfx/core/gfxfactory.h"
#include "kest/gfx/core/pixel.h"
#include "kest/gfx/core/pixelbuffer.h"
#include "kest/gfx/renderer/renderglobals.h"
#include "kest/gfx/sprites/sprite.h"
#include "kest/gfx/sprites/spritefactory.h"
#include "kest/gfx/sprites/spritelayer.h"
#include "kest/utils/log/log.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>

namespace kest {

CTestTaskGfx::CTestTaskGfx() : myTest(nullptr), myPattern(nullptr)
{
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CTestTaskGfx::~CTestTaskGfx() { Stop(); }

// j is the column, i the row. At (600, 400): red 600 / 3 = 200, green 800 % 256 = 32, blue 88 + 16
// = 104, giving 0xffc82068. The program test computes the same formula, so change both together.
unsigned CTestTaskGfx::PatternPixel(int j, int i)
{
    const unsigned r = static_cast<unsigned>(j / 3) % 256u;
    const unsigned g = static_cast<unsigned>(2 * i) % 256u;
    const unsigned b = static_cast<unsigned>((j % 128) + (i % 128)) % 256u;
    return 0xff000000u | (r << 16) | (g << 8) | b;
}

// False means no pixel was written, so the caller can try another surface.
bool CTestTaskGfx::DrawPattern(IPixel* surface)
{
    if (!surface) return false;
    CPixelBuffer* buffer = surface->GetPixelBuffer(true);
    if (!buffer || !buffer->IsValid()) return false;
    const int w = std::min(buffer->width, surface->GetWidth());
    const int h = std::min(buffer->height, surface->GetHeight());
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j) buffer->At(j, i) = PatternPixel(j, i);
    surface->UpdateRect(CRect<int>(0, 0, w, h));
    return true;
}

bool CTestTaskGfx::InitWithParameters(CConsoleArgs*)
{
    // Real time: a renderer check should show its start's cost.
    const auto started = std::chrono::steady_clock::now();
    Stop();
    myTest = new SRotationTest;
    IPixel* screen = ScreenSurface;
    const bool hasScreen = screen && !screen->IsNull() && screen->GetHeight() > 0;
    if (!hasScreen || !DrawPattern(screen))
    {
        // Checked once: screen surfaces put no single pixels, and the device
        // may not exist yet. The internal screen's worth of pattern goes
        // into a sprite behind everything instead.
        CLog::GetSingletonPtr()->Write("CTestTaskGfx::InitWithParameters() - the test pattern is drawn "
                                       "into a sprite\n");
        const int w = hasScreen ? screen->GetWidth() : 1024;
        const int h = hasScreen ? screen->GetHeight() : 768;
        IPixel* image = Gfx::NewBuffer(w, h);
        if (image && DrawPattern(image))
        {
            // From here the image is reached only through the sprite; when drawing fails there is
            // no sprite, and the image is freed below.
            myPattern = new CSprite(image);
            myPattern->SetLayer(1000);
            myPattern->SetUseCamera(false);
            myPattern->SetParent(CScreenLayer::GetSingletonPtr());
        }
        else if (image)
            Gfx::FreeImage(image);
    }
    // A failed load is tolerated: the task still starts, and Update skips the turn.
    myTest->sprite = CSpriteFactory::GetSingletonPtr()->LoadSprite("data/dev/rotation_tester.xml");
    if (myTest->sprite)
    {
        myTest->sprite->MoveTo(120, 120);
        // Makes it turn about (120 + 0, 120 + 100) = (120, 220).
        myTest->sprite->SetCenterPoint(0, 100);
        myTest->sprite->SetUseCamera(false);
        myTest->sprite->SetParent(CScreenLayer::GetSingletonPtr());
    }
    const long long took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    *CLog::GetSingletonPtr() << "CTestTaskGfx::InitWithParameters() - test pattern and test sprite ready in "
                             << took << " ms" << std::endl;
    return true;
}

bool CTestTaskGfx::Init() { return InitWithParameters(nullptr); }

void CTestTaskGfx::Update()
{
    if (!myTest) return;
    myTest->angle += 0.05f;
    if (myTest->sprite) myTest->sprite->SetAngle(myTest->angle);
    // Taking off a whole turn leaves the direction as it is and keeps the angle small: 7.02
    // becomes about 0.737.
    if (myTest->angle < 0.0f) myTest->angle += 6.283185f;
    else if (myTest->angle > 7.0f) myTest->angle -= 6.283185f;
}

void CTestTaskGfx::Stop()
{
    if (myTest)
    {
        // The sprite goes first, as its pointer lives in the struct; the nulls let Stop run again.
        delete myTest->sprite;
        delete myTest;
        myTest = nullptr;
    }
    delete myPattern;
    myPattern = nullptr;
}

} // namespace kest
