/*
 * Drives the current scene by a pausable timer: it runs from Init to Stop, and each Update passes
 * its reading to whichever scene GetGfxScene returns then.
 */
#include "kest/platform/sdl/taskgfx.h"

#include "kest/platform/sdl/gfxscene.h"
#include "kest/platform/sdl/spritescene.h"

namespace kest {

namespace {
IGfxScene* theScene = nullptr;
}

CRect<int> ScreenRect(0, 0, 640, 480);

// Only the pointer is kept, so a scene must be unset before it is destroyed.
void SetGfxScene(IGfxScene* scene) { theScene = scene; }

IGfxScene* GetGfxScene()
{
    if (theScene) return theScene;
    static CSpriteScene* sprites = new CSpriteScene;  // never destroyed: used up to exit
    return sprites;
}

CTaskGfx::CTaskGfx() : myAnimationTimer(*CSingleton<CGlobalAppTimer>::GetSingletonPtr())
{
    myAnimationTimer.Pause();
}

CTaskGfx::~CTaskGfx() {}

bool CTaskGfx::Init()
{
    myAnimationTimer.Reset();
    myAnimationTimer.Resume();
    return true;
}

void CTaskGfx::Update()
{
    GetGfxScene()->Update(myAnimationTimer.GetTime());
}

void CTaskGfx::Stop()
{
    myAnimationTimer.Pause();
    GetGfxScene()->Release();
}

} // namespace kest
